#include "engine/platform/whole_file.h"

#include "engine/core/error.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Opens a temporary for writing, never through a link and never blocking on a FIFO; a FIFO or
// device found there is refused (EINVAL) rather than written into.
int OpenTemporary(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Writes all of `data` to a new file and syncs it; false with errno set on failure.
bool WriteSynced(const fs::path& file, std::string_view data) {
    const int fd = OpenTemporary(file);
    if (fd < 0) return false;
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    return ::close(fd) == 0;
}

// Makes the rename itself durable. Best effort: a few filesystems cannot sync a folder, and the
// new file is complete either way.
void SyncFolder(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

std::string Bytes(std::uintmax_t n) {
    if (n >= (std::uintmax_t{1} << 20) && n % (std::uintmax_t{1} << 20) == 0) return fmt::format("{} MiB", n >> 20);
    if (n >= 1024 && n % 1024 == 0) return fmt::format("{} KiB", n >> 10);
    return fmt::format("{} bytes", n);
}

}  // namespace

void CheckFileWithin(const fs::path& file, std::uintmax_t maxBytes, std::string_view kind) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) throw Error(fmt::format("{}: cannot be read: {}", file.string(), std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) throw Error(fmt::format("{}: not a regular file, so not {}", file.string(), kind));
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > maxBytes)
        throw Error(fmt::format("{}: {} bytes, more than the {} {} may be", file.string(), size, Bytes(maxBytes), kind));
}

std::string ReadFileWhole(const fs::path& file, std::uintmax_t maxBytes, std::string_view kind) {
    // Opened without blocking, then looked at: a FIFO would wait for a writer for ever, and the
    // checks are made on the very file that is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw Error(fmt::format("{}: cannot be read: {}", file.string(), std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error(fmt::format("{}: not a regular file, so not {}", file.string(), kind));
    }
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > maxBytes) {
        ::close(fd);
        throw Error(fmt::format("{}: {} bytes, more than the {} {} may be", file.string(), size, Bytes(maxBytes), kind));
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    char extra = 0;
    for (;;) {
        // One byte past the size seen: a file still growing is found out.
        char* into = got < text.size() ? text.data() + got : &extra;
        const std::size_t want = got < text.size() ? text.size() - got : 1;
        const ssize_t n = ::read(fd, into, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            throw Error(fmt::format("{}: cannot be read: {}", file.string(), std::strerror(saved)));
        }
        if (n == 0) break;
        if (got >= text.size()) {
            ::close(fd);
            throw Error(fmt::format("{}: grew while it was read", file.string()));
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

fs::path WholeFileTemporary(const fs::path& file) { return file.native() + ".tmp"; }

std::string NotARegularFile(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

std::string CheckReplaceable(const fs::path& file) {
    if (const std::string kind = NotARegularFile(file); !kind.empty())
        return fmt::format("{} is {}, not a regular file", file.string(), kind);
    const fs::path temp = WholeFileTemporary(file);
    struct stat st {};
    const bool existed = ::lstat(temp.c_str(), &st) == 0;
    const int fd = OpenTemporary(temp);
    if (fd < 0) return fmt::format("cannot write {}: {}", file.string(), std::strerror(errno));
    ::close(fd);
    if (!existed) ::unlink(temp.c_str());
    return {};
}

std::string WriteFileWhole(const fs::path& file, std::string_view data) {
    const fs::path temp = WholeFileTemporary(file);
    std::string failure;
    if (const std::string kind = NotARegularFile(file); !kind.empty()) {
        // Renaming over it would put a file of ours in the place of a device, a FIFO or a link.
        return fmt::format("replacing {}: it is {}, not a regular file", file.string(), kind);
    }
    if (!WriteSynced(temp, data)) {
        failure = std::string("writing ") + temp.string() + ": " + std::strerror(errno);
    } else if (::rename(temp.c_str(), file.c_str()) != 0) {
        failure = std::string("replacing ") + file.string() + ": " + std::strerror(errno);
    }
    if (!failure.empty()) {
        std::error_code ec;
        fs::remove(temp, ec);
        return failure;
    }
    SyncFolder(file.parent_path());
#if defined(__EMSCRIPTEN__)
    // In the browser the file system lives in memory; syncing it is what reaches the page's
    // persistent storage (the page's script gathers close writes into one).
    // clang-format off
    EM_ASM({ if (Module.persistFiles) Module.persistFiles(); });
    // clang-format on
#endif
    return {};
}

}  // namespace engine
