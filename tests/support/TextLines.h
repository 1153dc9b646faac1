#pragma once
// Texts cut into pieces: the CR LF lines of a result file, the LF lines of
// the tool's output, the fields of a CSV line.

#include <string>
#include <string_view>
#include <vector>

// Every piece between separators, empty ones included: "a,,b" gives a, "",
// b; a text that ends in the separator gives an empty last piece, and "" one
// empty piece. The separator must not be empty.
std::vector<std::string> SplitAt(std::string_view text, std::string_view separator);

// Only the lines that end in lineEnd, without it. What follows the last line
// end is no line; it goes to *rest when asked for, so that a caller can tell
// a text cut short mid-line.
std::vector<std::string> EndedLines(std::string_view text, std::string_view lineEnd, std::string* rest = nullptr);

// The lines as std::getline reads them: a last line without its end counts
// too, and a text that ends in lineEnd gives no empty line after it.
std::vector<std::string> SplitLines(std::string_view text, std::string_view lineEnd);
