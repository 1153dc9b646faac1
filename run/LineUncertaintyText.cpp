// The texts of the uncertainty of a line's answers (run/LineUncertainty.h).

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"
#include "run/LineAnswerText.h"
#include "run/LineUncertainty.h"

namespace {

// Composes the texts of a line's uncertainty. The input block gives each covariance key with its
// value, its standard uncertainty and its relative size, then every nonzero correlation. The
// answer block heads each answer, shows it with its uncertainty in the unit its text uses, and
// lists the inputs' shares beneath it; consecutive ends of one zone share a line. The Monte Carlo
// block pairs the check's answers with the propagation's by index and sets each quantile range
// beside the linear uncertainty. SI values are divided by the shown unit's factor before any
// formatting.
const std::string Celsius = Units::CelsiusText;

// The decimals that show an uncertainty to two significant digits.
int DecimalsOf(double uncertainty)
{
    // Zero, negative, NaN and infinite uncertainties have no leading digit to count from, so they
    // fall back to four decimals.
    if (!(uncertainty > 0.0) || !std::isfinite(uncertainty))
        return 4;
    // The floor of log10 locates the leading digit, so one more decimal keeps two digits: 0.0041
    // gives floor(-2.39) = -3, so 4 decimals; 0.45 gives -1, so 2; 12 gives 1, so 0. From 100 up
    // the clamp at 0 shows more than two digits.
    return std::max(0, 1 - static_cast<int>(std::floor(std::log10(uncertainty))));
}

// An answer's unit as its text gives it, and the SI value of one of it.
struct TShownUnit {
    std::string Spelling;
    double Factor = 1.0;
};

// A Solved answer dereferences request.Solve, so it must come with a solve request. A solved speed
// shows in the wire speed's own unit, or in m/s without one; crossings and solved lengths stay in
// metres.
TShownUnit ShownUnitOf(const TLine& line, const TUncertainAnswer& answer, const TLineUncertaintyRequest& request)
{
    if (answer.Kind == TUncertainAnswerKind::ZoneEnd)
        return {Celsius, 1.0};
    if (answer.Kind == TUncertainAnswerKind::Solved && request.Solve->Unknown == TLineUnknown::Speed) {
        const TUnit& unit = line.Wire.Speed.Unit ? *line.Wire.Speed.Unit : Units::MetrePerSecond;
        return {UnitDisplayText(unit), unit.Factor};
    }
    return {"m", 1.0};
}

// Value and uncertainty are divided by the same factor so both read in the spelled unit.
std::string Uncertain(const TLine& line, const TUncertainAnswer& answer, const TLineUncertaintyRequest& request,
                      char symbol)
{
    const TShownUnit unit = ShownUnitOf(line, answer, request);
    const double value = answer.Value / unit.Factor;
    // A NaN uncertainty comes from a sensitivity that a stepped march could not give, so only the
    // value is shown, to four significant figures.
    if (std::isnan(answer.StandardUncertainty))
        return FiguresText(value, 4, symbol) + " " + unit.Spelling +
               " (no uncertainty: a step of an input takes the answer off the line)";
    return WithUncertaintyText(value, answer.StandardUncertainty / unit.Factor, symbol) + " " + unit.Spelling;
}

std::string InputText(const TLine& line, const std::string& key, double variance, char symbol)
{
    // The key must be found in the line and hold a quantity; both results are dereferenced
    // unchecked.
    const TKeyInLine found = *FindLineKey(line, key);
    const TQuantity& held = *QuantityOf(*found.Key, line, found.Zone);
    const TUnit& unit = held.Unit ? *held.Unit : NumberUnit(found.Key->Kind);
    const double standard = std::sqrt(variance);
    const double shown = standard / unit.Factor;
    std::string text = "  " + key + " = " + SignificantText(ValueIn(held, unit), 6, symbol) + " \u00B1 " +
                       DecimalText(shown, DecimalsOf(shown), symbol);
    // The unit is compared by address, so only the shared pure-number object drops its suffix.
    if (&unit != &Units::PureNumber)
        text += " " + UnitDisplayText(unit);
    // The relative size is skipped for temperatures and for a value of zero, which would divide by
    // zero.
    if (found.Key->Kind != TQuantityKind::Temperature && held.Si != 0.0)
        text += " (" + SignificantText(100.0 * standard / std::fabs(held.Si), 2, symbol) + " %)";
    return text;
}

// "    mean: zone.trough.heat_transfer_coefficient 97.0 %, wire.speed 3.0 %", the largest first.
std::string SharesText(const std::string& label, const TLineCovariance& covariance, const TUncertainAnswer& answer,
                       char symbol)
{
    std::string text = "    " + label + ":";
    // No shares means no variance: a NaN uncertainty reads "none", a zero one "no input moves it".
    if (answer.Shares.empty())
        return text + (std::isnan(answer.StandardUncertainty) ? " none" : " no input moves it");
    // Indices are sorted by share, largest first; the stable sort keeps covariance order among
    // equal shares, and negative shares from a correlation land last.
    std::vector<std::size_t> order(answer.Shares.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return answer.Shares[a] > answer.Shares[b]; });
    for (std::size_t k = 0; k < order.size(); ++k)
        text += (k ? ", " : " ") + covariance.Keys[order[k]] + " " +
                DecimalText(100.0 * answer.Shares[order[k]], 1, symbol) + " %";
    return text;
}

std::string SolvedGoal(const TLineSolveRequest& request, const TLine& line, char symbol)
{
    const std::string goal = "the " + NameOf(line, TemperatureOf(request)) + " to reach " +
                             ShortestText(request.Target, symbol) + " " + Celsius;
    if (request.Unknown == TLineUnknown::Speed)
        return "fastest line speed for " + goal + " within the line";
    // Otherwise the unknown is a zone's length, named by request.Zone.
    return "shortest length of " + ZoneText(line, request.Zone) + " for " + goal + " by its end";
}

std::string AnswerHead(const TLine& line, const TUncertainAnswer& answer, const TLineUncertaintyRequest& request,
                       char symbol)
{
    switch (answer.Kind) {
    case TUncertainAnswerKind::ZoneEnd:
        return "end of " + ZoneText(line, answer.Zone);
    case TUncertainAnswerKind::Crossing:
        // A crossing's head needs request.Target, which a crossing answer implies.
        return NameOf(line, answer.Named) + " reaches " + ShortestText(*request.Target, symbol) + " " + Celsius;
    case TUncertainAnswerKind::Solved:
        return SolvedGoal(*request.Solve, line, symbol);
    }
    // Reached only by an enum value outside the three kinds.
    return {};
}

} // namespace

std::string WithUncertaintyText(double value, double uncertainty, char symbol)
{
    // DecimalsOf would give 4 for zero, so an exact answer is shown to three decimals.
    if (uncertainty == 0.0)
        return DecimalText(value, 3, symbol) + " \u00B1 0";
    // Value and uncertainty share the decimals: 12.3 with 0.45 gives "12.30 ± 0.45".
    const int decimals = DecimalsOf(uncertainty);
    return DecimalText(value, decimals, symbol) + " \u00B1 " + DecimalText(uncertainty, decimals, symbol);
}

std::vector<std::string> LineUncertaintyLines(const TLine& line, const TLineUncertaintyRequest& request,
                                              const TLineUncertainty& linear, char symbol)
{
    // Inputs come first, then the answers are moved onto the end.
    std::vector<std::string> lines = UncertainInputLines(line, request.Covariance, symbol);
    for (std::string& text : UncertainAnswerLines(line, request, linear, symbol))
        lines.push_back(std::move(text));
    return lines;
}

std::vector<std::string> UncertainInputLines(const TLine& line, const TLineCovariance& covariance, char symbol)
{
    std::vector<std::string> lines{"inputs, with their standard uncertainties:"};
    for (std::size_t i = 0; i < covariance.Keys.size(); ++i)
        lines.push_back(InputText(line, covariance.Keys[i], covariance.At(i, i), symbol));
    // Each pair is visited once with i < j; the correlation is C_ij / sqrt(C_ii C_jj), so a
    // covariance of 0.5 with variances 1 and 4 gives 0.250.
    for (std::size_t i = 0; i < covariance.Keys.size(); ++i)
        for (std::size_t j = i + 1; j < covariance.Keys.size(); ++j)
            if (covariance.At(i, j) != 0.0)
                lines.push_back(
                    "  correlation of " + covariance.Keys[i] + " and " + covariance.Keys[j] + ": " +
                    DecimalText(covariance.At(i, j) / std::sqrt(covariance.At(i, i) * covariance.At(j, j)), 3, symbol));
    return lines;
}

std::vector<std::string> UncertainAnswerLines(const TLine& line, const TLineUncertaintyRequest& request,
                                              const TLineUncertainty& linear, char symbol)
{
    const TLineCovariance& covariance = request.Covariance;
    std::vector<std::string> lines;
    lines.push_back("answers by linear propagation (" + std::to_string(linear.Marches) +
                    " marches on the answers' grids), each with its standard uncertainty and the inputs' shares "
                    "of its variance:");
    const std::vector<TUncertainAnswer>& answers = linear.Answers;
    for (std::size_t a = 0; a < answers.size(); ++a) {
        const TUncertainAnswer& answer = answers[a];
        if (answer.Kind == TUncertainAnswerKind::ZoneEnd) {
            // A zone's temperatures on one line, then each one's shares.
            std::size_t last = a;
            while (last + 1 < answers.size() && answers[last + 1].Kind == TUncertainAnswerKind::ZoneEnd &&
                   answers[last + 1].Zone == answer.Zone)
                ++last;
            std::string text = AnswerHead(line, answer, request, symbol) + ": ";
            for (std::size_t k = a; k <= last; ++k)
                text += (k > a ? ", " : "") + NameOf(line, answers[k].Named) + " " +
                        Uncertain(line, answers[k], request, symbol);
            lines.push_back(text);
            for (std::size_t k = a; k <= last; ++k)
                lines.push_back(SharesText(NameOf(line, answers[k].Named), covariance, answers[k], symbol));
            // Jumping to the group's last answer lets the loop's increment step past the whole
            // group.
            a = last;
            continue;
        }
        std::string text = AnswerHead(line, answer, request, symbol);
        if (answer.Kind == TUncertainAnswerKind::Crossing)
            text += " at z = " + Uncertain(line, answer, request, symbol) + ", in " + ZoneText(line, answer.Zone);
        else
            text += ": " + Uncertain(line, answer, request, symbol);
        lines.push_back(text);
        lines.push_back(SharesText("shares", covariance, answer, symbol));
    }
    // A requested solve that found nothing has no Solved answer, so its absence is said here
    // instead.
    if (request.Solve && !(linear.Solve && linear.Solve->Solve.Outcome == TLineSolveOutcome::Found))
        lines.push_back("the solved value has no uncertainty: the solve found none");
    return lines;
}

std::vector<std::string> LineMonteCarloLines(const TLine& line, const TLineUncertaintyRequest& uncertainty,
                                             const TLineUncertainty& linear, const TMonteCarloRequest& request,
                                             const TLineMonteCarlo& check, char symbol)
{
    std::vector<std::string> lines{"Monte Carlo check: " + std::to_string(check.Drawn) + " draws (seed " +
                                   std::to_string(request.Seed) +
                                   "), the 95 % range of each answer and its standard deviation beside the linear "
                                   "standard uncertainty:"};
    // Only indices present in both lists are paired, so a shorter check list drops the trailing
    // answers.
    for (std::size_t a = 0; a < linear.Answers.size() && a < check.Answers.size(); ++a) {
        const TUncertainAnswer& answer = linear.Answers[a];
        const TMonteCarloAnswer& drawn = check.Answers[a];
        const TShownUnit unit = ShownUnitOf(line, answer, uncertainty);
        std::string text = "  " + AnswerHead(line, answer, uncertainty, symbol);
        if (answer.Kind == TUncertainAnswerKind::ZoneEnd)
            text += ", " + NameOf(line, answer.Named);
        if (drawn.Samples == 0) {
            lines.push_back(text + ": no draw gave it");
            continue;
        }
        // The decimals come from the linear uncertainty, so quantiles, deviation and linear value
        // all align; a NaN there gives four.
        const int decimals = DecimalsOf(answer.StandardUncertainty / unit.Factor);
        auto shown = [&](double value) { return DecimalText(value / unit.Factor, decimals, symbol); };
        text += ": " + shown(drawn.Low) + " to " + shown(drawn.High) + " " + unit.Spelling + ", standard deviation " +
                shown(drawn.StandardDeviation) + " (linear " + shown(answer.StandardUncertainty) + ")";
        // The count is shown only when some kept draws lacked this answer: 1000 drawn, 20 out of
        // range and 950 giving it reads "950 draws gave it".
        if (drawn.Samples < check.Drawn - check.OutOfRange)
            text += ", " + std::to_string(drawn.Samples) + " draws gave it";
        lines.push_back(text);
    }
    if (check.OutOfRange)
        lines.push_back("  " + std::to_string(check.OutOfRange) +
                        " draws put an input outside its key's range and were left out");
    // A cancelled check still reports, from the draws completed before the stop.
    if (check.Cancelled)
        lines.push_back("  interrupted: the ranges are those of the draws made");
    return lines;
}
