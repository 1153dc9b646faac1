#include "platform/TextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TextFile::~TextFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool TextFile::Open(const std::string& name, int flags)
{
    if (descriptor_ >= 0)
        Close();
    name_ = name;
    // An empty name or one with a NUL byte cannot name a file.
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    int descriptor;
    do {
        descriptor = ::open(name.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return false;
    descriptor_ = descriptor;
    return true;
}

bool TextFile::Rewrite(const std::string& name) { return Open(name, O_CREAT | O_TRUNC); }

bool TextFile::Append(const std::string& name) { return Open(name, O_APPEND); }

void TextFile::Fail(const char* action, int error)
{
    // The file is released at once: what reached it stays, nothing more is written.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    throw InOutError(std::string("Cannot ") + action + " the file \"" + name_ + "\": " + std::strerror(error));
}

void TextFile::WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail("write to", errno);
        }
        if (written == 0)
            Fail("write to", EIO);
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void TextFile::WriteLine(std::string_view text)
{
    if (descriptor_ < 0)
        Fail("write to", EBADF);
    line_.assign(text);
    line_ += "\r\n";
    WriteAll(line_);
}

void TextFile::Close()
{
    if (descriptor_ < 0)
        return;
    const int descriptor = descriptor_;
    descriptor_ = -1;
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (::close(descriptor) != 0 && errno != EINTR)
        Fail("close", errno);
}
