/*
 * Words the answers beside a run. It states figures to four significant digits and where the march
 * and the exact solution cross a target. It also gives why a target is refused, the largest
 * deviation, and why exact curves are cut short. TargetAnswerText joins the march's text and, when
 * present, the exact one.
 */
#include "run/AnswerText.h"

std::string Figure(double value, char decimalSymbol) { return SignificantText(value, 4, decimalSymbol); }

std::string CrossingText(const TTargetCrossing& crossing, char symbol)
{
    return "z = " + FiguresText(crossing.Z, 4, symbol) + " cm, t = " + FiguresText(crossing.Time, 4, symbol) + " s";
}

std::string MarchCrossingText(const TTargetCrossing& crossing, double length, char symbol)
{
    return crossing.Reached ? CrossingText(crossing, symbol)
                            : "not reached within the length of " + Figure(length, symbol) + " cm";
}

std::string ExactCrossingText(const TTargetCrossing& crossing, bool converged, char symbol)
{
    if (crossing.Reached)
        return "exact solution: " + CrossingText(crossing, symbol);
    // An unreached crossing means "not within the length" only when the series converged;
    // otherwise the exact solution gives no answer at all.
    return converged ? "exact solution: not within the length"
                     : "exact solution: not available (the series does not settle so close to z = 0)";
}

std::string TargetAnswerText(const TTargetAnswers& answers, std::size_t q, double length, char symbol)
{
    std::string text = MarchCrossingText(answers.March[q], length, symbol);
    // Exact and ExactConverged are indexed by q like March, and are read only when WithExact is
    // set.
    if (answers.WithExact)
        text += "; " + ExactCrossingText(answers.Exact[q], answers.ExactConverged[q], symbol);
    return text;
}

std::string TargetRefusalText(double target, const TInputConditions& c, char decimalSymbol, const std::string& celsius)
{
    // Fifteen digits rather than Figure's four. With four digits, a target of 100.001 beside a
    // bound of 100 would both read as 100.0.
    auto text = [&](double value) { return SignificantText(value, 15, decimalSymbol) + " " + celsius; };
    // Initial 20 and surroundings 100 give the range 20 (initial temperature) to 100
    // (surroundings). Initial 100 and surroundings 20 swap the labels. Equal temperatures count as
    // not heating.
    const bool heating = c.InitialTemperature < c.OuterTemperature;
    const double low = heating ? c.InitialTemperature : c.OuterTemperature;
    const double high = heating ? c.OuterTemperature : c.InitialTemperature;
    const std::string lowText = text(low) + (heating ? " (initial temperature)" : " (surroundings)");
    const std::string highText = text(high) + (heating ? " (surroundings)" : " (initial temperature)");
    return "Target temperature " + text(target) + " is outside the range from " + lowText + " to " + highText +
           ": the bar never reaches it";
}

std::string DeviationText(const TLargestDeviation& deviation, int zDecimals, char symbol, const std::string& celsius)
{
    // Only a positive deviation gets an explicit "+". A negative one keeps the sign DecimalText
    // gives it, and zero gets none.
    return (deviation.Deviation > 0 ? "+" : "") + DecimalText(deviation.Deviation, 2, symbol) + " " + celsius +
           " at z = " + DecimalText(deviation.Z, zDecimals, symbol) + " cm";
}

std::string NotATemperatureText(char decimalSymbol)
{
    return std::string("not a temperature written with the decimal symbol '") + decimalSymbol + "'";
}

std::string ExactLeftOutText(const TExactPath& exact, char symbol)
{
    if (exact.LeftOut == 0)
        return {};
    // A path with fewer than two points cannot be drawn as a curve, so the whole exact solution is
    // said to be missing.
    if (exact.Z.size() < 2)
        return "The exact solution is not drawn: its series does not settle within the length.";
    return "The exact solution is left out below z = " + Figure(exact.Z[1], symbol) +
           " cm, where its series does not settle.";
}
