/*
 * Runs a program as a child process and gathers what it printed and how it ended. RunSelf only
 * builds the argument list; RunProgram spawns the child, drains its pipe and then reaps it.
 */
#include "tests/support/child_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

extern char** environ;

namespace testing_support {

ChildRun RunSelf(const std::string& filter, const std::vector<std::string>& extraArgs) {
    std::vector<std::string> args{"/proc/self/exe", "--gtest_filter=" + filter, "--gtest_also_run_disabled_tests"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return RunProgram(std::move(args));
}

ChildRun RunProgram(std::vector<std::string> args) {
    ChildRun out;
    if (args.empty()) return out;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    // These pointers borrow the strings in args, so args must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return out;
    }
    // Read to end of file before waiting: a child blocked on a full pipe would never exit. End of
    // file needs the parent's own write end closed too.
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.output.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit(3) gives exitCode 3 and signal 0; an abort leaves exitCode at -1 and sets signal to
    // SIGABRT.
    if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    return out;
}

}  // namespace testing_support
