/*
 * Cuts text at a separator. SplitAt always returns at least one piece, so the back() and
 * pop_back() that EndedLines and SplitLines apply to its result always have a piece to act on.
 */
#include "tests/support/TextLines.h"

#include <cassert>
#include <utility>

std::vector<std::string> SplitAt(std::string_view text, std::string_view separator)
{
    // An empty separator would be found at start every time, and the loop would never advance.
    assert(!separator.empty());
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + separator.size())
        pieces.emplace_back(text.substr(start, end - start));
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::vector<std::string> EndedLines(std::string_view text, std::string_view lineEnd, std::string* rest)
{
    std::vector<std::string> lines = SplitAt(text, lineEnd);
    if (rest)
        *rest = std::move(lines.back());
    lines.pop_back();
    return lines;
}

std::vector<std::string> SplitLines(std::string_view text, std::string_view lineEnd)
{
    std::vector<std::string> lines = SplitAt(text, lineEnd);
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}
