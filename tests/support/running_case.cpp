#include "tests/support/running_case.h"

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace testing_support {

namespace {

// Filled outside any handler; read, never written, inside them. Only async-signal-safe calls
// below (write, signal, raise).
std::array<char, 1024> runningName{};
volatile sig_atomic_t running = 0;

void WriteText(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

void NameRunningCase(const char* why) {
    if (!running) return;
    WriteText("\n[  CRASHED ] ");
    WriteText(runningName.data());
    WriteText(" (");
    WriteText(why);
    WriteText(")\n");
}

void OnSanitizerDeath() { NameRunningCase("stopped by a sanitizer inside this case"); }

void OnFatalSignal(int sig) {
    switch (sig) {
        case SIGABRT: NameRunningCase("aborted inside this case"); break;
        case SIGSEGV: NameRunningCase("segmentation fault inside this case"); break;
        case SIGBUS: NameRunningCase("bus error inside this case"); break;
        case SIGFPE: NameRunningCase("arithmetic fault inside this case"); break;
        case SIGILL: NameRunningCase("illegal instruction inside this case"); break;
        default: NameRunningCase("killed by a signal inside this case"); break;
    }
    // Die of the same signal, so the exit status stays what it would have been.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Each sanitizer's runtime may be a library of its own with its own death callback (g++ links
// AddressSanitizer and UndefinedBehaviorSanitizer so), so every loaded object that has the
// setter gets the hook, not only the first one the dynamic linker would resolve.
int HookSanitizerRuntime(dl_phdr_info* info, size_t, void*) {
    void* handle = ::dlopen(info->dlpi_name[0] != '\0' ? info->dlpi_name : nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return 0;
    using Setter = void (*)(void (*)(void));
    if (auto setter = reinterpret_cast<Setter>(::dlsym(handle, "__sanitizer_set_death_callback"))) setter(OnSanitizerDeath);
    ::dlclose(handle);
    return 0;
}

void HookIfUnhandled(int sig) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction hook {};
    hook.sa_handler = OnFatalSignal;
    sigemptyset(&hook.sa_mask);
    hook.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &hook, nullptr);
}

}  // namespace

RunningCaseListener::RunningCaseListener() {
    ::dl_iterate_phdr(HookSanitizerRuntime, nullptr);
    for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM}) HookIfUnhandled(sig);
}

void RunningCaseListener::OnTestStart(const ::testing::TestInfo& info) {
    running = 0;
    std::snprintf(runningName.data(), runningName.size(), "%s.%s", info.test_suite_name(), info.name());
    running = 1;
}

void RunningCaseListener::OnTestEnd(const ::testing::TestInfo&) { running = 0; }

}  // namespace testing_support
