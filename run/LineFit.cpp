/*
 * Fits chosen numbers of a line to measured temperatures by weighted least squares, using Eigen's
 * Levenberg-Marquardt solver. FitLine hands work to Fit, which first checks keys and measurements
 * in Prepare and merges the measurement places into the march's points. It then has the error
 * control pick one accurate grid at a tolerance tied to the smallest sigma, and afterwards marches
 * only on that fixed grid while the solver moves each parameter's free value (logarithm, logit or
 * scaled). Parameters the measurements do not determine are held at the file's value and given χ²
 * scan bounds, while the rest get errors, intervals, correlations and an SI covariance from the
 * Jacobian. A cancelled march throws TFitCancelled, which FitLine catches.
 */
#include "run/LineFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <Eigen/Dense>
#include <unsupported/Eigen/LevenbergMarquardt>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "line/ErrorControl.h"
#include "line/LineKeys.h"
#include "line/LineMarch.h"
#include "line/LineMarchDriver.h"
#include "line/NamedTemperatures.h"
#include "platform/NumberText.h"
#include "run/LineAnswerText.h"

namespace {

// The grid's tolerance, of the smallest sigma: the grid's error then adds
// at most a hundredth of the measurements' variance.
constexpr double GridShare = 0.1;
// A direction of the free values along which the measurements leave an
// e-fold (a standard error of one in the logarithm or the logit) or more
// is not determined by them.
constexpr double LeastSingularValue = 1.0;
// A singular value below this fraction of the largest counts as zero, whatever the residuals'
// sigma.
constexpr double NumericallyZero = 1e-9;
// The central differences' step in the free value.
constexpr double DifferenceStep = 1e-3;
// The scan of a value not determined: steps of a factor of two, at most
// this many each way.
constexpr double ScanStep = 0.6931471805599453;
// Step k of the scan lies k·ScanStep from the solution. On a logarithm scale the tenth step is
// therefore a factor of 1024 away.
constexpr int ScanSteps = 10;
constexpr double ChiSquare95 = 3.841458820694124; // one degree of freedom
// The two-sided 95 % quantile of the normal distribution, used when the file gives each sigma.
constexpr double Normal975 = 1.959963984540054;
// Levenberg-Marquardt's evaluations of the residuals, each with the
// Jacobian's two marches a value at each new point.
constexpr int MaxEvaluations = 40;
// Below this probability of the χ² the line does not fit its measurements.
constexpr double FitProbability = 0.01;

// How a parameter's SI value maps to the unbounded free value that the solver moves.
enum class TScale { Logarithm, Logit, Linear };

// Thrown out of a march the cancel flag stopped, through the solver, to FitLine.
struct TFitCancelled {};

// Key names the line's quantity and its zone.
struct TParameter {
    TKeyInLine Key;
    TScale Scale = TScale::Linear;
    double Size = 1.0; // a linear value's free value is SI / Size
};

// A value in (0, 1) goes to its logit, a positive value to its logarithm, and any other value is
// divided by Size. For example, a fraction of 0.8 becomes log 4, about 1.386.
double ToFree(double si, const TParameter& p)
{
    switch (p.Scale) {
    case TScale::Logarithm:
        return std::log(si);
    case TScale::Logit:
        return std::log(si / (1.0 - si));
    case TScale::Linear:
        break;
    }
    return si / p.Size;
}

// The inverse of ToFree. The logit maps any real back into (0, 1) and the exponential maps it to a
// positive number, so no step of the solver can leave a value's range.
double FromFree(double u, const TParameter& p)
{
    switch (p.Scale) {
    case TScale::Logarithm:
        return std::exp(u);
    case TScale::Logit:
        return 1.0 / (1.0 + std::exp(-u));
    case TScale::Linear:
        break;
    }
    return u * p.Size;
}

// d SI / d free value.
double Slope(double u, const TParameter& p)
{
    // Derivative of FromFree, used to carry errors from free values to SI. For example, on a
    // logarithm scale at SI 2 the slope is 2, so a free-value error of 0.05 becomes 0.1 in SI.
    const double si = FromFree(u, p);
    switch (p.Scale) {
    case TScale::Logarithm:
        return si;
    case TScale::Logit:
        return si * (1.0 - si);
    case TScale::Linear:
        break;
    }
    return p.Size;
}

// Keeps Si and Number consistent. A quantity with no unit first gets its kind's number unit, so
// that Number can be written in a unit.
void SetValue(TLine& line, const TParameter& p, double si)
{
    TQuantity* quantity = QuantityOf(*p.Key.Key, line, p.Key.Zone);
    if (!quantity->Unit)
        quantity->Unit = &NumberUnit(p.Key.Key->Kind);
    quantity->Si = si;
    quantity->Number = ValueIn(QuantityFromSi(si, p.Key.Key->Kind), *quantity->Unit);
}

// The march's points with the measurements' places among them.
struct TFitPoints {
    TMarchPoints March;
    std::vector<std::size_t> At; // each measurement's point
};

// Returns the first zone whose cumulative end is at or beyond z, so a place on a boundary belongs
// to the earlier zone. For example, with lengths 1 and 2, z = 1 gives zone 0 and z = 1.5 gives
// zone 1; a z past the end gives the last zone.
int ZoneAt(const TLine& line, double z)
{
    double end = 0.0;
    for (std::size_t k = 0; k < line.Zones.size(); ++k) {
        end += line.Zones[k].Length.Si;
        if (z <= end)
            return static_cast<int>(k);
    }
    return static_cast<int>(line.Zones.size()) - 1;
}

// Every measurement place is added as a row point, in the zone ZoneAt gives it, and the entries
// are sorted by z. The stable sort keeps the march's own point ahead of an added point at the same
// z.
TFitPoints FitPoints(const TLine& line, const std::vector<double>& places)
{
    const TMarchPoints march = MarchPoints(line);
    struct TEntry {
        TReportPoint Point;
        bool Row = false;
    };
    std::vector<TEntry> entries;
    for (std::size_t k = 0; k < march.Points.size(); ++k)
        entries.push_back({march.Points[k], std::find(march.Rows.begin(), march.Rows.end(), k) != march.Rows.end()});
    for (const double z : places)
        entries.push_back({{z, ZoneAt(line, z)}, true});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry& a, const TEntry& b) { return a.Point.Z < b.Point.Z; });
    TFitPoints points;
    for (const TEntry& entry : entries) {
        // Entries at equal z merge into one point, which becomes a row if any of them was a row.
        // The check below keeps the same row index from being pushed twice.
        if (!points.March.Points.empty() && points.March.Points.back().Z == entry.Point.Z) {
            if (entry.Row && (points.March.Rows.empty() || points.March.Rows.back() != points.March.Points.size() - 1))
                points.March.Rows.push_back(points.March.Points.size() - 1);
            continue;
        }
        points.March.Points.push_back(entry.Point);
        if (entry.Row)
            points.March.Rows.push_back(points.March.Points.size() - 1);
    }
    // Each place is found again by exact equality. This always succeeds, because the place was
    // inserted unchanged or matched an equal point that was kept.
    for (const double z : places) {
        const auto found = std::find_if(points.March.Points.begin(), points.March.Points.end(),
                                        [z](const TReportPoint& p) { return p.Z == z; });
        points.At.push_back(static_cast<std::size_t>(found - points.March.Points.begin()));
    }
    return points;
}

// The named temperature the measurement's "of" gives; Prepare refused the
// names the line does not have.
double RowTemperature(const TLine& line, const TLineResult& result, const TLineRow& row,
                      const TMeasurement& measurement)
{
    // If the line has no temperature by the measured name, the row's mean is used.
    const std::optional<TNamedTemperature> named = FindNamedTemperature(line, MeasuredNameOf(measurement));
    return named ? NamedValue(result, row, *named) : row.Mean;
}

// The line's temperatures at the measurements on the fixed grid, as a
// function of every parameter's free value, counting its marches.
class TFitModel {
public:
    // Holds references only, so the line, points, parameters, measurements and progress callback
    // must outlive the model.
    TFitModel(const TLine& line, const TFitPoints& points, const std::vector<TParameter>& parameters,
              const std::vector<TFittedMeasurement>& measurements, const std::atomic<bool>* cancel,
              const std::function<void(int)>& progress)
        : line_(line)
        , points_(points)
        , parameters_(parameters)
        , measurements_(measurements)
        , cancel_(cancel)
        , progress_(progress)
    {}

    void SetGrid(const TAccurateGrid& grid) { grid_ = grid; }
    const TAccurateGrid& Grid() const { return grid_; }

    // K, at each measurement.
    std::vector<double> Temperatures(const std::vector<double>& free)
    {
        // Every evaluation copies the line, sets every parameter from its free value, and marches
        // on the fixed points and grid. A march that reports Cancelled is turned into
        // TFitCancelled.
        const TLine line = LineAt(free);
        const TLineResult result = MarchOnGrid(line, points_.March.Points, grid_, {}, cancel_);
        if (result.Outcome == TLineOutcome::Cancelled)
            throw TFitCancelled{};
        AddMarches(1);
        std::vector<double> temperatures;
        // The march gives °C; adding KelvinAtZeroCelsius puts it on the kelvin scale of the
        // measured temperatures and of Fitted.
        for (std::size_t i = 0; i < measurements_.size(); ++i)
            temperatures.push_back(
                RowTemperature(line, result, result.Rows[points_.At[i]], measurements_[i].Measurement) +
                KelvinAtZeroCelsius);
        return temperatures;
    }

    // (fitted − measured) / sigma.
    std::vector<double> Residuals(const std::vector<double>& free, const std::vector<double>& sigma)
    {
        // Returns the previous residuals without marching when the free values repeat exactly.
        // This happens when the solver and the undetermined check ask again at the same point.
        if (free == lastFree_)
            return lastResiduals_;
        const std::vector<double> t = Temperatures(free);
        std::vector<double> r;
        for (std::size_t i = 0; i < t.size(); ++i)
            r.push_back((t[i] - measurements_[i].Measurement.Temperature) / sigma[i]);
        lastFree_ = free;
        lastResiduals_ = r;
        return r;
    }

    // d residual / d free value of the parameters free, central differences.
    Eigen::MatrixXd Jacobian(const std::vector<double>& free, const std::vector<std::size_t>& which,
                             const std::vector<double>& sigma)
    {
        // Cached by both the free values and the set of fitted parameters, since the same point
        // with fewer parameters needs different columns.
        if (free == jacobianFree_ && which == jacobianWhich_)
            return jacobian_;
        // Each fitted parameter costs two marches. Its column is (T(u+h) − T(u−h)) / 2h / sigma
        // with h = 1e-3 in the free value, which on a logarithm scale is about a 0.1 % change of
        // the SI value.
        Eigen::MatrixXd j(static_cast<Eigen::Index>(sigma.size()), static_cast<Eigen::Index>(which.size()));
        for (std::size_t c = 0; c < which.size(); ++c) {
            std::vector<double> up = free;
            std::vector<double> down = free;
            up[which[c]] += DifferenceStep;
            down[which[c]] -= DifferenceStep;
            const std::vector<double> tu = Temperatures(up);
            const std::vector<double> td = Temperatures(down);
            for (std::size_t i = 0; i < sigma.size(); ++i)
                j(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(c)) =
                    (tu[i] - td[i]) / (2.0 * DifferenceStep) / sigma[i];
        }
        jacobianFree_ = free;
        jacobianWhich_ = which;
        jacobian_ = j;
        return j;
    }

    TLine LineAt(const std::vector<double>& free) const
    {
        TLine line = line_;
        for (std::size_t k = 0; k < parameters_.size(); ++k)
            SetValue(line, parameters_[k], FromFree(free[k], parameters_[k]));
        return line;
    }

    int Marches() const { return marches_; }
    // Reports the running total to the progress callback after every addition.
    void AddMarches(int marches)
    {
        marches_ += marches;
        if (progress_)
            progress_(marches_);
    }
    const TFitPoints& Points() const { return points_; }

private:
    const TLine& line_;
    const TFitPoints& points_;
    const std::vector<TParameter>& parameters_;
    const std::vector<TFittedMeasurement>& measurements_;
    const std::atomic<bool>* cancel_;
    const std::function<void(int)>& progress_;
    TAccurateGrid grid_;
    int marches_ = 0;
    std::vector<double> lastFree_;
    std::vector<double> lastResiduals_;
    std::vector<double> jacobianFree_;
    std::vector<std::size_t> jacobianWhich_;
    Eigen::MatrixXd jacobian_;
};

// Eigen's functor, with one input per fitted parameter and one value per measurement. Free holds
// every parameter, and All writes x into the positions listed in Which while the held ones stay as
// they are.
struct TResidualFunctor : Eigen::DenseFunctor<double> {
    TResidualFunctor(TFitModel& model, std::vector<double> free, std::vector<std::size_t> which,
                     const std::vector<double>& sigma)
        : Eigen::DenseFunctor<double>(static_cast<int>(which.size()), static_cast<int>(sigma.size()))
        , Model(model)
        , Free(std::move(free))
        , Which(std::move(which))
        , Sigma(sigma)
    {}

    std::vector<double> All(const Eigen::VectorXd& x) const
    {
        std::vector<double> free = Free;
        for (std::size_t c = 0; c < Which.size(); ++c)
            free[Which[c]] = x(static_cast<Eigen::Index>(c));
        return free;
    }

    // Returning 0 tells Eigen the evaluation succeeded.
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const
    {
        const std::vector<double> r = Model.Residuals(All(x), Sigma);
        for (std::size_t i = 0; i < r.size(); ++i)
            f(static_cast<Eigen::Index>(i)) = r[i];
        return 0;
    }

    // Supplies the finite-difference Jacobian in place of Eigen's own differencing.
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& j) const
    {
        j = Model.Jacobian(All(x), Which, Sigma);
        return 0;
    }

    TFitModel& Model;
    std::vector<double> Free;
    std::vector<std::size_t> Which;
    const std::vector<double>& Sigma;
};

double SumOfSquares(const std::vector<double>& r)
{
    double sum = 0.0;
    for (const double x : r)
        sum += x * x;
    return sum;
}

// The parameters among which whose direction the measurements leave
// undetermined: by the weighted Jacobian's singular values, a parameter with
// a large share of such a direction. scale: the residuals' sigma in the
// Jacobian's units.
std::vector<std::size_t> Undetermined(const Eigen::MatrixXd& j, const std::vector<std::size_t>& which, double scale)
{
    std::vector<std::size_t> undetermined;
    if (which.empty())
        return undetermined;
    // JacobiSVD returns the singular values in descending order, so s(0) is the largest.
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(j, Eigen::ComputeFullV);
    const Eigen::VectorXd& s = svd.singularValues();
    const Eigen::MatrixXd& v = svd.matrixV();
    const double largest = s.size() ? s(0) : 0.0;
    for (Eigen::Index k = 0; k < v.cols(); ++k) {
        const double value = k < s.size() ? s(k) : 0.0;
        if ((scale == 0.0 || value / scale >= LeastSingularValue) && value > NumericallyZero * largest)
            continue;
        for (Eigen::Index c = 0; c < v.rows(); ++c)
            if (std::fabs(v(c, k)) > 0.5)
                undetermined.push_back(which[static_cast<std::size_t>(c)]);
    }
    // Sorted and unique, because FitDetermined looks up held parameters with binary_search.
    std::sort(undetermined.begin(), undetermined.end());
    undetermined.erase(std::unique(undetermined.begin(), undetermined.end()), undetermined.end());
    return undetermined;
}

// Line is 0 when the problem belongs to no measurement row.
struct TProblem {
    std::string Message;
    int Line = 0;
};

// Why key cannot be fitted, or the parameter it is.
std::optional<TParameter> ParameterOf(const TLine& line, const std::string& key, const TMeasurements& measurements,
                                      std::string& why)
{
    const std::optional<TKeyInLine> found = FindLineKey(line, key);
    if (!found) {
        why = "--fit " + key + ": the line has no such key";
        return std::nullopt;
    }
    const TLineKey& k = *found->Key;
    const TQuantity* quantity = QuantityOf(k, line, found->Zone);
    const bool number = k.Form == TKeyForm::Quantity || k.Form == TKeyForm::Property ||
                        k.Form == TKeyForm::Coefficient || k.Form == TKeyForm::LatentHeat;
    if (!number || !k.Quantity.Read) {
        why = "--fit " + key + ": not a number of the line";
        return std::nullopt;
    }
    if (k.PropertyTable.Read && k.PropertyTable.Read(line, found->Zone) &&
        !k.PropertyTable.Read(line, found->Zone)->Empty()) {
        why = "--fit " + key + ": the line gives it as a table against temperature; only a constant is fitted";
        return std::nullopt;
    }
    if (k.Form == TKeyForm::Coefficient && line.Zones[found->Zone].CoefficientModel != TCoefficientModel::Constant) {
        why = "--fit " + key + ": the zone's coefficient is a table or a correlation; only a constant is fitted";
        return std::nullopt;
    }
    // A zone length would move the zone ends, but the points of the fixed grid were laid out with
    // the file's lengths.
    if (k.Kind == TQuantityKind::Length && k.Table == TLineTable::Zone) {
        why = "--fit " + key + ": a zone's length moves the ends of the zones, on which the fit's grid is laid";
        return std::nullopt;
    }
    // Time places were turned into positions with the file's speed once in Prepare, so fitting the
    // speed would not move them.
    if (k.Kind == TQuantityKind::Speed && measurements.Place == TMeasurementPlace::Time) {
        why = "--fit " + key + ": the measurements are placed by their time, which the speed turns into a position";
        return std::nullopt;
    }
    TParameter p{*found, TScale::Linear, 1.0};
    const double start = quantity ? quantity->Si : 0.0;
    if (k.Range == TRange::Fraction) {
        p.Scale = TScale::Logit;
        if (!(start > 0.0 && start < 1.0)) {
            why = "--fit " + key + ": the fit starts from the file's value, which must lie between 0 and 1";
            return std::nullopt;
        }
    } else if (k.Range == TRange::Positive || k.Range == TRange::PositiveAndFinite || k.Range == TRange::NotNegative ||
               k.Range == TRange::NotBelowAbsoluteZero) {
        // A temperature in its logarithm too: SI is kelvin, and a step of
        // the fit never crosses absolute zero.
        p.Scale = TScale::Logarithm;
        if (!(start > 0.0)) {
            why = "--fit " + key + ": the fit starts from the file's value, which must be above 0";
            return std::nullopt;
        }
    } else {
        // Any other range is fitted linearly with Size = max(1, |start|), which keeps the free
        // value near ±1. For example, a start of −250 gives Size 250 and a free value of −1.
        p.Size = std::max(1.0, std::fabs(start));
    }
    return p;
}

} // namespace

namespace {

struct TFitState {
    std::vector<double> Free;       // every parameter's free value
    std::vector<std::size_t> Which; // the parameters fitted
    // With an estimated sigma every weight is 1, and Scale later carries the common sigma.
    std::vector<double> Sigma;      // each measurement's, 1 where estimated
    double Scale = 1.0;             // the residuals' sigma in units of Sigma
    bool Converged = true;
};

// Levenberg-Marquardt over the parameters in state.Which from state.Free.
void Minimise(TFitModel& model, TFitState& state)
{
    // With nothing fitted there is nothing to minimise, and Converged keeps its earlier value.
    if (state.Which.empty())
        return;
    // The functor copies Free, so the held values it uses are those at this call.
    TResidualFunctor functor(model, state.Free, state.Which, state.Sigma);
    Eigen::LevenbergMarquardt<TResidualFunctor> solver(functor);
    // A march with nonlinear properties iterates each step to a tolerance
    // of its own, so the sum of squares is smooth only to about that: the
    // fit stops at a relative change far below the standard errors instead
    // of chasing it.
    solver.setXtol(1e-5);
    solver.setFtol(1e-7);
    // Counts evaluations of the residuals, with each of the Jacobian's two marches per value added
    // on top.
    solver.setMaxfev(MaxEvaluations);
    Eigen::VectorXd x(static_cast<Eigen::Index>(state.Which.size()));
    for (std::size_t c = 0; c < state.Which.size(); ++c)
        x(static_cast<Eigen::Index>(c)) = state.Free[state.Which[c]];
    const Eigen::LevenbergMarquardtSpace::Status status = solver.minimize(x);
    // Only statuses that stop on a tolerance count as converged. Any other, such as running out of
    // MaxEvaluations, leaves Converged false.
    state.Converged = status == Eigen::LevenbergMarquardtSpace::RelativeReductionTooSmall ||
                      status == Eigen::LevenbergMarquardtSpace::RelativeErrorTooSmall ||
                      status == Eigen::LevenbergMarquardtSpace::RelativeErrorAndReductionTooSmall ||
                      status == Eigen::LevenbergMarquardtSpace::CosinusTooSmall ||
                      status == Eigen::LevenbergMarquardtSpace::FtolTooSmall ||
                      status == Eigen::LevenbergMarquardtSpace::XtolTooSmall ||
                      status == Eigen::LevenbergMarquardtSpace::GtolTooSmall;
    // Writes the solution back into the full vector, with the held values unchanged.
    state.Free = functor.All(x);
}

// The residuals' sigma where the file gives none: s² = χ² / (m − p).
double EstimatedScale(const std::vector<double>& residuals, std::size_t fitted)
{
    // Divides by m − p, or by 1 when no degrees of freedom remain. For example, χ² = 8 from three
    // residuals with one value fitted gives sqrt(8 / 2) = 2.
    const std::size_t degrees = residuals.size() > fitted ? residuals.size() - fitted : 1;
    return std::sqrt(SumOfSquares(residuals) / static_cast<double>(degrees));
}

// The fit, holding every parameter the measurements do not determine at
// the file's value, at the start and again at the solution.
void FitDetermined(TFitModel& model, TFitState& state, bool sigmaEstimated, const std::vector<double>& start)
{
    // Before the fit, residuals far from their sigma would make an
    // estimate of it too large: there only a direction the measurements do
    // not see at all is left out.
    auto undetermined = [&](bool fitted) {
        const std::vector<double> r = model.Residuals(state.Free, state.Sigma);
        double scale = state.Scale;
        if (sigmaEstimated)
            scale = fitted ? std::max(EstimatedScale(r, state.Which.size()), 1e-6) : 0.0;
        return Undetermined(model.Jacobian(state.Free, state.Which, state.Sigma), state.Which, scale);
    };
    auto hold = [&](const std::vector<std::size_t>& held) {
        std::vector<std::size_t> kept;
        // Held parameters go back to their starting free value and leave Which.
        for (const std::size_t k : state.Which)
            if (std::binary_search(held.begin(), held.end(), k))
                state.Free[k] = start[k];
            else
                kept.push_back(k);
        state.Which = kept;
    };
    // Each pass that holds something removes at least one entry from Which, so the loop ends at
    // the latest when Which is empty. At that point Undetermined returns nothing and Minimise
    // returns at once.
    for (;;) {
        if (const std::vector<std::size_t> held = undetermined(false); !held.empty()) {
            hold(held);
            continue;
        }
        const std::vector<double> before = state.Free;
        Minimise(model, state);
        const std::vector<std::size_t> held = undetermined(true);
        if (held.empty())
            return;
        // Parameters found undetermined after the fit restart from the values before it, so they
        // do not carry a drift from the weak direction into the next fit.
        state.Free = before;
        hold(held);
    }
}

// Where χ² rises by its 95 % quantile along the value alone, the others
// held: the bound on each side that has one.
void ScanBounds(TFitModel& model, const TFitState& state, const TParameter& p, std::size_t index, TFittedValue& value)
{
    // χ² at the solution, in units of the residuals' sigma; each scanned point is measured as its
    // rise above this.
    const double least = SumOfSquares(model.Residuals(state.Free, state.Sigma)) / (state.Scale * state.Scale);
    for (const double direction : {-1.0, 1.0}) {
        double previousU = state.Free[index];
        double previousRise = 0.0;
        for (int step = 1; step <= ScanSteps; ++step) {
            std::vector<double> free = state.Free;
            free[index] += direction * ScanStep * step;
            double rise = 0.0;
            // A march that throws a std::exception ends this side without a bound. TFitCancelled
            // does not derive from std::exception, so a cancel still passes through.
            try {
                rise = SumOfSquares(model.Residuals(free, state.Sigma)) / (state.Scale * state.Scale) - least;
            } catch (const std::exception&) {
                break;
            }
            if (rise >= ChiSquare95) {
                // Interpolates linearly between the previous and the current free value. For
                // example, a rise of 1.0 then 5.0 gives a share of (3.84 − 1) / 4, about 0.71, of
                // the way between them. The result is converted to SI.
                const double share = (ChiSquare95 - previousRise) / (rise - previousRise);
                const double bound = FromFree(previousU + share * (free[index] - previousU), p);
                (direction < 0.0 ? value.LowerBound : value.UpperBound) = bound;
                break;
            }
            previousU = free[index];
            // A negative rise, from a solution that is not quite the minimum, is clipped to zero
            // so the interpolation starts from the floor.
            previousRise = std::max(0.0, rise);
        }
    }
}

// The errors, intervals, correlations and covariance of the values fitted,
// from the weighted Jacobian at the solution.
void Uncertainties(TFitModel& model, const TFitState& state, const std::vector<TParameter>& parameters,
                   std::size_t degrees, TLineFit& fit)
{
    if (state.Which.empty())
        return;
    const Eigen::MatrixXd j = model.Jacobian(state.Free, state.Which, state.Sigma);
    // The pseudo-inverse of JᵀJ, times the squared scale, is the covariance of the free values. It
    // is defined even when JᵀJ is rank-deficient.
    const Eigen::MatrixXd covariance =
        (j.transpose() * j).completeOrthogonalDecomposition().pseudoInverse() * (state.Scale * state.Scale);
    // Student's t with the fit's degrees of freedom replaces the normal quantile when sigma was
    // estimated from the residuals.
    double quantile = Normal975;
    if (fit.SigmaEstimated && degrees > 0)
        quantile = boost::math::quantile(boost::math::students_t(static_cast<double>(degrees)), 0.975);
    const std::size_t n = state.Which.size();
    fit.Fitted = state.Which;
    fit.Correlation.assign(n * n, 0.0);
    fit.Covariance.Values.assign(n * n, 0.0);
    for (std::size_t a = 0; a < n; ++a) {
        const std::size_t k = state.Which[a];
        const auto ia = static_cast<Eigen::Index>(a);
        const double error = std::sqrt(covariance(ia, ia));
        TFittedValue& value = fit.Values[k];
        const double u = state.Free[k];
        value.StandardError = std::fabs(Slope(u, parameters[k])) * error;
        // The interval is built in free space and then mapped, so on a logarithm scale it is
        // asymmetric. For example, u = ln 2 with an error of 0.1 gives about 1.64 to 2.43.
        const double low = FromFree(u - quantile * error, parameters[k]);
        const double high = FromFree(u + quantile * error, parameters[k]);
        value.Low = std::min(low, high);
        value.High = std::max(low, high);
        // Keys lists only the fitted values, in the order of Which, to match the n × n matrices.
        fit.Covariance.Keys.push_back(DottedKey(*parameters[k].Key.Key, parameters[k].Key.Zone));
        for (std::size_t b = 0; b < n; ++b) {
            const auto ib = static_cast<Eigen::Index>(b);
            const double other = std::sqrt(covariance(ib, ib));
            // Correlations are taken in free space. The covariance is carried to SI by each pair's
            // slopes, a first-order conversion.
            fit.Correlation[a * n + b] = covariance(ia, ib) / (error * other);
            fit.Covariance.Values[a * n + b] = covariance(ia, ib) * Slope(u, parameters[k]) *
                                               Slope(state.Free[state.Which[b]], parameters[state.Which[b]]);
        }
    }
}

// The grid the error control chooses for the line on the fit's points at
// tolerance: its reported run's, the last second-order run with its path.
TAccurateGrid ChosenGrid(const TLine& line, const TFitPoints& points, double tolerance, int& marches,
                         const std::atomic<bool>* cancel)
{
    // ControlledMarch calls the lambda for each run it makes. The grid kept is the last one
    // marched with its path and undamped, which is the grid of the run it reports.
    TAccurateGrid chosen;
    const TLineResult result =
        ControlledMarch(points.March, tolerance, [&](const TAccurateGrid& grid, TMarchKind kind) {
            if (kind.KeepPath && !kind.Damped)
                chosen = grid;
            return MarchOnGrid(line, points.March.Points, grid, kind, cancel);
        });
    if (result.Outcome == TLineOutcome::Cancelled)
        throw TFitCancelled{};
    marches += result.Marches;
    return chosen;
}

// The largest difference at the measurements between the fixed grid and
// an answer at the line's own tolerance.
double ConfirmedDifference(const TLine& fitted, const TFitPoints& points, const TLineFit& fit, int& marches,
                           const std::atomic<bool>* cancel)
{
    // A full error-controlled march of the fitted line at its own tolerance, on the same points,
    // as a check on the fixed grid.
    const TLineResult result =
        ControlledMarch(points.March, fitted.Solver.Tolerance, [&](const TAccurateGrid& grid, TMarchKind kind) {
            return MarchOnGrid(fitted, points.March.Points, grid, kind, cancel);
        });
    if (result.Outcome == TLineOutcome::Cancelled)
        throw TFitCancelled{};
    marches += result.Marches;
    double largest = 0.0;
    for (std::size_t i = 0; i < fit.Measurements.size(); ++i) {
        // Every measurement point was made a row in FitPoints, so its position among the rows
        // gives the matching result row.
        const auto row = std::find(points.March.Rows.begin(), points.March.Rows.end(), points.At[i]);
        const TLineRow& r = result.Rows[static_cast<std::size_t>(row - points.March.Rows.begin())];
        const double confirmed =
            RowTemperature(fitted, result, r, fit.Measurements[i].Measurement) + KelvinAtZeroCelsius;
        largest = std::max(largest, std::fabs(confirmed - fit.Measurements[i].Fitted));
    }
    return largest;
}

double TotalLength(const TLine& line)
{
    double length = 0.0;
    for (const TZone& zone : line.Zones)
        length += zone.Length.Si;
    return length;
}

} // namespace

std::optional<TMeasurementProblem> UnknownMeasuredTemperature(const TLine& line, const TMeasurements& measurements)
{
    // Returns the first measurement row whose "of" names no temperature of the line, with a list
    // of the names the line has.
    for (const TMeasurement& row : measurements.Rows)
        if (!FindNamedTemperature(line, MeasuredNameOf(row)))
            return TMeasurementProblem{row.Line, "of: \"" + MeasuredNameOf(row) + "\": expected " +
                                                     NamedTemperatureChoices(line)};
    return std::nullopt;
}

namespace {

// The fit's values and measurements before it runs, or why it cannot.
std::optional<TProblem> Prepare(const TLine& line, const TMeasurements& measurements,
                                const std::vector<std::string>& keys, std::vector<TParameter>& parameters,
                                TLineFit& fit)
{
    // Checks run in order: the scheme, each key and any duplicates, at least one key, the measured
    // names, the places, and then the count.
    if (line.Solver.Scheme == TScheme::Classic)
        return TProblem{"the fit marches the accurate scheme; the line asks for the classic one", 0};
    for (const std::string& key : keys) {
        std::string why;
        const std::optional<TParameter> p = ParameterOf(line, key, measurements, why);
        if (!p)
            return TProblem{why, 0};
        // Duplicates are compared by key entry and zone, so two spellings of the same key are
        // caught.
        for (const TParameter& earlier : parameters)
            if (earlier.Key.Key == p->Key.Key && earlier.Key.Zone == p->Key.Zone)
                return TProblem{"--fit " + key + " is given twice", 0};
        parameters.push_back(*p);
        const TQuantity* quantity = QuantityOf(*p->Key.Key, line, p->Key.Zone);
        TFittedValue value;
        value.Key = key;
        value.Kind = p->Key.Key->Kind;
        value.Unit = quantity && quantity->Unit ? quantity->Unit : &NumberUnit(value.Kind);
        // Start and Value both begin at the file's SI value, or 0 when the line has no such
        // quantity.
        value.Start = value.Value = quantity ? quantity->Si : 0.0;
        fit.Values.push_back(value);
    }
    if (parameters.empty())
        return TProblem{"--measured needs at least one --fit KEY", 0};
    const double length = TotalLength(line);
    if (const auto unknown = UnknownMeasuredTemperature(line, measurements))
        return TProblem{unknown->Message, unknown->Line};
    for (const TMeasurement& row : measurements.Rows) {
        // Time places become positions through the wire's speed. A place past the end by no more
        // than a relative 1e-12 is clamped to the end, not refused.
        const double z = measurements.Place == TMeasurementPlace::Time ? row.Place * line.Wire.Speed.Si : row.Place;
        if (z > length * (1.0 + 1e-12))
            return TProblem{"the place lies beyond the line's end at " + SignificantText(length, 6) + " m", row.Line};
        fit.Measurements.push_back({row, std::min(z, length), 0.0, row.Sigma});
    }
    const std::size_t m = fit.Measurements.size();
    // Needs at least one measurement per value, and one more when sigma must be estimated. For
    // example, two values without a sigma need three measurements.
    if (m < parameters.size() || (!measurements.SigmaGiven && m == parameters.size()))
        return TProblem{std::to_string(m) + " measurements cannot determine " + std::to_string(parameters.size()) +
                            " values" + (measurements.SigmaGiven ? "" : " and their sigma"),
                        0};
    return std::nullopt;
}

} // namespace

namespace {

TLineFitReply Fit(const TLine& line, const TMeasurements& measurements, const std::vector<std::string>& keys,
                  const std::atomic<bool>* cancel, const std::function<void(int)>& progress)
{
    TLineFit fit;
    std::vector<TParameter> parameters;
    if (const std::optional<TProblem> problem = Prepare(line, measurements, keys, parameters, fit))
        return {std::nullopt, problem->Message, problem->Line};
    fit.SigmaEstimated = !measurements.SigmaGiven;
    std::vector<double> places;
    TFitState state;
    double smallest = std::numeric_limits<double>::infinity();
    for (const TFittedMeasurement& m : fit.Measurements) {
        places.push_back(m.Z);
        // An estimated sigma gives every measurement a weight of 1. In that case the smallest
        // sigma is taken as tolerance / GridShare, so the grid tolerance equals the line's own.
        state.Sigma.push_back(fit.SigmaEstimated ? 1.0 : m.Sigma);
        smallest = std::min(smallest, fit.SigmaEstimated ? line.Solver.Tolerance / GridShare : m.Sigma);
    }
    const TFitPoints points = FitPoints(line, places);
    TFitModel model(line, points, parameters, fit.Measurements, cancel, progress);
    int marches = 0;
    // For example, sigmas of 0.5 and 0.2 K give a grid tolerance of 0.02 K.
    fit.GridTolerance = GridShare * smallest;
    // The grid is chosen once, at the file's values, and kept fixed through the fit, so the
    // residuals change smoothly with the parameters.
    model.SetGrid(ChosenGrid(line, points, fit.GridTolerance, marches, cancel));
    model.AddMarches(marches);
    fit.Layers = model.Grid().Layers;
    fit.Steps = TotalSteps(model.Grid());

    std::vector<double> start;
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        start.push_back(ToFree(fit.Values[k].Start, parameters[k]));
        // Every parameter starts as fitted, and FitDetermined removes the ones it holds.
        state.Which.push_back(k);
    }
    state.Free = start;
    FitDetermined(model, state, fit.SigmaEstimated, start);
    fit.Converged = state.Converged;

    const std::vector<double> residuals = model.Residuals(state.Free, state.Sigma);
    const std::size_t m = fit.Measurements.size();
    // Degrees are counted after the holds and are 0 when there are no more measurements than
    // fitted values.
    const std::size_t degrees = m > state.Which.size() ? m - state.Which.size() : 0;
    fit.Degrees = static_cast<int>(degrees);
    if (fit.SigmaEstimated) {
        state.Scale = EstimatedScale(residuals, state.Which.size());
        fit.EstimatedSigma = state.Scale;
    }
    // With an estimated scale this χ² equals the degrees by construction. That is why the
    // probability is worked out only when the sigmas are given.
    fit.ChiSquare = SumOfSquares(residuals) / (state.Scale * state.Scale);
    if (!fit.SigmaEstimated && degrees > 0) {
        // The upper tail: the chance of a χ² at least this large if the model and sigmas were
        // right.
        fit.Probability = boost::math::cdf(
            boost::math::complement(boost::math::chi_squared(static_cast<double>(degrees)), fit.ChiSquare));
        fit.FitsTheMeasurements = fit.Probability >= FitProbability;
    }
    for (std::size_t i = 0; i < m; ++i) {
        // Recovers the fitted temperature from its residual: measured + r·σ, in kelvin.
        fit.Measurements[i].Fitted = fit.Measurements[i].Measurement.Temperature + residuals[i] * state.Sigma[i];
        if (fit.SigmaEstimated)
            fit.Measurements[i].Sigma = state.Scale;
    }
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        fit.Values[k].Value = FromFree(state.Free[k], parameters[k]);
        // A value counts as identifiable exactly when it is still among the parameters fitted.
        fit.Values[k].Identifiable = std::find(state.Which.begin(), state.Which.end(), k) != state.Which.end();
    }
    Uncertainties(model, state, parameters, degrees, fit);
    for (std::size_t k = 0; k < parameters.size(); ++k)
        if (!fit.Values[k].Identifiable)
            ScanBounds(model, state, parameters[k], k, fit.Values[k]);
    fit.Line = model.LineAt(state.Free);
    // A value held stays the file's, bit for bit, in the fitted line.
    for (std::size_t k = 0; k < parameters.size(); ++k)
        if (!fit.Values[k].Identifiable) {
            fit.Values[k].Value = fit.Values[k].Start;
            *QuantityOf(*parameters[k].Key.Key, fit.Line, parameters[k].Key.Zone) =
                *QuantityOf(*parameters[k].Key.Key, line, parameters[k].Key.Zone);
        }
    int confirming = 0;
    fit.ConfirmedDifference = ConfirmedDifference(fit.Line, points, fit, confirming, cancel);
    // The total covers the grid choice, every march the model ran, and the confirming march.
    fit.Marches = model.Marches() + confirming;
    return {std::move(fit), {}, 0};
}

} // namespace

TLineFitReply FitLine(const TLine& line, const TMeasurements& measurements, const std::vector<std::string>& keys,
                      const std::atomic<bool>* cancel, const std::function<void(int)>& progress)
{
    // Only TFitCancelled is caught and turned into a reply marked Cancelled; any other exception
    // passes to the caller.
    try {
        return Fit(line, measurements, keys, cancel, progress);
    } catch (const TFitCancelled&) {
        TLineFitReply cancelled;
        cancelled.Cancelled = true;
        return cancelled;
    }
}
