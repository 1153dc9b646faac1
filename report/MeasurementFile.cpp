/*
 * Reads a spreadsheet's text of measured temperatures: the first non-blank line is a header naming
 * the columns and their units, and each later line becomes one measurement held in SI.
 * ReadMeasurementText splits each line with SplitFields, reads the header once with ReadHeader,
 * and then reads every row with ReadRow against that header. The first problem found stops the
 * reading and is returned with its line number, 0 for problems of the whole text.
 * ReadMeasurementFile caps the file's size before parsing, and MeasurementProblemText spells a
 * problem as "source:line: message".
 */
#include "report/MeasurementFile.h"

#include <array>
#include <cmath>

#include "line/Units.h"
#include "platform/InputFile.h"

namespace {

// The names an "of" cell may hold; a row whose of cell holds another name still keeps that text in
// OfName.
constexpr std::array<TMeasuredTemperatureName, 3> TemperatureNames{{
    {"mean", TMeasuredTemperature::Mean},
    {"axis", TMeasuredTemperature::Axis},
    {"surface", TMeasuredTemperature::Surface},
}};

// A spreadsheet's fields: separated by commas, each possibly in double
// quotes with "" for a quote inside.
struct TFields {
    // Trimmed fields, except that a quoted field keeps its spaces.
    std::vector<std::string> Values;
    // Non-empty once a problem stops the split.
    std::string Error;
};

// A quote opens a field only while the field so far is blank, and only once per field; inside, ""
// stands for one quote, and after the closing quote only spaces or tabs may come before the comma.
// Example: "a ""b""", 2 gives the fields a "b" and 2.
TFields SplitFields(std::string_view line)
{
    TFields fields;
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (k + 1 < line.size() && line[k + 1] == '"')
                field += line[++k];
            else
                quoted = false;
        } else if (c == '"' && std::string(Units::Trimmed(field)).empty() && !wasQuoted) {
            quoted = wasQuoted = true;
            // Clearing drops any blanks that came before the opening quote.
            field.clear();
        } else if (c == ',') {
            fields.Values.push_back(std::string(Units::Trimmed(field)));
            field.clear();
            // Reset so that the next field may open a quote of its own.
            wasQuoted = false;
        } else if (wasQuoted && c != ' ' && c != '\t') {
            fields.Error = "text after a quoted field's closing quote";
            return fields;
        } else {
            field += c;
        }
    }
    if (quoted)
        fields.Error = "a quoted field is not closed";
    // The last field has no comma after it, so it is pushed here.
    fields.Values.push_back(wasQuoted ? field : std::string(Units::Trimmed(field)));
    return fields;
}

// The enumerators index THeader's arrays, so their order and count must match those five slots.
enum class TColumn { Z, Time, Temperature, Of, Sigma };

struct TColumnName {
    const char* Name;
    TColumn Column;
    bool HasUnit;
};

constexpr std::array<TColumnName, 5> ColumnNames{{
    {"z", TColumn::Z, true},
    {"t", TColumn::Time, true},
    {"temperature", TColumn::Temperature, true},
    {"of", TColumn::Of, false},
    {"sigma", TColumn::Sigma, true},
}};

struct THeader {
    std::array<int, 5> Index{-1, -1, -1, -1, -1}; // of each TColumn's field, -1 where absent
    // Stays null for absent columns and for of, which takes no unit.
    std::array<const TUnit*, 5> Unit{};
    // The header's field count, which every row must match.
    std::size_t Fields = 0;
};

int& IndexOf(THeader& header, TColumn column) { return header.Index[static_cast<std::size_t>(column)]; }
int IndexOf(const THeader& header, TColumn column) { return header.Index[static_cast<std::size_t>(column)]; }
const TUnit* UnitOf(const THeader& header, TColumn column) { return header.Unit[static_cast<std::size_t>(column)]; }

// The unit's spelling of a column in Units' terms; a time is in seconds,
// which no quantity of a line file takes.
const TUnit* ColumnUnit(TColumn column, std::string_view spelling)
{
    // Static, so the pointer returned outlives the call.
    static constexpr TUnit Seconds{"s", 1.0, 0.0};
    switch (column) {
    case TColumn::Z:
        return FindUnit(TQuantityKind::Length, spelling);
    case TColumn::Time:
        // Only "s" is accepted, after trimming.
        return Units::Trimmed(spelling) == "s" ? &Seconds : nullptr;
    case TColumn::Temperature:
        return FindUnit(TQuantityKind::Temperature, spelling);
    case TColumn::Sigma:
        return FindUnit(TQuantityKind::TemperatureDifference, spelling);
    case TColumn::Of:
        break;
    }
    return nullptr;
}

std::string UnitsExpected(TColumn column)
{
    switch (column) {
    case TColumn::Z:
        return UnitListText(TQuantityKind::Length);
    case TColumn::Time:
        return "s";
    case TColumn::Temperature:
        return UnitListText(TQuantityKind::Temperature);
    case TColumn::Sigma:
        return UnitListText(TQuantityKind::TemperatureDifference);
    case TColumn::Of:
        break;
    }
    return "";
}

std::string ColumnList() { return "z (m, cm or mm) or t (s), temperature (\u00B0C or K), of, sigma (K)"; }

// The header: each name once, with its unit in brackets where it has one.
std::optional<THeader> ReadHeader(const std::vector<std::string>& fields, std::string& error)
{
    THeader header;
    header.Fields = fields.size();
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::string& field = fields[k];
        // With no bracket, open is npos and the whole field is taken as the name.
        const std::size_t open = field.find('(');
        const std::string name(Units::Trimmed(std::string_view(field).substr(0, open)));
        const TColumnName* known = nullptr;
        // Names match exactly and are case-sensitive.
        for (const TColumnName& column : ColumnNames)
            if (name == column.Name)
                known = &column;
        if (!known) {
            error = "unknown column \"" + field + "\": the columns are " + ColumnList();
            return std::nullopt;
        }
        // A name given twice, as in "z (m), z (cm)", is refused.
        if (IndexOf(header, known->Column) >= 0) {
            error = "the column " + name + " is given twice";
            return std::nullopt;
        }
        IndexOf(header, known->Column) = static_cast<int>(k);
        if (!known->HasUnit) {
            if (open != std::string::npos) {
                error = "the column " + name + " takes no unit";
                return std::nullopt;
            }
            continue;
        }
        const std::size_t close = field.rfind(')');
        // The brackets must both exist, in order, with nothing but blanks after the last one: "z
        // (m)" passes, while "z m" and "z (m) x" fail.
        if (open == std::string::npos || close == std::string::npos || close < open ||
            !Units::Trimmed(std::string_view(field).substr(close + 1)).empty()) {
            error = "the column " + name + " needs its unit in brackets: one of " + UnitsExpected(known->Column);
            return std::nullopt;
        }
        // Takes the text between the first "(" and the last ")": "temperature (K)" gives "K".
        const std::string spelling = field.substr(open + 1, close - open - 1);
        const TUnit* unit = ColumnUnit(known->Column, spelling);
        if (!unit) {
            error = "the column " + name + " in \"" + spelling + "\": expected " + UnitsExpected(known->Column);
            return std::nullopt;
        }
        header.Unit[static_cast<std::size_t>(known->Column)] = unit;
    }
    const bool z = IndexOf(header, TColumn::Z) >= 0;
    const bool t = IndexOf(header, TColumn::Time) >= 0;
    // Exactly one of z and t is allowed: both, or neither, is refused.
    if (z == t) {
        error = z ? "both z and t are given: a measurement's place is one of them"
                  : "no column z or t: where each measurement was taken";
        return std::nullopt;
    }
    if (IndexOf(header, TColumn::Temperature) < 0) {
        error = "no column temperature";
        return std::nullopt;
    }
    return header;
}

// A cell's number in its column's unit, in SI: the number read by Units
// with the unit the header gives.
std::optional<double> CellValue(const std::string& cell, const TUnit& unit, TQuantityKind kind, std::string& error)
{
    // The cell and the unit are joined as text, so "20.5" with K is read as "20.5 K" and Units
    // converts it to SI.
    const TQuantityReading reading = ReadQuantity(cell + " " + unit.Spelling, kind);
    // An empty cell is refused even if the unit read alone gives a value.
    if (!reading.Si || cell.empty()) {
        error = "expected a number, found \"" + cell + "\"";
        return std::nullopt;
    }
    return reading.Si;
}

std::optional<TMeasurement> ReadRow(const std::vector<std::string>& fields, const THeader& header, bool& hasSigma,
                                    std::string& error)
{
    // A trailing comma adds an empty field and so fails this count.
    if (fields.size() != header.Fields) {
        error = "expected " + std::to_string(header.Fields) + " fields as the header names, found " +
                std::to_string(fields.size());
        return std::nullopt;
    }
    TMeasurement row;
    const bool byTime = IndexOf(header, TColumn::Time) >= 0;
    const TColumn placeColumn = byTime ? TColumn::Time : TColumn::Z;
    const std::string& placeCell = fields[static_cast<std::size_t>(IndexOf(header, placeColumn))];
    // A time has no quantity of its own in Units: it is read as a length in
    // metres, whose factor is one.
    const std::optional<double> place =
        CellValue(placeCell, byTime ? Units::Metre : *UnitOf(header, placeColumn), TQuantityKind::Length, error);
    if (!place) {
        error = (byTime ? "t: " : "z: ") + error;
        return std::nullopt;
    }
    // The negated comparison also refuses NaN, and isfinite refuses infinity.
    if (!(*place >= 0.0) || !std::isfinite(*place)) {
        error = byTime ? "t: the time after entry is not negative" : "z: the position along the line is not negative";
        return std::nullopt;
    }
    row.Place = *place;
    const std::string& temperatureCell = fields[static_cast<std::size_t>(IndexOf(header, TColumn::Temperature))];
    const std::optional<double> temperature =
        CellValue(temperatureCell, *UnitOf(header, TColumn::Temperature), TQuantityKind::Temperature, error);
    if (!temperature) {
        error = "temperature: " + error;
        return std::nullopt;
    }
    // Compared in SI, so -300 °C is refused here.
    if (!(*temperature > 0.0) || !std::isfinite(*temperature)) {
        error = "temperature: \"" + temperatureCell + "\" is not above absolute zero";
        return std::nullopt;
    }
    row.Temperature = *temperature;
    if (IndexOf(header, TColumn::Of) >= 0) {
        const std::string& of = fields[static_cast<std::size_t>(IndexOf(header, TColumn::Of))];
        if (of.empty()) {
            // Builds "mean, axis or surface" for the message.
            std::string names;
            for (std::size_t k = 0; k < TemperatureNames.size(); ++k)
                names += std::string(k == 0                             ? ""
                                     : k + 1 == TemperatureNames.size() ? " or "
                                                                        : ", ") +
                         TemperatureNames[k].Name;
            error = "of: empty: expected " + names + " or another temperature of the line";
            return std::nullopt;
        }
        // Any other name is the line's to know: the fit resolves it.
        row.OfName = of;
        // Of is set only for a name in the table, while OfName always holds the cell's text.
        for (const TMeasuredTemperatureName& name : TemperatureNames)
            if (of == name.Name)
                row.Of = name.Temperature;
    }
    // Whether sigma is given comes from the header, so it is the same for every row.
    hasSigma = IndexOf(header, TColumn::Sigma) >= 0;
    if (hasSigma) {
        const std::string& cell = fields[static_cast<std::size_t>(IndexOf(header, TColumn::Sigma))];
        const std::optional<double> sigma =
            CellValue(cell, *UnitOf(header, TColumn::Sigma), TQuantityKind::TemperatureDifference, error);
        if (!sigma) {
            error = "sigma: " + error;
            return std::nullopt;
        }
        // Zero, negative values and NaN are all refused.
        if (!(*sigma > 0.0) || !std::isfinite(*sigma)) {
            error = "sigma: a standard deviation is positive, found \"" + cell + "\"";
            return std::nullopt;
        }
        row.Sigma = *sigma;
    }
    return row;
}

// No measurements, and the problem at line, where 0 stands for the whole text.
TMeasurementReading Refused(int line, std::string message) { return {std::nullopt, {line, std::move(message)}}; }

} // namespace

std::span<const TMeasuredTemperatureName> MeasuredTemperatureNames() { return TemperatureNames; }

const char* MeasuredTemperatureName(TMeasuredTemperature temperature)
{
    for (const TMeasuredTemperatureName& name : TemperatureNames)
        if (name.Temperature == temperature)
            return name.Name;
    // An empty name for a value the table lacks.
    return "";
}

std::string MeasuredNameOf(const TMeasurement& measurement)
{
    // Mean gives back the cell's own text, which also covers names outside the table that set no
    // Of; other values give the table's name.
    return measurement.Of == TMeasuredTemperature::Mean ? measurement.OfName : MeasuredTemperatureName(measurement.Of);
}

TMeasurementReading ReadMeasurementText(std::string_view text)
{
    // The byte-order mark a spreadsheet may write first.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::optional<THeader> header;
    TMeasurements measurements;
    // Counts every line, blank ones included, so that a problem names the line as an editor
    // numbers it, starting at 1.
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no newline left, the rest is the last line and text empties, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        // Drops the carriage return of a CRLF line end.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines are skipped anywhere, before the header too.
        if (Units::Trimmed(line).empty())
            continue;
        if (line.find('\0') != std::string_view::npos)
            return Refused(number, "a NUL byte: this is not a text file");
        const TFields fields = SplitFields(line);
        if (!fields.Error.empty())
            return Refused(number, fields.Error);
        std::string error;
        // The first line that is not blank is the header.
        if (!header) {
            header = ReadHeader(fields.Values, error);
            if (!header)
                return Refused(number, error);
            // ReadHeader has made sure that exactly one of z and t is present.
            measurements.Place =
                IndexOf(*header, TColumn::Time) >= 0 ? TMeasurementPlace::Time : TMeasurementPlace::Position;
            continue;
        }
        bool hasSigma = false;
        std::optional<TMeasurement> row = ReadRow(fields.Values, *header, hasSigma, error);
        if (!row)
            return Refused(number, error);
        // Each row keeps its source line for later messages.
        row->Line = number;
        // Set again by each row, all with the same value from the header.
        measurements.SigmaGiven = hasSigma;
        measurements.Rows.push_back(*row);
    }
    if (!header)
        return Refused(0, "no header: the first line names the columns, " + ColumnList());
    if (measurements.Rows.empty())
        return Refused(0, "no measurements after the header");
    return {std::move(measurements), {}};
}

TMeasurementReading ReadMeasurementFile(const std::string& path)
{
    std::string bytes;
    std::string reason;
    // At most one byte past the limit is read, which is enough to tell that a larger file is too
    // big without reading all of it.
    if (!ReadFileStart(path, MaxMeasurementFileBytes + 1, bytes, reason))
        return Refused(0, "cannot read the file: " + reason);
    if (bytes.size() > MaxMeasurementFileBytes)
        return Refused(0, "cannot read the file: it is larger than " + std::to_string(MaxMeasurementFileBytes >> 20) +
                              " MiB, far more than a file of measurements holds");
    return ReadMeasurementText(bytes);
}

std::string MeasurementProblemText(const std::string& source, const TMeasurementProblem& problem)
{
    // For example "data.csv: no measurements after the header", while a line's problem reads
    // "data.csv:7: temperature: ...".
    if (problem.Line <= 0)
        return source + ": " + problem.Message;
    return source + ":" + std::to_string(problem.Line) + ": " + problem.Message;
}
