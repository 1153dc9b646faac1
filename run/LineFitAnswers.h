#pragma once
// A fitted line's answers with their uncertainties: the fit's covariance of
// the values it determined, their correlations kept (on a steel rod its
// emissivity and its coefficient move together at about -0.99, and without
// the correlation an answer's uncertainty is several times too large),
// beside the standard uncertainties of other inputs, independent of the
// fit's. A value the measurements did not determine carries no covariance
// and the answers say so. For the tool and the window alike.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "report/UncertaintyEntry.h"
#include "run/LineFit.h"
#include "run/LineQuestion.h"
#include "run/LineUncertainty.h"

// Why an input given an uncertainty is one the fit finds (its uncertainty
// is then the fit's), or nothing when none is. fitKeys as given to FitLine.
std::optional<std::string> FittedAndUncertain(const TLine& line, const std::vector<std::string>& fitKeys,
                                              const std::vector<TUncertainInput>& inputs);

// The inputs of others whose keys the fit does not find: a line file's
// [uncertainty] entry of a fitted value gives way to the fit.
std::vector<TUncertainInput> NotFitted(const TLine& line, const std::vector<std::string>& fitKeys,
                                       std::vector<TUncertainInput> others);

// The covariance of the fit's identifiable values under their keys as
// given, then each of others' variance, none between the two; nothing,
// with why, where FittedAndUncertain objects.
std::optional<TLineCovariance> FittedCovariance(const TLineFit& fit, const std::vector<TUncertainInput>& others,
                                                std::string& error);

struct TFitAnswersRequest {
    std::optional<double> Target; // °C
    std::optional<TLineSolveRequest> Solve;
    std::vector<TUncertainInput> Others; // inputs the fit does not find
};

struct TFitAnswers {
    std::optional<std::string> Failure; // a march raised, an input cannot be stepped: why
    bool Cancelled = false;
    TLineReply Answers;                     // the fitted line's, without a solve
    std::optional<TLineSolveReply> Solve;   // with one
    TLineUncertaintyRequest Uncertainty;    // on the fitted line
    std::optional<TLineUncertainty> Linear; // none where no input is uncertain
};

// The answers of fit.Line and their uncertainties by linear propagation.
TFitAnswers AnswerFittedLine(const TLineFit& fit, const TFitAnswersRequest& request, char decimalSymbol,
                             const std::atomic<bool>* cancel = nullptr);

// What follows the fit's texts (LineFitLines): the fitted line's answers as
// the line gives them, then the inputs with their uncertainties, a value
// not identifiable among them, and each answer's standard uncertainty.
std::vector<std::string> FitAnswersLines(const TLineFit& fit, const TFitAnswers& answers, char decimalSymbol);
