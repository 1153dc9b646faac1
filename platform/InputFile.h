#pragma once
// Reading the start of a file, bounded: however large the file, at most the
// given number of bytes is read and held.

#include <cstddef>
#include <string>

// Reads at most limit bytes from the start of the regular file name into
// bytes. Returns false with the system's reason when the file cannot be
// opened or read, or is not a regular file: a folder, a device or a pipe
// could block the reader or never end.
bool ReadFileStart(const std::string& name, std::size_t limit, std::string& bytes, std::string& reason);
