#pragma once
// Sequential text-file output. Opening reports failure as a result, so that
// the caller can show its own message; a write, line end or close that fails
// after the file was opened raises InOutError, naming the file and the
// system's reason. Lines end in CR LF and bytes are written exactly as given.

#include <stdexcept>
#include <string>
#include <string_view>

class InOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    // Releases the file if an error left it open.
    ~TextFile();

    // Creates the file or empties an existing one.
    bool Rewrite(const std::string& name);
    // Opens an existing file for writing at its end.
    bool Append(const std::string& name);

    // Writes text followed by CR LF, as one write.
    void WriteLine(std::string_view text);
    void Close();

    bool IsOpen() const { return descriptor_ >= 0; }

private:
    bool Open(const std::string& name, int flags);
    [[noreturn]] void Fail(const char* action, int error);
    void WriteAll(std::string_view bytes);

    int descriptor_ = -1;
    std::string name_;
    std::string line_;
};
