#pragma once
// Saving an opened line file in place: the file's own text with only the
// values that changed replaced, so that its comments, order, layout and
// units stay as its author wrote them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line/Line.h"

struct TLineFileEdit {
    std::string Text; // the file to write
    // What the file said that this text no longer says as its author wrote
    // it ("the comments and the layout: [wire] is an inline table"): the
    // user confirms before it is lost. Empty when only changed values change.
    std::vector<std::string> Losses;
};

// The file's text with the line and the target in place of what it held:
// a changed value replaced where it stands, in the form (a bare number or a
// string with its unit) the file wrote it in; a key the file did not give
// added at the end of its table; a key the line no longer holds removed with
// its line; a zone removed with its lines (and the comment lines just above
// its header), a zone added as a fresh table, zones moved with their lines.
// A library material stays its name with the values that differ from the
// library's. Unchanged, the text comes back byte for byte. A text that does
// not read as a line file, or whose layout cannot be edited so (a table
// written inline), is written fresh (WriteLineText), and Losses says so.
TLineFileEdit EditLineText(std::string_view original, const TLine& line, const std::optional<TQuantity>& target);
