#include "engine/platform/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes all of `data` to a new file and syncs it; false with errno set on failure.
bool WriteSynced(const fs::path& file, std::string_view data) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

}  // namespace

fs::path WholeFileTemporary(const fs::path& file) { return file.native() + ".tmp"; }

std::string WriteFileWhole(const fs::path& file, std::string_view data) {
    const fs::path temp = WholeFileTemporary(file);
    std::string failure;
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
    return {};
}

}  // namespace engine
