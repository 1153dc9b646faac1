#include "run/LineSweep.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/NumberText.h"
#include "run/OrderedRuns.h"
#include "run/Sweep.h"

namespace {

using Units::Trimmed;

// A bare number in the quantity's number unit, or a number and a unit.
std::optional<TQuantity> ReadValue(std::string_view text, TQuantityKind kind, std::string& error)
{
    const TQuantityReading reading = ReadQuantity(Trimmed(text), kind, TBareNumber::InNumberUnit);
    if (!reading.Si)
        error = reading.Error;
    return QuantityOf(reading);
}

// The keys a sweep varies as its message lists them, a zone's as
// "zone.NAME.KEY".
std::string SweepKeyList()
{
    std::string list;
    for (const TLineKey& key : LineKeys())
        if (key.SweepListed)
            list += std::string(list.empty() ? "" : ", ") + TableName(key.Table) + "." +
                    (key.Table == TLineTable::Zone ? "NAME." : "") + key.Name;
    return list;
}

TLineSweepPoint RunPoint(const TLineSweepRequest& request, std::size_t index)
{
    TLineSweepPoint point;
    try {
        const TLine line = LineSweepLine(request, index);
        if (const auto problem = CheckLine(line)) {
            point.Refused = true;
            point.Message = problem->Key + " " + problem->Message;
            return point;
        }
        const TLineResult result = MarchLine(line);
        point.Outcome = result.Outcome;
        point.Layers = result.Layers;
        point.Steps = result.Steps;
        point.LargestError = result.LargestError;
        const TLineRow& last = result.Rows.back();
        point.Axis = last.Axis();
        point.Surface = last.Surface();
        point.Mean = last.Mean;
        if (request.Target)
            point.Crossing = LineCrossing(line, result, request.Quantity, *request.Target);
    } catch (const std::exception& error) {
        // The classic scheme's floating-point faults and row limit: this
        // point has no answer, the others go on.
        point.Refused = true;
        point.Message = error.what();
    }
    return point;
}

// Why the quantity a key names does not enter the line's answers, if it
// does not: a material's constant beside its table, a zone's constant
// coefficient beside its table or correlation, an air speed without the
// cross flow.
std::optional<std::string> UnusedQuantity(const TLine& line, const std::string& key)
{
    const std::optional<TKeyInLine> found = FindLineKey(line, key);
    if (!found)
        return std::nullopt;
    const TZone* zone = found->Key->Table == TLineTable::Zone ? &line.Zones[found->Zone] : nullptr;
    switch (found->Key->Form) {
    case TKeyForm::Property:
        if (!found->Key->PropertyTable.Read(line, found->Zone)->Empty())
            return key + " is a table against temperature here: its constant does not enter the answers";
        break;
    case TKeyForm::Coefficient:
        if (zone->CoefficientModel != TCoefficientModel::Constant)
            return key + " is a table or a correlation here: its constant does not enter the answers";
        break;
    case TKeyForm::CrossFlow:
        if (zone->CoefficientModel != TCoefficientModel::CrossFlow)
            return key + " enters only the cross-flow correlation, which zone \"" + zone->Name + "\" does not use";
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<TLineSweepAxis> ReadLineSweep(std::string_view text, const TLine& line, std::string& error)
{
    const std::string whole(text);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        error = "--sweep " + whole + ": expected KEY=FROM:TO:COUNT";
        return std::nullopt;
    }
    TLineSweepAxis axis;
    axis.Key = std::string(Trimmed(text.substr(0, equals)));
    const std::optional<TKeyInLine> found = FindLineKey(line, axis.Key);
    if (!found || !found->Key->Quantity.Read) {
        error = "--sweep " + whole + ": \"" + axis.Key + "\" is not a quantity of the line (" + SweepKeyList() + ")";
        return std::nullopt;
    }
    axis.Kind = found->Key->Kind;
    // A quantity the line takes from elsewhere would be swept in vain.
    if (const auto unused = UnusedQuantity(line, axis.Key)) {
        error = "--sweep " + whole + ": " + *unused;
        return std::nullopt;
    }
    std::string_view range = text.substr(equals + 1);
    bool logarithmic = false;
    if (range.substr(0, 4) == "log:") {
        logarithmic = true;
        range.remove_prefix(4);
    }
    const std::size_t first = range.find(':');
    const std::size_t second = first == std::string_view::npos ? first : range.find(':', first + 1);
    if (second == std::string_view::npos || range.find(':', second + 1) != std::string_view::npos) {
        error = "--sweep " + whole + ": expected KEY=FROM:TO:COUNT or KEY=log:FROM:TO:COUNT";
        return std::nullopt;
    }
    std::string valueError;
    const auto from = ReadValue(range.substr(0, first), axis.Kind, valueError);
    const auto to = from ? ReadValue(range.substr(first + 1, second - first - 1), axis.Kind, valueError) : from;
    if (!from || !to) {
        error = "--sweep " + whole + ": " + valueError;
        return std::nullopt;
    }
    if (from->Unit != to->Unit) {
        error = "--sweep " + whole + ": FROM and TO must be written in one unit";
        return std::nullopt;
    }
    const std::string_view countText = Trimmed(range.substr(second + 1));
    int count = 0;
    const auto [end, status] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    if (status != std::errc() || end != countText.data() + countText.size() || count < 1 ||
        static_cast<std::size_t>(count) > MaxLineSweepRuns) {
        error = "--sweep " + whole + ": COUNT must be a whole number from 1 to " + std::to_string(MaxLineSweepRuns);
        return std::nullopt;
    }
    // A logarithm of degrees Celsius would depend on where the scale's zero
    // happens to lie.
    if (logarithmic && (!(from->Number > 0.0) || !(to->Number > 0.0) || from->Unit->Offset != 0.0)) {
        error = "--sweep " + whole + ": log: spacing needs FROM and TO above zero in a unit without offset";
        return std::nullopt;
    }
    for (const double number : SweepValues(from->Number, to->Number, count, logarithmic))
        axis.Values.push_back(QuantityIn(number, *from->Unit));
    return axis;
}

std::size_t LineSweepSize(const TLineSweepRequest& request)
{
    if (request.Axes.empty())
        return 0;
    std::size_t size = 1;
    for (const TLineSweepAxis& axis : request.Axes) {
        if (axis.Values.empty())
            return 0;
        if (size > MaxLineSweepRuns)
            return MaxLineSweepRuns + 1;
        size *= axis.Values.size();
    }
    return size;
}

std::vector<TQuantity> LineSweepValues(const TLineSweepRequest& request, std::size_t index)
{
    std::vector<TQuantity> values(request.Axes.size());
    for (std::size_t k = request.Axes.size(); k-- > 0;) {
        const std::size_t length = request.Axes[k].Values.size();
        values[k] = request.Axes[k].Values[index % length];
        index /= length;
    }
    return values;
}

TLine LineSweepLine(const TLineSweepRequest& request, std::size_t index)
{
    TLine line = request.Base;
    const std::vector<TQuantity> values = LineSweepValues(request, index);
    for (std::size_t k = 0; k < values.size(); ++k)
        if (TQuantity* quantity = FindQuantity(line, request.Axes[k].Key))
            *quantity = values[k];
    return line;
}

std::size_t RunLineSweep(const TLineSweepRequest& request,
                         const std::function<void(std::size_t, const TLineSweepPoint&)>& done,
                         const std::function<void(std::size_t, std::size_t)>& progress, const std::atomic<bool>* stop)
{
    const std::size_t total = LineSweepSize(request);
    if (total == 0 || total > MaxLineSweepRuns)
        return 0;
    return RunInOrder<TLineSweepPoint>(
        total, PoolThreads(request.Threads, total),
        [&request]() -> std::function<TLineSweepPoint(std::size_t)> {
            return [&request](std::size_t job) { return RunPoint(request, job); };
        },
        done, progress, stop);
}

namespace {

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::string LineSweepCsvHeader(const TLineSweepRequest& request)
{
    std::string line;
    for (const TLineSweepAxis& axis : request.Axes) {
        const std::string unit = axis.Values.front().Unit ? axis.Values.front().Unit->Spelling : "";
        line += CsvField(unit.empty() || unit == "1" ? axis.Key : axis.Key + " (" + unit + ")") + ",";
    }
    const std::string celsius = Units::CelsiusText;
    line += "axis (" + celsius + "),surface (" + celsius + "),mean (" + celsius + "),error (K)";
    if (request.Target)
        line += ",target z (m),target zone";
    return line + ",note";
}

std::string LineSweepCsvRow(const TLineSweepRequest& request, std::size_t index, const TLineSweepPoint& point)
{
    std::string line;
    for (const TQuantity& value : LineSweepValues(request, index))
        line += ShortestText(value.Number) + ",";
    if (point.Refused)
        return line + (request.Target ? ",,,,,," : ",,,,") + CsvField(point.Message);
    line += ShortestText(point.Axis) + "," + ShortestText(point.Surface) + "," + ShortestText(point.Mean) + "," +
            (std::isnan(point.LargestError) ? std::string() : ShortestText(point.LargestError));
    std::string note = point.Outcome == TLineOutcome::WorkLimit ? "not within the tolerance" : "";
    if (request.Target) {
        if (point.Crossing.Reached)
            line += "," + ShortestText(point.Crossing.Z) + "," +
                    CsvField(request.Base.Zones[static_cast<std::size_t>(point.Crossing.Zone)].Name);
        else
            line += ",,";
        if (!point.Crossing.Reached)
            note += std::string(note.empty() ? "" : "; ") + "target not reached";
    }
    return line + "," + CsvField(note);
}
