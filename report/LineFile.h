#pragma once
// The line file: a line in TOML, one [wire], one [material], a [[zone]] for
// each zone in order, an optional [solver] and an optional [answers] with
// what is asked of the line (its target temperature). A quantity is a bare number in
// its SI unit (a temperature in °C) or a text with its unit ("0.142 mm"),
// kept in the unit it was written in so that a file is written back as it
// was read. A material property may instead be a table against temperature,
// [[temperature, value], ...], and a zone's coefficient a table against the
// surface temperature or a correlation ({ correlation = "cross flow", ... }
// with the air's speed); a library material named in [material] gives its
// values, and any other key beside it overrides the library's value. The
// reader refuses anything it does not know, a misspelt key included, and says
// where: line and column, and what was expected there.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "line/Line.h"

// Far more than any line file needs; a larger file is refused unread.
inline constexpr std::size_t MaxLineFileBytes = std::size_t{1} << 20;

struct TLineFileProblem {
    std::string Key;     // the dotted key it concerns (DottedKey), or empty
    int Line = 0;        // from 1; 0 when not tied to a place in the text
    int Column = 0;      // from 1, in characters
    std::string Message; // "[wire] has no \"speed\": expected a speed in m/s, m/min or cm/s"
};

struct TLineFileReading {
    std::optional<TLine> Line; // only when there was no problem
    // [answers] target, held beside the line: what the line is asked, not
    // what it is. Read only with the line.
    std::optional<TQuantity> Target;
    TLineFileProblem Problem; // the first problem in the text, when there was one
};

// Never throws.
TLineFileReading ReadLineText(std::string_view text);
// At most MaxLineFileBytes of a regular file; "cannot read FILE: reason"
// when it cannot be read.
TLineFileReading ReadLineFile(const std::string& path);

// "trough.toml:12:31: message", or "trough.toml: message" for a problem of no
// place; a text that could not be read at all (neither place nor key) names
// itself in the message alone.
std::string LineProblemText(const std::string& source, const TLineFileProblem& problem);

// A fresh file: TOML that ReadLineText reads back to the same line (and
// target), bit for bit, each quantity in its own unit (in SI where its number does not give its SI
// value). Numbers are the shortest texts that read back to the same double.
// Tables keep SI alone, so their values are written in SI and their
// temperatures in °C where that reads back exactly, else in K. A library
// material is written by its name and the values that differ from the
// library's; the classic scheme's layers and increment under the accurate
// scheme only where they are not the defaults. What the file
// has no place for is not written and so not read back: a constant beside a
// table (read again as the table's value at 20 °C), the constant coefficient
// of a zone with a table or correlation (read as 0), an air speed outside the
// cross flow, and the band of a material without latent heat.
std::string WriteLineText(const TLine& line, const std::optional<TQuantity>& target = std::nullopt);
