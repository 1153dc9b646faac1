/*
 * Probes what a run leaves behind without touching the code under test, and lowers the file-size
 * limit only for the lifetime of a scope.
 */
#include "tests/support/ProcessProbes.h"

#include <cerrno>
#include <csignal>
#include <system_error>

namespace fs = std::filesystem;

std::map<int, std::string> OpenDescriptors()
{
    std::map<int, std::string> open;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        open[std::stoi(entry.path().filename().string())] = error ? "?" : target.string();
    }
    return open;
}

std::map<std::string, std::intmax_t> FolderTree(const fs::path& root)
{
    std::map<std::string, std::intmax_t> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        tree[entry.path().lexically_relative(root).string()] =
            entry.is_regular_file() ? static_cast<std::intmax_t>(entry.file_size()) : -1;
    return tree;
}

std::string FirstLines(const std::string& bytes, std::size_t lines)
{
    std::size_t end = 0;
    for (std::size_t line = 0; line < lines; ++line) {
        const std::size_t next = bytes.find("\r\n", end);
        if (next == std::string::npos)
            return bytes;
        end = next + 2;
    }
    return bytes.substr(0, end);
}

FileSizeLimit::FileSizeLimit(std::uintmax_t bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
        throw std::system_error(errno, std::generic_category(), "getrlimit");
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    // SIGXFSZ is ignored before the limit is lowered, so a write past it fails with EFBIG instead
    // of ending the process.
    savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        const int error = errno;
        // The old handler is put back before throwing, because a constructor that throws gets no
        // destructor.
        std::signal(SIGXFSZ, savedSignal_);
        throw std::system_error(error, std::generic_category(), "setrlimit");
    }
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit is raised back before the handler is restored, so no write can meet the low limit
    // while SIGXFSZ has its old handling.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedSignal_);
}
