#include "report/ResultFileReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/InputFile.h"
#include "report/FixedNotation.h"
#include "report/ResultFile.h"

const TResultFileItem ResultFileItems[11] = {
    {"Density", "g/cm3", 5, 2},
    {"Specific Heat", "cal/g.C", 5, 2},
    {"Thermal Conductivity", "cal/s.cm.C", 7, 5},
    {"Diameter", "cm", 7, 4},
    {"Heat Transfer Coeff.", "cal/cm2.s.C", 7, 5},
    {"Length", "cm", 6, 1},
    {"Speed", "m/min", 5, 1},
    {"Outer Temperature", "C", 5, 1},
    {"Initial Temperature", "C", 5, 1},
    {"Increment dz", "cm", 6, 2},
    {"Number of Layers", "", 0, 0},
};

std::string TResultFileError::Text() const
{
    if (Line == 0)
        return Expected;
    return "line " + std::to_string(Line) + ": expected " + Expected;
}

std::string RefusalText(const std::string& name, const TResultFileError& error)
{
    if (error.Line == 0)
        return error.Expected;
    return "\"" + name + "\" is not a result file of this program: " + error.Text();
}

namespace {

constexpr int HeaderLines = 14;

class Parser {
public:
    Parser(std::string_view bytes, TResultFileContents& contents, TResultFileError& error)
        : rest_(bytes), contents_(contents), error_(error)
    {
    }

    bool Run()
    {
        contents_ = TResultFileContents{};
        contents_.ValueTexts.reserve(11);
        for (int item = 1; item <= 11; ++item)
            if (!NextLine() || !ValueLine(item))
                return false;
        for (int empty = 12; empty <= 13; ++empty) {
            if (!NextLine())
                return false;
            if (!line_.empty())
                return Fail("an empty line after the eleven values");
        }
        if (!NextLine())
            return false;
        if (line_ != ColumnTitles)
            return Fail("the column titles \"" + std::string(ColumnTitles) + "\"");
        contents_.Columns = ColumnNodes(contents_.Conditions.Layers);
        contents_.Rows.reserve(64);
        while (!rest_.empty()) {
            if (static_cast<int>(contents_.Rows.size()) == MaxRows) {
                ++lineNumber_;
                return Fail("the end of the file after " + std::to_string(MaxRows) +
                            " table rows (a result file has no more)");
            }
            if (!NextLine() || !TableLine())
                return false;
        }
        if (contents_.Rows.empty()) {
            lineNumber_ = HeaderLines + 1;
            return Fail("the first table row, but the file ends after the column titles (the run did not complete)");
        }
        return true;
    }

private:
    bool Fail(std::string expected)
    {
        error_.Line = lineNumber_;
        error_.Expected = std::move(expected);
        return false;
    }

    // The next line without its line end. Fails on a line longer than any
    // result file holds and on a last line that has no line end.
    bool NextLine()
    {
        ++lineNumber_;
        if (rest_.empty())
            return Fail(lineNumber_ <= HeaderLines ? "line " + std::to_string(lineNumber_) +
                                                         " of the header block, but the file ends before it"
                                                   : "a table row, but the file ends");
        const std::size_t window = std::min(rest_.size(), MaxResultLineBytes + 2);
        const void* found = std::memchr(rest_.data(), '\n', window);
        if (!found) {
            if (std::memchr(rest_.data(), '\r', window))
                return Fail("lines that end in CR LF or LF, not in CR alone");
            if (window == rest_.size())
                return Fail("a line end (CR LF or LF) at the end of the line; the file ends in the middle of it");
            return Fail("a line of at most " + std::to_string(MaxResultLineBytes) + " bytes, as in a result file");
        }
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - rest_.data());
        line_ = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        if (!line_.empty() && line_.back() == '\r')
            line_.remove_suffix(1);
        if (line_.size() > MaxResultLineBytes)
            return Fail("a line of at most " + std::to_string(MaxResultLineBytes) + " bytes, as in a result file");
        return true;
    }

    std::string Describe(std::string_view text) const
    {
        std::string shown;
        for (char c : text.substr(0, 40)) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F) {
                shown += c;
            } else {
                static const char hex[] = "0123456789ABCDEF";
                shown += "\\x";
                shown += hex[byte >> 4];
                shown += hex[byte & 15];
            }
        }
        if (text.size() > 40)
            shown += "...";
        return "\"" + shown + "\"";
    }

    // The decimal symbol is that of the first number that has one.
    bool Separator(std::string_view text, std::string_view what)
    {
        for (char c : text) {
            if (c != '.' && c != ',')
                continue;
            if (!separatorKnown_) {
                separatorKnown_ = true;
                contents_.DecimalSeparator = c;
            } else if (c != contents_.DecimalSeparator) {
                return Fail(std::string(what) + " with the decimal symbol '" + contents_.DecimalSeparator +
                            "' of the numbers before it, found " + Describe(text));
            }
        }
        return true;
    }

    // A number exactly as FixedNotation writes it with this precision and
    // these digits: read as the nearest double, it must give the same text
    // back. So "0.4" for a two-decimal value, "+5.0", "05.0", "-0.0" and
    // "1e5" are all refused. Not-a-number and the infinities never appear in
    // a completed run and are refused too.
    bool Number(std::string_view text, int precision, int digits, std::string_view what, double& value)
    {
        const std::string form = std::string(what) + " written with " + std::to_string(digits) + " decimal" +
                                 (digits == 1 ? "" : "s");
        if (text.empty() || text.size() > 40)
            return Fail(form + ", found " + Describe(text));
        if (!Separator(text, what))
            return false;
        std::string canonical(text);
        for (char& c : canonical)
            if (c == contents_.DecimalSeparator)
                c = '.';
        const char* const first = canonical.data();
        const char* const last = first + canonical.size();
        const auto [end, status] = std::from_chars(first, last, value);
        if (status != std::errc() || end != last || !std::isfinite(value) ||
            FixedNotation(value, precision, digits, contents_.DecimalSeparator) != text)
            return Fail(form + ", found " + Describe(text));
        return true;
    }

    bool ValueLine(int item)
    {
        const TResultFileItem& description = ResultFileItems[item - 1];
        const std::string label = HeaderLabel(item);
        const std::string what = std::string("the ") + description.Name +
                                 (*description.Unit ? std::string(" (") + description.Unit + ")" : std::string());
        if (line_.size() < label.size() || line_.substr(0, label.size()) != label)
            return Fail("the label of " + what + ", found " + Describe(line_.substr(0, label.size())));
        const std::string_view text = line_.substr(label.size());
        contents_.ValueTexts.emplace_back(text);
        TInputConditions& c = contents_.Conditions;
        if (item == 11) {
            int layers = 0;
            const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), layers);
            if (status != std::errc() || end != text.data() + text.size() || text[0] == '0' || layers < 3 ||
                layers > 100)
                return Fail("the number of layers, a whole number from 3 to 100, found " + Describe(text));
            c.Layers = layers;
            return true;
        }
        double* const targets[] = {&c.Density, &c.SpecificHeat, &c.Conductivity, &c.Diameter,
                                   &c.HeatTransferCoeff, &c.Length, &c.Speed, &c.OuterTemperature,
                                   &c.InitialTemperature, &c.Increment};
        return Number(text, description.Precision, description.Digits, what, *targets[item - 1]);
    }

    // Z, two blanks, T1 ... T11 each followed by one blank, TAV: each field
    // as FormatFixed(5, 1) writes it, so the line must be exactly the one
    // the writer makes of the values it holds.
    bool TableLine()
    {
        static const char* const names[13] = {"Z", "T1", "T2", "T3", "T4", "T5", "T6",
                                               "T7", "T8", "T9", "T10", "T11", "TAV"};
        const std::string rowForm =
            "a table row of 13 numbers (Z, T1 ... T11, TAV) with one decimal each";
        if (line_.empty())
            return Fail(rowForm + ", found an empty line");
        double values[13];
        std::size_t at = 0;
        int field = 0;
        while (at < line_.size()) {
            if (line_[at] == ' ') {
                ++at;
                continue;
            }
            const std::size_t stop = std::min(line_.find(' ', at), line_.size());
            if (field == 13)
                return Fail(rowForm + ", found more after TAV: " + Describe(line_.substr(at)));
            if (!Number(line_.substr(at, stop - at), 5, 1, names[field], values[field]))
                return false;
            ++field;
            at = stop;
        }
        if (field < 13)
            return Fail(rowForm + ", found only " + std::to_string(field));
        TResultRow row;
        row.Z = values[0];
        for (int k = 1; k <= 11; ++k)
            row.T[k] = values[k];
        row.TAV = values[12];
        const char separator = contents_.DecimalSeparator;
        std::string expected = FormatFixed(5, 1, row.Z, separator) + "  ";
        for (int k = 1; k <= 11; ++k)
            expected += FormatFixed(5, 1, row.T[k], separator) + " ";
        expected += FormatFixed(5, 1, row.TAV, separator);
        if (line_ != expected)
            return Fail("the fields in their columns, each right-aligned in five characters: " + Describe(expected) +
                        ", found " + Describe(line_));
        if (contents_.Rows.empty() && row.Z != 0.0)
            return Fail("the first row at Z 0" + std::string(1, separator) + "0, found " + Describe(line_.substr(0, 5)));
        if (!contents_.Rows.empty() && row.Z < contents_.Rows.back().Z)
            return Fail("Z no smaller than in the row before, found " + Describe(FormatFixed(5, 1, row.Z, separator)));
        contents_.Rows.push_back(row);
        return true;
    }

    std::string_view rest_;
    std::string_view line_;
    int lineNumber_ = 0;
    bool separatorKnown_ = false;
    TResultFileContents& contents_;
    TResultFileError& error_;
};

} // namespace

bool ParseResultFile(std::string_view bytes, TResultFileContents& contents, TResultFileError& error)
{
    error = TResultFileError{};
    return Parser(bytes, contents, error).Run();
}

bool ReadResultFile(const std::string& name, TResultFileContents& contents, TResultFileError& error)
{
    std::string bytes;
    std::string reason;
    // One byte more than any result file: a longer file fails in the parser,
    // at a line too long or past the last row a result file can have.
    if (!ReadFileStart(name, MaxResultFileBytes + 1, bytes, reason)) {
        error = TResultFileError{0, "Cannot read the file \"" + name + "\": " + reason};
        return false;
    }
    return ParseResultFile(bytes, contents, error);
}
