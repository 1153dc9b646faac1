// The fit's texts, worded once for every client.

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"
#include "run/LineFit.h"

namespace {

// The share of the smallest measurement sigma that the temperature shift at the line's tolerance
// may reach before a warning. With a smallest sigma of 0.5 K, the warning starts above 0.15 K.
constexpr double ConfirmedShare = 0.3;

// A value's standard error to two significant digits, and the value to the
// same decimals.
int DecimalsOf(double error)
{
    // A zero, negative, NaN or infinite error gets a fixed four decimals.
    if (!(error > 0.0) || !std::isfinite(error))
        return 4;
    // One more decimal than the error's leading digit gives two significant digits. An error of
    // 0.034 gives floor(log10) = -2, so 3 decimals; an error of 12 gives 0. The clamp to 0..12
    // means an error of 150 still shows all three figures.
    return std::clamp(1 - static_cast<int>(std::floor(std::log10(error))), 0, 12);
}

// Converts an SI value into the fitted value's own unit through its quantity kind.
double InUnit(double si, const TFittedValue& value) { return ValueIn(QuantityFromSi(si, value.Kind), *value.Unit); }

std::string UnitSuffix(const TFittedValue& value)
{
    return value.Unit == &Units::PureNumber ? std::string() : " " + UnitDisplayText(*value.Unit);
}

// A held value shows its start with whichever 95 % bounds exist. A determined value shows value ±
// error and its 95 % range, all at the decimals that the error sets.
std::string ValueLine(const TFittedValue& value, char symbol)
{
    const std::string unit = UnitSuffix(value);
    if (!value.Identifiable) {
        // The bounds use three significant figures, fewer than the held start's six.
        auto bound = [&](double si) { return SignificantText(InUnit(si, value), 3, symbol) + unit; };
        std::string text = value.Key + ": not identifiable from these measurements; held at " +
                           SignificantText(InUnit(value.Start, value), 6, symbol) + unit;
        if (value.LowerBound && value.UpperBound)
            return text + " (95 %: between " + bound(*value.LowerBound) + " and " + bound(*value.UpperBound) + ")";
        if (value.LowerBound)
            return text + " (95 %: at least " + bound(*value.LowerBound) + ", no upper bound)";
        if (value.UpperBound)
            return text + " (95 %: at most " + bound(*value.UpperBound) + ", no lower bound)";
        return text + " (no bound either way)";
    }
    // The error is scaled by the unit's factor alone, not converted through InUnit as the value
    // and its bounds are.
    const double factor = value.Unit->Factor;
    const int decimals = DecimalsOf(value.StandardError / factor);
    return value.Key + " = " + DecimalText(InUnit(value.Value, value), decimals, symbol) + " \u00B1 " +
           DecimalText(value.StandardError / factor, decimals, symbol) + unit +
           " (95 %: " + DecimalText(InUnit(value.Low, value), decimals, symbol) + " to " +
           DecimalText(InUnit(value.High, value), decimals, symbol) + ")";
}

// The lower triangle of fit.Correlation, a row-major n by n matrix in fit.Fitted order. Keys are
// padded to the longest key, and each number is right-aligned in eight characters; a longer number
// gets no padding. With fewer than two fitted values there is no section.
std::vector<std::string> CorrelationLines(const TLineFit& fit, char symbol)
{
    std::vector<std::string> lines;
    const std::size_t n = fit.Fitted.size();
    if (n < 2)
        return lines;
    std::size_t width = 0;
    for (const std::size_t k : fit.Fitted)
        width = std::max(width, fit.Values[k].Key.size());
    lines.push_back("Correlations:");
    for (std::size_t a = 0; a < n; ++a) {
        std::string line = "  " + fit.Values[fit.Fitted[a]].Key;
        line.append(width - fit.Values[fit.Fitted[a]].Key.size(), ' ');
        for (std::size_t b = 0; b <= a; ++b) {
            std::string number = DecimalText(fit.Correlation[a * n + b], 3, symbol);
            line += std::string(8 - std::min<std::size_t>(8, number.size()), ' ') + number;
        }
        lines.push_back(line);
    }
    return lines;
}

// Puts an explicit plus on any text DecimalText does not start with a minus, so residuals line up
// by sign.
std::string SignedText(double value, char symbol)
{
    const std::string text = DecimalText(value, 2, symbol);
    return text.front() == '-' ? text : "+" + text;
}

// Temperatures are held in kelvin and shown in °C; the residual is in sigmas, as m.Residual()
// gives it.
std::vector<std::string> ResidualLines(const TLineFit& fit, char symbol)
{
    std::vector<std::string> lines{"Residuals (measured \u2212 fitted, in sigmas):"};
    for (const TFittedMeasurement& m : fit.Measurements) {
        const double measured = m.Measurement.Temperature - KelvinAtZeroCelsius;
        lines.push_back("  line " + std::to_string(m.Measurement.Line) + ": z = " + SignificantText(m.Z, 6, symbol) +
                        " m, " + MeasuredNameOf(m.Measurement) + " " + DecimalText(measured, 2, symbol) +
                        " \u00B0C, fitted " + DecimalText(m.Fitted - KelvinAtZeroCelsius, 2, symbol) +
                        " \u00B0C: " + SignedText(m.Residual(), symbol));
    }
    return lines;
}

// Three cases. An estimated sigma gives only the estimate. Zero degrees of freedom gives an
// untestable note. Otherwise χ²/dof is shown with p, plus a warning when the fit does not fit the
// measurements.
std::vector<std::string> ChiSquareLines(const TLineFit& fit, char symbol)
{
    std::vector<std::string> lines;
    if (fit.SigmaEstimated) {
        lines.push_back("The file gives no sigma: estimated from the residuals, s = " +
                        SignificantText(fit.EstimatedSigma, 3, symbol) + " K (s\u00B2 = \u03C7\u00B2/(m \u2212 p), " +
                        std::to_string(fit.Degrees) + " degrees of freedom)");
        return lines;
    }
    if (fit.Degrees == 0) {
        lines.push_back("\u03C7\u00B2 = " + SignificantText(fit.ChiSquare, 3, symbol) +
                        " with no degree of freedom left: the fit cannot be tested");
        return lines;
    }
    // Degrees is nonzero here, so the division is defined.
    const double perDegree = fit.ChiSquare / fit.Degrees;
    lines.push_back("\u03C7\u00B2/dof = " + DecimalText(perDegree, 2, symbol) + " (\u03C7\u00B2 = " +
                    SignificantText(fit.ChiSquare, 4, symbol) + ", " + std::to_string(fit.Degrees) +
                    " degrees of freedom, p = " + SignificantText(fit.Probability, 2, symbol) + ")");
    if (!fit.FitsTheMeasurements)
        lines.push_back(
            "Warning: the fitted line does not fit the measurements within their sigma (\u03C7\u00B2/dof = " +
            DecimalText(perDegree, 2, symbol) + "): a value held as the file gives it may be wrong");
    return lines;
}

} // namespace

// Order: header, each value, a convergence warning, correlations, χ² lines, residuals, the march
// summary, then an optional grid warning.
std::vector<std::string> LineFitLines(const TLineFit& fit, char symbol)
{
    std::vector<std::string> lines;
    lines.push_back("Fitted to " + std::to_string(fit.Measurements.size()) + " measurements:");
    for (const TFittedValue& value : fit.Values)
        lines.push_back(ValueLine(value, symbol));
    if (!fit.Converged)
        lines.push_back("Warning: the fit stopped before it converged");
    for (std::string& line : CorrelationLines(fit, symbol))
        lines.push_back(std::move(line));
    for (std::string& line : ChiSquareLines(fit, symbol))
        lines.push_back(std::move(line));
    for (std::string& line : ResidualLines(fit, symbol))
        lines.push_back(std::move(line));
    lines.push_back(
        "Marches: " + std::to_string(fit.Marches) + " (the fit's grid: " + std::to_string(fit.Layers) + " layers, " +
        std::to_string(fit.Steps) + " steps, chosen at " + SignificantText(fit.GridTolerance, 3, symbol) +
        " K; at the line's tolerance, " + SignificantText(fit.Line.Solver.Tolerance, 3, symbol) +
        " K, the fitted temperatures differ by at most " + SignificantText(fit.ConfirmedDifference, 2, symbol) + " K)");
    // The grid's error should lie well below the noise; where the answer at
    // the line's tolerance moves the temperatures by a good part of a
    // sigma, the fit's grid was too coarse for it.
    double smallest = 0.0;
    // Zero marks that no sigma has been seen yet, so the first measurement seeds the minimum. With
    // no measurements it stays 0, and any positive difference warns.
    for (const TFittedMeasurement& m : fit.Measurements)
        smallest = smallest == 0.0 ? m.Sigma : std::min(smallest, m.Sigma);
    if (fit.ConfirmedDifference > ConfirmedShare * smallest)
        lines.push_back("Warning: at the line's tolerance the fitted temperatures move by " +
                        SignificantText(fit.ConfirmedDifference, 2, symbol) + " K, more than " +
                        SignificantText(ConfirmedShare, 2, symbol) + " of the smallest sigma: the fit's grid may " +
                        "be too coarse");
    return lines;
}

// Copies the fit's line with each determined value written one decimal finer than its shown value;
// held values keep what the line had.
TLine LineToWrite(const TLineFit& fit)
{
    TLine line = fit.Line;
    for (const TFittedValue& value : fit.Values) {
        if (!value.Identifiable)
            continue;
        TQuantity* quantity = FindQuantity(line, value.Key);
        // Assumes every determined key is found on the line. An error of 0.034 gives 3 decimals,
        // so the scale is 10^4 and 1.234567 is written as 1.2346.
        const double scale = std::pow(10.0, DecimalsOf(value.StandardError / value.Unit->Factor) + 1);
        *quantity = QuantityIn(std::round(InUnit(value.Value, value) * scale) / scale, *value.Unit);
    }
    return line;
}
