/*
 * Decides whether a dotted key of a line can carry an uncertainty, and turns the written
 * uncertainty into a standard value in the key's SI unit. ReadUncertainInput first asks
 * UncertaintyKeyProblem, and only after it passes does it dereference the found key and its held
 * quantity. It then requires the "±" or "+-" sign and reads one of three forms: a percentage of
 * the held value, a bare number in the held quantity's unit, or a number with its own unit.
 */
#include "report/UncertaintyEntry.h"

#include <charconv>
#include <cmath>

std::optional<std::string> UncertaintyKeyProblem(const TLine& line, std::string_view key)
{
    const std::optional<TKeyInLine> found = FindLineKey(line, key);
    const std::string quoted = "\"" + std::string(key) + "\"";
    // An unknown key and a key whose quantity has no reader get the same answer.
    if (!found || !found->Key->Quantity.Read)
        return quoted + " is not a quantity of the line";
    const TLineKey& row = *found->Key;
    if (row.Table == TLineTable::Solver)
        return quoted + " is a setting of the solver, not an input of the line";
    // Set only for keys of the zone table; keys of other tables leave it null.
    const TZone* zone = row.Table == TLineTable::Zone ? &line.Zones[found->Zone] : nullptr;
    // A property counts as entering the answers only while its table against temperature is empty.
    if (row.Form == TKeyForm::Property && !row.PropertyTable.Read(line, found->Zone)->Empty())
        return quoted + " is a table against temperature here: its constant does not enter the answers";
    if (row.Form == TKeyForm::Coefficient && zone->CoefficientModel != TCoefficientModel::Constant)
        return quoted + " is a table or a correlation here: only a constant coefficient takes an uncertainty";
    if (row.Form == TKeyForm::CrossFlow && zone->CoefficientModel != TCoefficientModel::CrossFlow)
        return quoted + " enters only the cross-flow correlation, which zone \"" + zone->Name + "\" does not use";
    if (!QuantityOf(row, line, found->Zone))
        return quoted + " is not given in the line";
    return std::nullopt;
}

namespace {

std::optional<double> BareNumber(std::string_view text)
{
    double value = 0.0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "20x" is refused. from_chars takes no leading '+' or
    // blank, so "±+20%" is refused too.
    if (status != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<TUncertainInput> ReadUncertainInput(const TLine& line, std::string_view key, std::string_view text,
                                                  std::string& error)
{
    key = Units::Trimmed(key);
    if (const auto problem = UncertaintyKeyProblem(line, key)) {
        error = *problem;
        return std::nullopt;
    }
    const std::optional<TKeyInLine> found = FindLineKey(line, key);
    const TLineKey& row = *found->Key;
    const TQuantity& held = *QuantityOf(row, line, found->Zone);
    std::string_view rest = Units::Trimmed(text);
    const std::string expected = "expected ±X% or ±VALUE, found \"" + std::string(text) + "\"";
    // In UTF-8 the sign "±" is two bytes, the same length as "+-", so one two-byte prefix test
    // covers both spellings.
    if (rest.substr(0, 2) == "\u00B1" || rest.substr(0, 2) == "+-") {
        rest.remove_prefix(2);
    } else {
        error = expected;
        return std::nullopt;
    }
    rest = Units::Trimmed(rest);
    double standard = 0.0;
    if (!rest.empty() && rest.back() == '%') {
        if (row.Kind == TQuantityKind::Temperature) {
            error = "a temperature's uncertainty is a difference: give it in K or \u00B0C, not in %";
            return std::nullopt;
        }
        // The sign of the held value is dropped. "±20%" of a value of -300 in SI gives a standard
        // of 60.
        const std::optional<double> percent = BareNumber(Units::Trimmed(rest.substr(0, rest.size() - 1)));
        if (!percent) {
            error = expected;
            return std::nullopt;
        }
        standard = std::fabs(held.Si) * *percent / 100.0;
    } else if (const std::optional<double> bare = BareNumber(rest)) {
        // A bare "±0.5" with a unit whose Factor is f gives 0.5 · f in SI.
        const TUnit& unit = held.Unit ? *held.Unit : NumberUnit(row.Kind);
        standard = *bare * unit.Factor;
    } else {
        const TQuantityReading reading = ReadQuantity(rest, row.Kind);
        if (!reading.Si) {
            error = reading.Error;
            return std::nullopt;
        }
        // A difference: the unit's step, never its offset.
        standard = reading.Number * reading.Unit->Factor;
    }
    // The negated test also catches NaN, so zero, negative ("±-3") and non-finite values are all
    // refused.
    if (!(standard > 0.0) || !std::isfinite(standard)) {
        error = "the uncertainty must be above zero and finite, found \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    return TUncertainInput{std::string(key), standard, std::string(Units::Trimmed(text))};
}
