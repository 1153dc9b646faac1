#pragma once
// What a run leaves behind, seen from outside the code under test: the
// process's open descriptors, the files below a folder, and a file-size limit
// that stands in for a disk filling up.

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

// Descriptor number -> what it refers to ("?" when it cannot be read).
std::map<int, std::string> OpenDescriptors();

// Every path below root, relative to it, with its size (folders as -1).
std::map<std::string, std::intmax_t> FolderTree(const std::filesystem::path& root);

// The first lines of a CR LF text, line ends included; all of it when shorter.
std::string FirstLines(const std::string& bytes, std::size_t lines);

// While it lives, a write beyond bytes fails with EFBIG (SIGXFSZ ignored):
// the nearest a process can come to a disk that fills up mid-file. Throws
// std::system_error when the limit cannot be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = nullptr;
};
