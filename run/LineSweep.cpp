/*
 * Reads sweep axes from "KEY=FROM:TO:COUNT" text against a line, refusing keys whose value the
 * line would not use. It builds the line of each grid point by decoding a flat index into one
 * value per axis, the last axis varying fastest. RunLineSweep hands every index to RunPoint on a
 * pool through RunInOrder. RunPoint checks and marches that line and optionally adds a target
 * crossing and a solve; a thrown fault refuses only that point. The CSV and answer functions turn
 * delivered points into rows and map values. The header, each row and the cancelled row must keep
 * one column count, which depends on whether the request has a Target and a Solve.
 */
#include "run/LineSweep.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "line/Section.h"
#include "platform/NumberText.h"
#include "run/LineAnswerText.h"
#include "run/LineQuestion.h"
#include "run/OrderedRuns.h"
#include "run/Sweep.h"

namespace {

using Units::Trimmed;

// A number and a unit, or a bare number in bareUnit (noted in taken).
std::optional<TQuantity> ReadValue(std::string_view text, TQuantityKind kind, const TUnit& bareUnit,
                                   const TUnit*& taken, std::string& error)
{
    // The text is first read with its own written unit; only when that gives no quantity is it
    // read again as a bare number.
    if (const std::optional<TQuantity> written = QuantityOf(ReadQuantity(Trimmed(text), kind)))
        return written;
    // The error reported is this second reading's, so a failing value is explained as a bare
    // number.
    const TQuantityReading bare = ReadQuantity(Trimmed(text), kind, TBareNumber::InNumberUnit);
    if (!bare.Si) {
        error = bare.Error;
        return std::nullopt;
    }
    // taken is set only on the bare path; a value written with its unit leaves it as it was, so
    // one bare value of FROM or TO is enough to set it.
    taken = &bareUnit;
    return QuantityIn(bare.Number, bareUnit);
}

// One point of the sweep. A refused point carries only Refused and Message; any other point
// carries the march's summary, its end temperatures, the means at each zone's end and, when
// requested, the crossing and the solve.
TLineSweepPoint RunPoint(const TLineSweepRequest& request, std::size_t index)
{
    TLineSweepPoint point;
    try {
        const TLine line = LineSweepLine(request, index);
        // A line the checks reject is refused before any march, its message being the offending
        // key followed by the problem.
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
        // The last row is the line's end, which gives the point's axis, surface and mean; this
        // relies on the march leaving at least one row.
        const TLineRow& last = result.Rows.back();
        point.Axis = last.Axis();
        point.Surface = last.Surface();
        point.Mean = last.Mean;
        // One mean per zone end in zone order, which LineSweepAnswerValue indexes by zone number.
        for (const TLineZoneEnd& end : ZoneEndsOf(line, result))
            point.ZoneEndMeans.push_back(end.Row->Mean);
        // The crossing is of the temperature TemperatureOf picks: the request's Named temperature
        // when given, else Quantity's.
        if (request.Target)
            point.Crossing = LineCrossing(line, result, TemperatureOf(request), *request.Target);
        if (request.Solve)
            point.Solved = SolveLine(line, *request.Solve);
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
    // A key the line does not know gives nothing here; ReadLineSweep reports unknown keys before
    // calling this.
    const std::optional<TKeyInLine> found = FindLineKey(line, key);
    if (!found)
        return std::nullopt;
    // zone is null unless the key sits in a zone table; the Coefficient and CrossFlow cases below
    // dereference it, so they rely on those forms belonging to zone keys.
    const TZone* zone = found->Key->Table == TLineTable::Zone ? &line.Zones[found->Zone] : nullptr;
    // Writing a bore's condition into a line without one would make a
    // surface at 0 K; a second way of giving the wall would leave two.
    if (found->Key->Table == TLineTable::Bore && !line.BoreSurface)
        return key + " is the bore's condition, and this line has none (its bore, if any, is insulated): give [bore] "
                     "in the file to sweep it";
    // A bore key is refused when a different bore key already holds a quantity in this line, since
    // the wall is then given through that other key.
    const auto bores = BoreKeys();
    if (std::find(bores.begin(), bores.end(), found->Key) != bores.end())
        for (const TLineKey* wall : bores)
            if (wall != found->Key && QuantityOf(*wall, line))
                return key + ": this line gives its wall by wire." + wall->Name + "; sweep that key";
    // Each point takes the wire's diameter from its layers.
    if (found->Key->Table == TLineTable::Wire && std::string_view(found->Key->Name) == "diameter" &&
        !line.Layers.empty())
        return key + ": a layered section's outer diameter is its outermost layer's; sweep a layer's thickness "
                     "or outer_diameter";
    // The key's form decides which of the line's models could override its constant value.
    switch (found->Key->Form) {
    case TKeyForm::Property:
        // A non-empty temperature table for this property, in this key's zone, takes the place of
        // the constant.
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

// Whether key moves a layered section's outer surface: a layer's diameter
// or thickness, or the bore its layers start from.
bool MovesLayers(const TLine& line, const std::string& key)
{
    // Without layers there is no outer diameter to refit, whatever the key.
    if (line.Layers.empty())
        return false;
    const std::optional<TKeyInLine> found = FindLineKey(line, key);
    if (!found)
        return false;
    const auto bores = BoreKeys();
    // True for a layer's length keys (its thickness or outer diameter) and for every bore key.
    return (found->Key->Table == TLineTable::Layer && found->Key->Kind == TQuantityKind::Length) ||
           std::find(bores.begin(), bores.end(), found->Key) != bores.end();
}

} // namespace

// Parse trace for "wire.speed=log:10:100:3": the key is "wire.speed" and the range "log:10:100:3"
// sets logarithmic, leaving "10:100:3". The two colons fall at positions 2 and 6, giving FROM
// "10", TO "100" and COUNT "3". FROM and TO are read in the line's unit for the speed, since both
// are bare.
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
    // The key must name something in this line and carry a readable quantity.
    if (!found || !found->Key->Quantity.Read) {
        error =
            "--sweep " + whole + ": \"" + axis.Key + "\" is not a quantity of the line (" + LineSweepKeyList() + ")";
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
    // Only the exact lowercase prefix "log:" selects logarithmic spacing; it is stripped before
    // the range is split.
    if (range.substr(0, 4) == "log:") {
        logarithmic = true;
        range.remove_prefix(4);
    }
    const std::size_t first = range.find(':');
    const std::size_t second = first == std::string_view::npos ? first : range.find(':', first + 1);
    // Exactly two colons must remain after the optional prefix; "1:2" or "1:2:3:4" are both
    // refused.
    if (second == std::string_view::npos || range.find(':', second + 1) != std::string_view::npos) {
        error = "--sweep " + whole + ": expected KEY=FROM:TO:COUNT or KEY=log:FROM:TO:COUNT";
        return std::nullopt;
    }
    std::string valueError;
    const TQuantity* held = QuantityOf(*found->Key, line, found->Zone);
    // Bare numbers are taken in the unit the line currently writes this key in, falling back to
    // the kind's number unit when the line gives it none.
    const TUnit& bareUnit = held && held->Unit ? *held->Unit : NumberUnit(axis.Kind);
    const auto from = ReadValue(range.substr(0, first), axis.Kind, bareUnit, axis.BareUnit, valueError);
    // TO is read only when FROM was, so valueError always holds the first failure.
    const auto to =
        from ? ReadValue(range.substr(first + 1, second - first - 1), axis.Kind, bareUnit, axis.BareUnit, valueError)
             : from;
    if (!from || !to) {
        error = "--sweep " + whole + ": " + valueError;
        return std::nullopt;
    }
    // Units are compared by identity; a bare value passes when the other value's written unit is
    // the same unit object as the bare unit.
    if (from->Unit != to->Unit) {
        error = "--sweep " + whole + ": FROM and TO must be written in one unit";
        return std::nullopt;
    }
    const std::string_view countText = Trimmed(range.substr(second + 1));
    int count = 0;
    // from_chars refuses empty text and a leading '+', the end check refuses trailing text, and
    // count < 1 catches negatives and zero.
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
    // Every value is stored in FROM's unit, the one the CSV header then shows for this axis.
    for (const double number : SweepValues(from->Number, to->Number, count, logarithmic))
        axis.Values.push_back(QuantityIn(number, *from->Unit));
    return axis;
}

// Readable quantities only. Material keys qualify only as properties, solver keys only when
// ClassicOnly, answer keys never, and every readable wire, bore, layer and zone key always.
bool SweepVaries(const TLineKey& key)
{
    if (!key.Quantity.Read)
        return false;
    switch (key.Table) {
    case TLineTable::Material:
        return key.Form == TKeyForm::Property;
    case TLineTable::Solver:
        return key.ClassicOnly;
    case TLineTable::Answers:
        return false;
    case TLineTable::Wire:
    case TLineTable::Bore:
    case TLineTable::Layer:
    case TLineTable::Zone:
        break;
    }
    return true;
}

// Keys in LineKeys order, comma separated; zone and layer keys are shown with a literal "NAME." in
// place of the zone's or layer's name.
std::string LineSweepKeyList()
{
    std::string list;
    for (const TLineKey& key : LineKeys())
        if (SweepVaries(key))
            list += std::string(list.empty() ? "" : ", ") + TableName(key.Table) + "." +
                    (key.Table == TLineTable::Zone || key.Table == TLineTable::Layer ? "NAME." : "") + key.Name;
    return list;
}

// The cap is tested before each multiplication, so the product stops growing once past it. Axes of
// 200, 100 and 5 values give 1, then 200, then 20000; the third pass sees 20000 > 10000 and
// returns 10001. A last axis may still push the result past the cap unsaturated, which is still
// above it, and RunLineSweep only compares it with the cap.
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

// Decodes index in mixed radix from the last axis, so the last axis varies fastest. With axes of 3
// and 4 values, index 7 gives 7 % 4 = 3 for the second axis, then 7 / 4 = 1 and 1 % 3 = 1 for the
// first: values (1, 3).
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
    // Each point edits its own copy of the base line; an axis key the copy does not hold is
    // skipped.
    TLine line = request.Base;
    const std::vector<TQuantity> values = LineSweepValues(request, index);
    bool moved = false;
    for (std::size_t k = 0; k < values.size(); ++k)
        if (TQuantity* quantity = FindQuantity(line, request.Axes[k].Key)) {
            *quantity = values[k];
            // The key is tested against Base, which has the same layers and keys as the edited
            // copy.
            moved = moved || MovesLayers(request.Base, request.Axes[k].Key);
        }
    // As the window refits it after each edit; a line whose layers did not
    // move keeps the diameter it was given, bit for bit.
    if (moved)
        FitDiameter(line);
    return line;
}

std::size_t RunLineSweep(const TLineSweepRequest& request,
                         const std::function<void(std::size_t, const TLineSweepPoint&)>& done,
                         const std::function<void(std::size_t, std::size_t)>& progress, const std::atomic<bool>* stop)
{
    // An empty grid or one beyond the cap runs nothing and delivers nothing.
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

// Quoted only when the text holds a comma, a double quote, CR or LF, with inner quotes doubled:
// a"b becomes "a""b".
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The solved column's title: the answer's, without the capital.
std::string SolvedColumn(const TLineSweepRequest& request)
{
    std::string title = LineSweepAnswerTitle(request, {TLineSweepAnswer::Solved});
    // The Solved titles begin "Shortest" or "Fastest", so shifting an ASCII capital is enough:
    // "Fastest speed (m/min)" becomes "fastest speed (m/min)".
    title[0] = static_cast<char>(title[0] - 'A' + 'a');
    return title;
}

std::string UnsolvedNote(const TLineSolveRequest& solve, const TLineSweepPoint& point)
{
    const std::string tried = solve.Unknown == TLineUnknown::Speed ? "speed" : "length";
    // A missing solve and a failed march are told first; any outcome other than AlwaysReached then
    // gives the "not reached" note.
    if (!point.Solved || point.Solved->Outcome == TLineSolveOutcome::MarchFailed)
        return "the solve's march failed";
    if (point.Solved->Outcome == TLineSolveOutcome::AlwaysReached)
        return "reached at every " + tried + " tried";
    return "not reached at any " + tried + " tried";
}

} // namespace

TNamedKey TemperatureOf(const TLineSweepRequest& request)
{
    return request.Named ? *request.Named : NamedOf(request.Quantity);
}

std::string LineSweepCsvHeader(const TLineSweepRequest& request)
{
    std::string line;
    for (const TLineSweepAxis& axis : request.Axes) {
        // front() requires a non-empty axis, which a grid with any points has; a unit spelled "1"
        // or nothing is not shown.
        const std::string unit = axis.Values.front().Unit ? axis.Values.front().Unit->Spelling : "";
        line += CsvField(unit.empty() || unit == "1" ? axis.Key : axis.Key + " (" + unit + ")") + ",";
    }
    const std::string celsius = Units::CelsiusText;
    // The first temperature column is titled by the section's first named temperature, followed by
    // surface, mean and error.
    line += CsvField(NamedTemperatures(request.Base).front().Name) + " (" + celsius + "),surface (" + celsius +
            "),mean (" + celsius + "),error (K)";
    if (request.Target)
        line += ",target z (m),target zone";
    if (request.Solve)
        line += "," + CsvField(SolvedColumn(request));
    return line + ",note";
}

std::string LineSweepCsvRow(const TLineSweepRequest& request, std::size_t index, const TLineSweepPoint& point)
{
    std::string line;
    for (const TQuantity& value : LineSweepValues(request, index))
        line += ShortestText(value.Number) + ",";
    if (point.Refused)
        return line + (request.Target ? ",,,,,," : ",,,,") + (request.Solve ? "," : "") + CsvField(point.Message);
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
    if (request.Solve) {
        // The solved column uses LineSweepAnswerValue, so it shows the same rounding as a colour
        // map of the Solved answer.
        const double solved = LineSweepAnswerValue(request, point, {TLineSweepAnswer::Solved});
        line += "," + (std::isnan(solved) ? std::string() : ShortestText(solved));
        if (std::isnan(solved))
            note += std::string(note.empty() ? "" : "; ") + UnsolvedNote(*request.Solve, point);
    }
    return line + "," + CsvField(note);
}

std::string LineSweepCsvCancelled(const TLineSweepRequest& request, std::size_t delivered)
{
    // One comma per field before the note. For example, two axes with a target and no solve give 2
    // + 4 + 2 = 8 commas, matching the header's nine columns.
    std::size_t fields = request.Axes.size() + 4 + (request.Target ? 2 : 0) + (request.Solve ? 1 : 0);
    return std::string(fields, ',') + "cancelled: " + std::to_string(delivered) + " of " +
           std::to_string(LineSweepSize(request)) + " points";
}

const TUnit& LineSpeedUnit(const TLine& line)
{
    // Matching is by unit identity against the speed units; a speed with no unit, or one outside
    // that list, falls back to m/min.
    for (const TUnit& unit : UnitsOf(TQuantityKind::Speed))
        if (line.Wire.Speed.Unit == &unit)
            return unit;
    return Units::MetrePerMinute;
}

double SpeedIn(double metresPerSecond, const TUnit& unit)
{
    // Other units go through the SI quantity; m/min is taken on its own path.
    return &unit == &Units::MetrePerMinute ? Units::PerMinute(metresPerSecond)
                                           : ValueIn(QuantityFromSi(metresPerSecond, TQuantityKind::Speed), unit);
}

double LineSweepAnswerValue(const TLineSweepRequest& request, const TLineSweepPoint& point,
                            const TLineSweepMapping& mapping)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    switch (mapping.Answer) {
    case TLineSweepAnswer::ExitMean:
        return point.Mean;
    case TLineSweepAnswer::ZoneEndMean:
        // A zone number outside the point's zone ends gives NaN instead of failing.
        return mapping.Zone >= 0 && static_cast<std::size_t>(mapping.Zone) < point.ZoneEndMeans.size()
                   ? point.ZoneEndMeans[static_cast<std::size_t>(mapping.Zone)]
                   : none;
    case TLineSweepAnswer::TargetPosition:
        return request.Target && point.Crossing.Reached ? point.Crossing.Z : none;
    case TLineSweepAnswer::Solved:
        break;
    }
    // Only a Found solve has a value; every other outcome, and a request without a solve, gives
    // NaN.
    if (!request.Solve || !point.Solved || point.Solved->Outcome != TLineSolveOutcome::Found)
        return none;
    // As the solve's own answer shows it: the speed rounded down, the length up.
    if (request.Solve->Unknown == TLineUnknown::ZoneLength)
        return LengthAsShown(point.Solved->Value);
    return SpeedAsShown(point.Solved->Value, LineSpeedUnit(request.Base));
}

std::string LineSweepAnswerTitle(const TLineSweepRequest& request, const TLineSweepMapping& mapping)
{
    const std::string celsius = Units::CelsiusText;
    switch (mapping.Answer) {
    case TLineSweepAnswer::ExitMean:
        return "Exit mean (" + celsius + ")";
    case TLineSweepAnswer::ZoneEndMean:
        return "Mean at the end of " + ZoneText(request.Base, mapping.Zone) + " (" + celsius + ")";
    case TLineSweepAnswer::TargetPosition:
        return "Where the " + NameOf(request.Base, TemperatureOf(request)) + " reaches " +
               (request.Target ? ShortestText(*request.Target) : std::string("the target")) + " " + celsius + " (m)";
    case TLineSweepAnswer::Solved:
        break;
    }
    // A request without a solve also gets the speed title.
    if (request.Solve && request.Solve->Unknown == TLineUnknown::ZoneLength)
        return "Shortest " + ZoneText(request.Base, request.Solve->Zone) + " (m)";
    return "Fastest speed (" + UnitDisplayText(LineSpeedUnit(request.Base)) + ")";
}

std::optional<std::string> LineSweepAnswerMissing(const TLineSweepRequest& request, const TLineSweepMapping& mapping)
{
    switch (mapping.Answer) {
    case TLineSweepAnswer::ExitMean:
        break;
    case TLineSweepAnswer::ZoneEndMean:
        if (mapping.Zone < 0 || static_cast<std::size_t>(mapping.Zone) >= request.Base.Zones.size())
            return "the line has no zone " + std::to_string(mapping.Zone + 1);
        break;
    case TLineSweepAnswer::TargetPosition:
        if (!request.Target)
            return std::string("where the target is reached needs a target");
        break;
    case TLineSweepAnswer::Solved:
        if (!request.Solve)
            return std::string("a solved speed or length needs a sweep that solves at each point");
        break;
    }
    return std::nullopt;
}
