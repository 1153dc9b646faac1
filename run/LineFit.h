#pragma once
// Calibrating a line: the inputs named by their dotted keys fitted to
// measured temperatures by weighted least squares (Levenberg-Marquardt), a
// positive quantity in its logarithm and an emissivity in its logit, with
// their standard errors, their correlations and how well the line then
// fits. The sensitivities are central differences on one grid, chosen once
// by the error control at a tolerance well below the measurements' sigma
// and held fixed during the fit, the measurements' places among its points;
// a last answer at the line's own tolerance confirms it. A value the
// measurements do not determine (by the Jacobian's singular values) is held
// as the file gives it and reported as not identifiable, with the bounds a
// scan of it gives.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "line/Line.h"
#include "report/MeasurementFile.h"
#include "run/LineCovariance.h"

struct TFittedValue {
    std::string Key; // as given
    TQuantityKind Kind = TQuantityKind::Length;
    const TUnit* Unit = nullptr; // the unit the file writes it in
    bool Identifiable = true;
    double Start = 0.0; // SI: the file's value, where the fit began
    double Value = 0.0; // SI: fitted, or held at Start where not identifiable
    double StandardError = 0.0;
    double Low = 0.0; // the 95 % interval, SI
    double High = 0.0;
    // Not identifiable: where the measurements' χ² rises by the 95 % quantile
    // on a scan of the value, the others held at their fit.
    std::optional<double> LowerBound;
    std::optional<double> UpperBound;
};

struct TFittedMeasurement {
    TMeasurement Measurement;
    double Z = 0.0;      // m
    double Fitted = 0.0; // K, the fitted line's
    double Sigma = 0.0;  // K, given or estimated
    double Residual() const { return (Measurement.Temperature - Fitted) / Sigma; }
};

struct TLineFit {
    std::vector<TFittedValue> Values; // in the order of the keys
    // Of the identifiable values, in their order: the correlations and the
    // covariance of their SI values.
    std::vector<std::size_t> Fitted; // the indexes among Values
    std::vector<double> Correlation; // row-major, Fitted.size() squared
    TLineCovariance Covariance;
    double ChiSquare = 0.0; // with the given sigma, or the estimated one
    int Degrees = 0;        // measurements less identifiable values
    bool SigmaEstimated = false;
    double EstimatedSigma = 0.0; // K, s² = χ² / (m − p) with unit weights
    double Probability = 1.0;    // of a χ² at least this large were the line right
    bool FitsTheMeasurements = true;
    bool Converged = true;
    std::vector<TFittedMeasurement> Measurements;
    int Marches = 0;
    int Layers = 0;                   // of the fixed grid
    long long Steps = 0;              // of the fixed grid
    double GridTolerance = 0.0;       // K, the tolerance the grid was chosen at
    double ConfirmedDifference = 0.0; // K: the largest difference at the measurements from the line's tolerance
    TLine Line;                       // with the fitted values
};

struct TLineFitReply {
    std::optional<TLineFit> Fit;
    std::string Refusal;    // why the fit was not made
    int RefusalLine = 0;    // the measurement file's line it concerns, or 0
    bool Cancelled = false; // the cancel flag was set: no fit, no refusal
};

// The line (which must have passed CheckLine) fitted to the measurements
// over the keys. Throws where a march fails. Setting cancel stops the
// march under way; progress(marches) after each march, from the calling
// thread (how many a fit takes is not known before it ends).
TLineFitReply FitLine(const TLine& line, const TMeasurements& measurements, const std::vector<std::string>& keys,
                      const std::atomic<bool>* cancel = nullptr, const std::function<void(int)>& progress = {});

// The first measurement whose "of" names no temperature of the line, as
// the measurement file's refusals read ("of: ...", its line); nothing when
// the line has every one. A file read apart from its line (the window
// keeps its measurements across lines) is checked against the line here.
std::optional<TMeasurementProblem> UnknownMeasuredTemperature(const TLine& line, const TMeasurements& measurements);

// The fit as the tool prints it: each value, the correlations, χ²/dof, the
// residuals, the marches. Numbers with the decimal symbol given.
std::vector<std::string> LineFitLines(const TLineFit& fit, char decimalSymbol);

// The fitted line as a file writes it: each fitted value in its unit, to
// one decimal more than LineFitLines shows it.
TLine LineToWrite(const TLineFit& fit);
