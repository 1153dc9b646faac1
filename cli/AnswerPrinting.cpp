/*
 * Lays out the tool's answers on standard output through Print. PrintFastestSpeed runs the march's
 * speed search and then the exact solution's own fastest speed, and prints both. After a run,
 * AnswersOfRun computes everything the request asks of the run's table into a TRunAnswers, and
 * PrintRunAnswers then prints it, the exact table before the target crossings. Both must be given
 * the same conditions and table, because the printing reads the table's rows beside the computed
 * rows.
 */
#include "cli/AnswerPrinting.h"

#include <algorithm>
#include <string>

#include "calc/SpeedSearch.h"
#include "cli/ExitCodes.h"
#include "cli/Printing.h"
#include "run/AnswerText.h"

namespace {

std::string Described(TargetQuantity quantity) { return std::string("the ") + TargetQuantityName(quantity); }

void PrintTargets(const TTargetAnswers& answers, const TInputConditions& c, char symbol)
{
    // Equal initial and outer temperatures fall to the cooling wording.
    const bool heating = c.InitialTemperature < c.OuterTemperature;
    Print("Target " + Figure(answers.Target, symbol) + " C, " + (heating ? "heating" : "cooling") + " from " +
          Figure(c.InitialTemperature, symbol) + " C in surroundings of " + Figure(c.OuterTemperature, symbol) +
          " C at " + Figure(c.Speed, symbol) + " m/min:");
    // Goes by index because TargetAnswerText picks the quantity's answer by its position in
    // TargetQuantities.
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q) {
        std::string line = "  " + std::string(TargetQuantityName(TargetQuantities[q])) + ":";
        // Pads the label to twelve columns so the answers line up; resize would cut a label longer
        // than that.
        line.resize(12, ' ');
        Print(line + TargetAnswerText(answers, q, c.Length, symbol));
    }
}

void PrintExact(const TExactComparison& comparison, double biot, const TInputConditions& c, const TResultTable& table,
                char symbol)
{
    // The z column is at least six wide and grows to the widest z text; the table's rows run from
    // 1 to RowCount.
    const int zDecimals = DecimalsForStep(c.Increment);
    std::size_t zWidth = 6;
    for (std::int32_t i = 1; i <= table.RowCount; ++i)
        zWidth = std::max(zWidth, DecimalText(table.Z[i], zDecimals, symbol).size());
    constexpr std::size_t width = 9;
    Print("Exact solution beside the march (Bi = h R / k = " + Figure(biot, symbol) + "):");
    Print(Padded("z, cm", zWidth) + Padded("axis", width) + Padded("exact", width) + Padded("surface", width) +
          Padded("exact", width) + Padded("mean", width) + Padded("exact", width) + Padded("terms", 7));
    for (std::int32_t i = 1; i <= table.RowCount; ++i) {
        // The comparison's rows start at 0, so table row i is Rows[i - 1].
        const TExactValues& values = comparison.Rows[static_cast<std::size_t>(i - 1)];
        auto exactText = [&](double value) {
            // Rows where the series did not converge show "-" in every exact column instead of a
            // number.
            return Padded(values.Converged ? Temperature(value, symbol) : std::string("-"), width);
        };
        Print(Padded(DecimalText(table.Z[i], zDecimals, symbol), zWidth) +
              Padded(Temperature(table.T[i][1], symbol), width) + exactText(values.Axis) +
              Padded(Temperature(table.T[i][c.Layers + 1], symbol), width) + exactText(values.Surface) +
              Padded(Temperature(table.TAV[i], symbol), width) + exactText(values.Mean) +
              Padded(std::to_string(values.Terms), 7));
    }
    Print("Largest deviation of the march from the exact solution (march minus exact):");
    const struct {
        const char* name;
        const TLargestDeviation& deviation;
    } deviations[] = {{"axis   ", comparison.Axis}, {"surface", comparison.Surface}, {"mean   ", comparison.Mean}};
    for (const auto& [name, deviation] : deviations) {
        // A Row of 0 marks a deviation with no row found, since table rows start at 1.
        if (deviation.Row == 0) {
            Print(std::string("  ") + name + "  -");
            continue;
        }
        Print(std::string("  ") + name + "  " + DeviationText(deviation, zDecimals, symbol));
    }
    // The term counts are reported from the second row, Z[2] and Rows[1], to the last, so at least
    // two rows are needed.
    if (table.RowCount >= 2) {
        const TExactValues& first = comparison.Rows[1];
        const TExactValues& last = comparison.Rows.back();
        Print("The series took " + std::to_string(first.Terms) + (first.Terms == 1 ? " term" : " terms") +
              " at z = " + DecimalText(table.Z[2], zDecimals, symbol) + " cm and " + std::to_string(last.Terms) +
              " at z = " + DecimalText(table.Z[table.RowCount], zDecimals, symbol) +
              " cm: terms are added until the next cannot change a double.");
        Print("Term n falls off as exp(-lambda_n^2 a z / R^2) with lambda_n close to n pi, so near z = 0 it takes "
              "more.");
    }
    if (!comparison.Complete)
        Print("Rows marked - lie so close to z = 0 that the series did not settle within " +
              std::to_string(ExactSeriesMaxTerms) + " terms.");
}

} // namespace

// Dereferences answers.Target, so the request must carry a target. The exit code is Success for
// all three search outcomes.
int PrintFastestSpeed(const TAnswerRequest& answers, const TInputConditions& c, char symbol)
{
    const double target = *answers.Target;
    const std::string goal = Described(answers.Quantity) + " reaches " + Figure(target, symbol) + " C within " +
                             Figure(c.Length, symbol) + " cm";
    const TSpeedSearch search = FindFastestSpeed(c, answers.Quantity, target);
    switch (search.Outcome) {
    case SpeedSearchOutcome::Found:
        // The speed is rounded down so that the figure shown is never faster than the one found to
        // reach the target.
        Print("Fastest line speed at which " + goal + ": " + Figure(SpeedRoundedDown(search.Speed), symbol) + " m/min");
        Print("  march: " + std::to_string(search.Runs) + " runs, bisected to 0.1 %; at " +
              ShortestText(search.Speed, symbol) + " m/min it reaches the target at " +
              CrossingText(search.CrossingAtSpeed, symbol) + ", at " + ShortestText(search.FasterSpeed, symbol) +
              " m/min not within the length");
        break;
    case SpeedSearchOutcome::ReachedAtEverySpeed:
        Print("At every speed tried " + goal + ": up to " + Figure(search.Speed, symbol) + " m/min (" +
              std::to_string(search.Runs) + " runs)");
        break;
    case SpeedSearchOutcome::NeverReached:
        Print("At no speed tried " + goal + ": down to " + Figure(search.FasterSpeed, symbol) + " m/min (" +
              std::to_string(search.Runs) + " runs)");
        break;
    }
    TExactSolution exact(c);
    bool converged = true;
    // converged is cleared by the exact solution when its series fails to settle, which separates
    // the two cases without a speed below.
    const std::optional<double> exactSpeed = exact.FastestSpeed(answers.Quantity, target, &converged);
    if (exactSpeed)
        Print("  exact solution: " + Figure(*exactSpeed, symbol) + " m/min");
    else if (!converged)
        Print("  exact solution: not available (the series does not settle so close to z = 0)");
    else if (target == c.InitialTemperature)
        Print("  exact solution: every speed (the bar starts at the target)");
    else
        Print("  exact solution: no finite speed (the target is only approached, never reached)");
    return Success;
}

// Returns an empty TRunAnswers when neither --target nor --exact was given. Otherwise Biot is
// filled either way, and the target answers get the exact solution only with --exact, so exact
// crossings are computed only then.
TRunAnswers AnswersOfRun(const TAnswerRequest& answers, const TInputConditions& c, const TResultTable& table)
{
    TRunAnswers computed;
    if (!answers.AfterTheRun())
        return computed;
    TExactSolution exact(c);
    computed.Biot = exact.Biot();
    if (answers.Exact) {
        computed.Exact = CompareWithExact(table, c, exact);
        // The exact path pairs the table's z column with the comparison's rows.
        computed.ExactPath = ExactPathOf(PathColumnsOf(table, c.Layers).Z, computed.Exact->Rows);
    }
    if (answers.Target)
        computed.Targets =
            TargetAnswersOf(PathColumnsOf(table, c.Layers), c, *answers.Target, answers.Exact ? &exact : nullptr);
    return computed;
}

void PrintRunAnswers(const TRunAnswers& computed, const TInputConditions& c, const TResultTable& table, char symbol)
{
    if (computed.Exact)
        PrintExact(*computed.Exact, computed.Biot, c, table, symbol);
    if (computed.Targets)
        PrintTargets(*computed.Targets, c, symbol);
}
