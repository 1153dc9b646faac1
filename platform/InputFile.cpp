/*
 * Opens the named file without blocking, checks with fstat that it is a regular file, then reads
 * up to limit bytes, retrying interrupted calls. Descriptor closes the file on every return. On
 * failure bytes is empty and reason holds the strerror text or a fixed message.
 */
#include "platform/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

} // namespace

bool ReadFileStart(const std::string& name, std::size_t limit, std::string& bytes, std::string& reason)
{
    bytes.clear();
    // open cannot take an empty name or one with an embedded NUL, so either is reported as not
    // found.
    if (name.empty() || name.find('\0') != std::string::npos) {
        reason = std::strerror(ENOENT);
        return false;
    }
    int raw;
    // Non-blocking, so that opening a pipe without a writer returns at once.
    do {
        raw = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const Descriptor file(raw);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? "It is a folder" : "It is not a regular file";
        return false;
    }
    bytes.resize(limit);
    std::size_t filled = 0;
    // read may return fewer bytes than asked; the loop stops at limit or at end of file, when read
    // returns 0.
    while (filled < limit) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, limit - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            reason = std::strerror(errno);
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    // A file shorter than limit yields its whole content, and a limit of 0 reads nothing.
    bytes.resize(filled);
    return true;
}
