#include "report/ResultFileReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/InputFile.h"
#include "report/FixedNotation.h"
#include "report/ResultFile.h"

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

// The header's bytes in plain ASCII for messages: the degree-Celsius sign as
// "C", the capital delta as "d", a unit without its parentheses.
std::string AsciiOf(std::string_view bytes)
{
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes.substr(at, DegreeCelsius.size()) == DegreeCelsius) {
            text += 'C';
            at += DegreeCelsius.size() - 1;
        } else if (bytes.substr(at, CapitalDelta.size()) == CapitalDelta) {
            text += 'd';
            at += CapitalDelta.size() - 1;
        } else if (bytes[at] != '(' && bytes[at] != ')') {
            text += bytes[at];
        }
    }
    return text;
}

class Parser {
public:
    Parser(std::string_view bytes, TResultFileContents& contents, TResultFileError& error)
        : rest_(bytes)
        , contents_(contents)
        , error_(error)
    {}

    bool Run()
    {
        contents_ = TResultFileContents{};
        contents_.ValueTexts.reserve(HeaderValueLines);
        for (int item = 1; item <= HeaderValueLines; ++item)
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
        auto form = [&] {
            return std::string(what) + " written with " + std::to_string(digits) + " decimal" +
                   (digits == 1 ? "" : "s");
        };
        if (text.empty() || text.size() > 40)
            return Fail(form() + ", found " + Describe(text));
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
            return Fail(form() + ", found " + Describe(text));
        return true;
    }

    bool ValueLine(int item)
    {
        const TInputField& field = InputField(item - 1);
        const std::string label = HeaderLabel(item);
        const std::string unit = AsciiOf(field.HeaderUnit);
        const std::string what =
            "the " + AsciiOf(field.HeaderName) + (unit.empty() ? std::string() : " (" + unit + ")");
        if (line_.size() < label.size() || line_.substr(0, label.size()) != label)
            return Fail("the label of " + what + ", found " + Describe(line_.substr(0, label.size())));
        const std::string_view text = line_.substr(label.size());
        contents_.ValueTexts.emplace_back(text);
        TInputConditions& c = contents_.Conditions;
        if (!field.Real) {
            int layers = 0;
            const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), layers);
            if (status != std::errc() || end != text.data() + text.size() || text[0] == '0' || layers < MinLayers ||
                layers > MaxLayers)
                return Fail("the number of layers, a whole number from " + std::to_string(MinLayers) + " to " +
                            std::to_string(MaxLayers) + ", found " + Describe(text));
            c.Layers = layers;
            return true;
        }
        return Number(text, field.Precision, field.Digits, what, c.*field.Real);
    }

    // A table field as FormatFixed(5, 1) writes it: "-"?, then either the
    // fixed form (one to five integer digits without a leading zero, the
    // separator and one decimal, which is 0 after five integer digits) or,
    // from 99999.5 on, the scientific form (a digit, up to four more after
    // the separator with no trailing zero, "E" and an exponent of 5 or more
    // without leading zeros). Decimal texts of at most five significant
    // digits read back to the double that prints as the same text, so the
    // form alone decides; no number is formatted here, which keeps a
    // 1001-row file well under a millisecond.
    static bool TableFieldForm(std::string_view text, char separator)
    {
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        std::size_t at = 0;
        const bool negative = !text.empty() && text[0] == '-';
        at += negative;
        const std::size_t integerStart = at;
        while (at < text.size() && digit(text[at]))
            ++at;
        const std::size_t integerDigits = at - integerStart;
        if (integerDigits == 0)
            return false;
        const std::size_t mark = text.find('E', at);
        if (mark == std::string_view::npos) {
            if (integerDigits > 5 || (integerDigits > 1 && text[integerStart] == '0'))
                return false;
            if (at + 2 != text.size() || text[at] != separator || !digit(text[at + 1]))
                return false;
            if (integerDigits == 5 && text[at + 1] != '0')
                return false;
            // Zero never carries a sign.
            return !(negative && integerDigits == 1 && text[integerStart] == '0' && text[at + 1] == '0');
        }
        if (integerDigits != 1 || text[integerStart] == '0')
            return false;
        if (at < mark) {
            const std::size_t fraction = mark - at - 1;
            if (text[at] != separator || fraction < 1 || fraction > 4 || text[mark - 1] == '0')
                return false;
            for (std::size_t index = at + 1; index < mark; ++index)
                if (!digit(text[index]))
                    return false;
        }
        const std::string_view exponent = text.substr(mark + 1);
        if (exponent.empty() || exponent.size() > 3 || exponent[0] == '0')
            return false;
        for (char c : exponent)
            if (!digit(c))
                return false;
        return exponent.size() > 1 || exponent[0] >= '5';
    }

    bool TableNumber(std::string_view text, const char* what, double& value)
    {
        if (!Separator(text, what))
            return false;
        char canonical[48];
        if (text.size() < sizeof canonical && TableFieldForm(text, contents_.DecimalSeparator)) {
            std::copy(text.begin(), text.end(), canonical);
            for (std::size_t index = 0; index < text.size(); ++index)
                if (canonical[index] == contents_.DecimalSeparator)
                    canonical[index] = '.';
            const auto [end, status] = std::from_chars(canonical, canonical + text.size(), value);
            if (status == std::errc() && end == canonical + text.size() && std::isfinite(value))
                return true;
        }
        return Fail(std::string(what) + " written with 1 decimal, found " + Describe(text));
    }

    // Z, two blanks, T1 ... T11 each followed by one blank, TAV: each field
    // right-aligned in five characters, a longer one written whole.
    bool TableLine()
    {
        static const char* const names[13] = {"Z",  "T1", "T2", "T3",  "T4",  "T5", "T6",
                                              "T7", "T8", "T9", "T10", "T11", "TAV"};
        static const char* const rowForm = "a table row of 13 numbers (Z, T1 ... T11, TAV) with one decimal each";
        if (line_.empty())
            return Fail(std::string(rowForm) + ", found an empty line");
        double values[13];
        std::size_t at = 0;
        for (int field = 0; field < 13; ++field) {
            // The blanks between this field and the last, then its padding.
            const std::size_t gap = field == 0 ? 0 : field == 1 ? 2 : 1;
            const std::size_t blanksStart = at;
            while (at < line_.size() && line_[at] == ' ')
                ++at;
            if (at == line_.size())
                return Fail(std::string(rowForm) + ", found only " + std::to_string(field));
            const std::size_t start = at;
            while (at < line_.size() && line_[at] != ' ')
                ++at;
            const std::string_view text = line_.substr(start, at - start);
            if (!TableNumber(text, names[field], values[field]))
                return false;
            const std::size_t padding = text.size() < 5 ? 5 - text.size() : 0;
            if (start - blanksStart != gap + padding)
                return Fail("the fields in their columns, each right-aligned in five characters after " +
                            std::string(field == 0   ? "nothing"
                                        : field == 1 ? "two blanks"
                                                     : "one blank") +
                            ", but " + names[field] + " stands elsewhere in " + Describe(line_));
        }
        if (at != line_.size())
            return Fail(std::string(rowForm) + ", found more after TAV: " + Describe(line_.substr(at)));
        TResultRow row;
        row.Z = values[0];
        for (int k = 1; k <= 11; ++k)
            row.T[k] = values[k];
        row.TAV = values[12];
        const char separator = contents_.DecimalSeparator;
        if (contents_.Rows.empty() && row.Z != 0.0)
            return Fail("the first row at Z 0" + std::string(1, separator) + "0, found " +
                        Describe(line_.substr(0, 5)));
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
