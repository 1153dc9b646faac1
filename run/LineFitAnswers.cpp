/*
 * Turns a finished line fit into answers that carry uncertainties. FittedCovariance joins the
 * fit's covariance of its determined values with the variances of the other uncertain inputs into
 * one matrix. It refuses any input that names a fitted quantity, so that quantity is not counted
 * twice. AnswerFittedLine then answers or solves the fitted line and, when the matrix has any key,
 * hands the line to PropagateLineUncertainty. FitAnswersLines turns the resulting TFitAnswers into
 * text, listing the values the fit held among the inputs.
 */
#include "run/LineFitAnswers.h"

#include <algorithm>

#include "platform/NumberText.h"

namespace {

// Two key texts match only when both resolve on this line and agree on key and zone, so a text
// that names nothing on the line matches nothing, not even itself.
bool SameKey(const TLine& line, const std::string& a, const std::string& b)
{
    const std::optional<TKeyInLine> first = FindLineKey(line, a);
    const std::optional<TKeyInLine> second = FindLineKey(line, b);
    return first && second && first->Key == second->Key && first->Zone == second->Zone;
}

// True when any fit key names the same quantity as key, however differently the two texts are
// written.
bool Fitted(const TLine& line, const std::vector<std::string>& fitKeys, const std::string& key)
{
    return std::any_of(fitKeys.begin(), fitKeys.end(),
                       [&](const std::string& fitted) { return SameKey(line, fitted, key); });
}

// A pure number gets no suffix; any other unit follows the value after one space.
std::string UnitSuffix(const TFittedValue& value)
{
    return value.Unit == &Units::PureNumber ? std::string() : " " + UnitDisplayText(*value.Unit);
}

// The held value is its fit start, shown in its own unit to six significant figures.
std::string HeldText(const TFittedValue& value, char symbol)
{
    return "  " + value.Key + ": not identifiable from these measurements, held at " +
           SignificantText(ValueIn(QuantityFromSi(value.Start, value.Kind), *value.Unit), 6, symbol) +
           UnitSuffix(value) + ": it carries no uncertainty into the answers";
}

} // namespace

// Stops at the first clash, in inputs order and then fitKeys order, so only one reason is ever
// reported.
std::optional<std::string> FittedAndUncertain(const TLine& line, const std::vector<std::string>& fitKeys,
                                              const std::vector<TUncertainInput>& inputs)
{
    for (const TUncertainInput& input : inputs)
        for (const std::string& fitted : fitKeys)
            if (SameKey(line, fitted, input.Key))
                return "\"" + input.Key + "\" is fitted (--fit " + fitted +
                       "): its uncertainty is the fit's, from the measurements";
    return std::nullopt;
}

// others is taken by value and filtered with erase-remove, which keeps the surviving inputs in
// their order.
std::vector<TUncertainInput> NotFitted(const TLine& line, const std::vector<std::string>& fitKeys,
                                       std::vector<TUncertainInput> others)
{
    others.erase(std::remove_if(others.begin(), others.end(),
                                [&](const TUncertainInput& input) { return Fitted(line, fitKeys, input.Key); }),
                 others.end());
    return others;
}

// fitKeys come from every value in fit.Values, held ones included, so an input that names a held
// value also clashes.
std::optional<TLineCovariance> FittedCovariance(const TLineFit& fit, const std::vector<TUncertainInput>& others,
                                                std::string& error)
{
    std::vector<std::string> fitKeys;
    for (const TFittedValue& value : fit.Values)
        fitKeys.push_back(value.Key);
    if (const std::optional<std::string> clash = FittedAndUncertain(fit.Line, fitKeys, others)) {
        error = *clash;
        return std::nullopt;
    }
    // The matrix is n by n and row-major: first the fit's block in fit.Fitted order, then one
    // diagonal entry per other input. With two fitted values and one other input, n = 3, the
    // input's variance sits at index 8, and the cross entries 2, 5, 6 and 7 stay zero.
    const std::size_t fitted = fit.Fitted.size();
    const std::size_t n = fitted + others.size();
    TLineCovariance covariance;
    covariance.Values.assign(n * n, 0.0);
    for (std::size_t a = 0; a < fitted; ++a) {
        // The keys are read through fit.Fitted, so their order matches the rows of fit.Covariance.
        covariance.Keys.push_back(fit.Values[fit.Fitted[a]].Key);
        for (std::size_t b = 0; b < fitted; ++b)
            covariance.Values[a * n + b] = fit.Covariance.At(a, b);
    }
    for (std::size_t i = 0; i < others.size(); ++i) {
        covariance.Keys.push_back(others[i].Key);
        // The square of the standard uncertainty gives the variance, in SI units like the fit's
        // block.
        covariance.Values[(fitted + i) * n + fitted + i] = others[i].StandardSi * others[i].StandardSi;
    }
    return covariance;
}

TFitAnswers AnswerFittedLine(const TLineFit& fit, const TFitAnswersRequest& request, char symbol,
                             const std::atomic<bool>* cancel)
{
    TFitAnswers outcome;
    std::string error;
    // On a clash nothing is marched: the outcome carries only the failure.
    const std::optional<TLineCovariance> covariance = FittedCovariance(fit, request.Others, error);
    if (!covariance) {
        outcome.Failure = error;
        return outcome;
    }
    // The uncertainty request is filled before any march, so every later return carries it
    // complete.
    outcome.Uncertainty.Covariance = *covariance;
    outcome.Uncertainty.Target = request.Target;
    outcome.Uncertainty.Solve = request.Solve;
    // Without a solve, the plain answers with their table come first, and a failure or a cancel
    // there returns before any propagation.
    if (!request.Solve) {
        TLineQuery query;
        query.Target = request.Target;
        query.Table = true;
        outcome.Answers = AnswerLine(fit.Line, query, symbol, cancel);
        if (outcome.Answers.Failure) {
            outcome.Failure = outcome.Answers.Failure;
            return outcome;
        }
        if (outcome.Answers.Cancelled) {
            outcome.Cancelled = true;
            return outcome;
        }
    }
    // The propagation solves again where it is asked to: its solve serves the answer.
    if (!covariance->Keys.empty()) {
        // The propagation's failure, cancel flag and solve replace the outcome's, so no separate
        // SolveLineQuestion runs on this path.
        outcome.Linear = PropagateLineUncertainty(fit.Line, outcome.Uncertainty, symbol, cancel);
        outcome.Failure = outcome.Linear->Failure;
        outcome.Cancelled = outcome.Linear->Cancelled;
        outcome.Solve = outcome.Linear->Solve;
        return outcome;
    }
    // Reached only when the covariance has no key: nothing is uncertain, so a requested solve runs
    // directly and Linear stays empty.
    if (request.Solve) {
        outcome.Solve = SolveLineQuestion(fit.Line, *request.Solve, symbol, cancel);
        if (outcome.Solve->Fault)
            outcome.Failure = "The line's march failed: " + *outcome.Solve->Fault;
        // Here cancellation is read from the solve's outcome rather than from the flag.
        outcome.Cancelled = outcome.Solve->Solve.Outcome == TLineSolveOutcome::Cancelled;
    }
    return outcome;
}

std::vector<std::string> FitAnswersLines(const TLineFit& fit, const TFitAnswers& answers, char symbol)
{
    // Either the solve's text or the plain answers, in the order table, accuracy, zone ends,
    // balances, crossings; reheat texts are not included.
    std::vector<std::string> lines{"Answers of the fitted line:"};
    if (answers.Solve) {
        lines.push_back(answers.Solve->Text);
    } else {
        const TLineReply& reply = answers.Answers;
        lines.insert(lines.end(), reply.Table.begin(), reply.Table.end());
        lines.push_back(reply.Accuracy);
        lines.insert(lines.end(), reply.ZoneEnds.begin(), reply.ZoneEnds.end());
        lines.insert(lines.end(), reply.Balances.begin(), reply.Balances.end());
        lines.insert(lines.end(), reply.CrossingTexts.begin(), reply.CrossingTexts.end());
    }
    // Held values are listed on both paths, after the inputs when a propagation exists.
    std::vector<std::string> held;
    for (const TFittedValue& value : fit.Values)
        if (!value.Identifiable)
            held.push_back(HeldText(value, symbol));
    // With no propagation, a note that nothing is uncertain stands in for the input and answer
    // uncertainty lines.
    if (!answers.Linear) {
        lines.push_back("the answers carry no uncertainty: the fit determined no value and no other input has one");
        lines.insert(lines.end(), held.begin(), held.end());
        return lines;
    }
    // Inputs with their uncertainties first, then the held values, then each answer's uncertainty.
    for (std::string& text : UncertainInputLines(fit.Line, answers.Uncertainty.Covariance, symbol))
        lines.push_back(std::move(text));
    lines.insert(lines.end(), held.begin(), held.end());
    for (std::string& text : UncertainAnswerLines(fit.Line, answers.Uncertainty, *answers.Linear, symbol))
        lines.push_back(std::move(text));
    return lines;
}
