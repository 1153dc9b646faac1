#include "calc/ExactSolution.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <numbers>
#include <thread>
#include <utility>

#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/tools/toms748_solve.hpp>

namespace {

using Extended = long double;

inline double Store(Extended value) { return static_cast<double>(value); }

double J0(double x) { return std::cyl_bessel_j(0.0, x); }
double J1(double x) { return std::cyl_bessel_j(1.0, x); }

// The n-th root lies between the (n - 1)-th zero of J1 (0 for the first) and
// the n-th zero of J0, where lambda * J1 - biot * J0 takes opposite signs.
double RefineEigenvalue(double biot, double low, double high)
{
    auto f = [biot](double lambda) { return lambda * J1(lambda) - biot * J0(lambda); };
    const double fLow = f(low);
    const double fHigh = f(high);
    if (fLow == 0.0)
        return low;
    if (fHigh == 0.0)
        return high;
    std::uintmax_t iterations = 200;
    const std::pair<double, double> bracket = boost::math::tools::toms748_solve(
        f, low, high, fLow, fHigh, boost::math::tools::eps_tolerance<double>(), iterations);
    // The bracket is a few units in the last place wide: keep the better end.
    return std::fabs(f(bracket.first)) <= std::fabs(f(bracket.second)) ? bracket.first : bracket.second;
}

// Eigenvalues first .. first + count - 1, each found on its own.
std::vector<double> EigenvalueRangeInOneThread(double biot, int first, int count)
{
    std::vector<double> zerosOfJ0(static_cast<std::size_t>(count));
    std::vector<double> zerosOfJ1(static_cast<std::size_t>(count));
    boost::math::cyl_bessel_j_zero(0.0, first, static_cast<unsigned>(count), zerosOfJ0.begin());
    if (first > 1)
        boost::math::cyl_bessel_j_zero(1.0, first - 1, static_cast<unsigned>(count), zerosOfJ1.begin());
    else if (count > 1)
        boost::math::cyl_bessel_j_zero(1.0, 1, static_cast<unsigned>(count - 1), zerosOfJ1.begin() + 1);
    std::vector<double> roots(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < roots.size(); ++k) {
        const double low = (first == 1 && k == 0) ? 0.0 : zerosOfJ1[k];
        roots[k] = RefineEigenvalue(biot, low, zerosOfJ0[k]);
    }
    return roots;
}

// Tens of thousands of roots (the series near z = 0 needs them) take most of
// a second on one core; each root is found on its own, so spreading them
// over the cores gives the same roots sooner.
std::vector<double> EigenvalueRange(double biot, int first, int count)
{
    constexpr int RootsPerThread = 4096;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int threads = std::clamp(count / RootsPerThread, 1, static_cast<int>(std::min(cores, 8u)));
    if (threads == 1)
        return EigenvalueRangeInOneThread(biot, first, count);
    std::vector<std::vector<double>> parts(static_cast<std::size_t>(threads));
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
    {
        std::vector<std::jthread> workers;
        const int share = count / threads;
        for (int t = 0; t < threads; ++t) {
            const int from = first + t * share;
            const int size = t == threads - 1 ? count - t * share : share;
            workers.emplace_back([&parts, &errors, t, biot, from, size] {
                try {
                    parts[static_cast<std::size_t>(t)] = EigenvalueRangeInOneThread(biot, from, size);
                } catch (...) {
                    errors[static_cast<std::size_t>(t)] = std::current_exception();
                }
            });
        }
    }
    // What a worker met is raised here, as the one-thread path raises it.
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    std::vector<double> roots;
    roots.reserve(static_cast<std::size_t>(count));
    for (const std::vector<double>& part : parts)
        roots.insert(roots.end(), part.begin(), part.end());
    return roots;
}

struct SeriesNotConverged {};

} // namespace

std::vector<double> ConvectiveCylinderEigenvalues(double biot, int count)
{
    if (count <= 0)
        return {};
    return EigenvalueRange(biot, 1, count);
}

TExactSolution::TExactSolution(const TInputConditions& c) : conditions_(c)
{
    const double v = TravelSpeed(c);
    radius_ = Store(Extended(c.Diameter) / 2);
    a_ = Store(Extended(c.Conductivity) / ((Extended(c.Density) * c.SpecificHeat) * v));
    biot_ = Store((Extended(c.HeatTransferCoeff) * radius_) / c.Conductivity);
}

double TExactSolution::FourierNumber(double z) const
{
    return Store((Extended(a_) * z) / (Extended(radius_) * radius_));
}

TExactSolution TExactSolution::ReadingTermsOf() const
{
    TExactSolution reader(*this, {});
    reader.borrowed_ = borrowed_ ? borrowed_ : &terms_;
    return reader;
}

const TExactSolution::Term& TExactSolution::TermAt(int n)
{
    if (borrowed_) {
        if (static_cast<int>(borrowed_->size()) >= n)
            return (*borrowed_)[static_cast<std::size_t>(n - 1)];
        terms_ = *borrowed_;
        borrowed_ = nullptr;
    }
    if (static_cast<int>(terms_.size()) < n) {
        const int first = static_cast<int>(terms_.size()) + 1;
        int count = std::max(n - first + 1, std::max(static_cast<int>(terms_.size()), 32));
        count = std::min(count, ExactSeriesMaxTerms + 1 - first);
        const std::vector<double> roots = EigenvalueRange(biot_, first, count);
        const Extended biot = biot_;
        for (const double root : roots) {
            const Extended lambda = root;
            // At a root J0 = lambda * J1 / biot; of the two forms the one away
            // from a zero of its Bessel function keeps its digits.
            const Extended j0 = biot_ > 1.0 ? lambda * J1(root) / biot : Extended(J0(root));
            const Extended squared = lambda * lambda;
            const Extended denominator = squared + biot * biot;
            terms_.push_back({lambda, squared, (2 * biot) / (j0 * denominator), (2 * biot) / denominator,
                              (4 * biot * biot) / (squared * denominator)});
        }
    }
    return terms_[static_cast<std::size_t>(n - 1)];
}

void TExactSolution::ReserveTermsFor(double z)
{
    const Extended fourier = FourierNumber(z);
    if (!(fourier > 0))
        return;
    // Beyond lambda = sqrt(40 / Fo) a factor is below e^-40, 4e-18, and no
    // coefficient lifts it to a double's resolution of theta; lambda_n
    // exceeds (n - 1) pi.
    const Extended count = std::sqrt(40 / fourier) / std::numbers::pi_v<Extended> + 2;
    TermAt(count < ExactSeriesMaxTerms ? static_cast<int>(count) : ExactSeriesMaxTerms);
}

// Adds terms until the next one cannot change the double sum. The factor
// exp(-lambda^2 * Fo) decays fast once lambda^2 * Fo is large, and lambda_n
// grows like n * pi, so near z = 0 (small Fo) many more terms are needed.
template <class Coefficient>
TExactSolution::Sum TExactSolution::SumSeries(long double fourier, Coefficient coefficient)
{
    Extended sum = 0;
    for (int n = 1; n <= ExactSeriesMaxTerms; ++n) {
        const Term& term = TermAt(n);
        const Extended next = sum + coefficient(term) * std::exp(-term.LambdaSquared * fourier);
        if (Store(next) == Store(sum))
            return {sum, n - 1, true};
        sum = next;
    }
    return {sum, ExactSeriesMaxTerms, false};
}

TExactSolution::Sum TExactSolution::Theta(TargetQuantity quantity, long double fourier)
{
    if (fourier == 0)
        return {1, 0, true};
    switch (quantity) {
    case TargetQuantity::Axis:
        return SumSeries(fourier, [](const Term& t) { return t.AxisCoefficient; });
    case TargetQuantity::Surface:
        return SumSeries(fourier, [](const Term& t) { return t.SurfaceCoefficient; });
    case TargetQuantity::Mean:
        break;
    }
    return SumSeries(fourier, [](const Term& t) { return t.MeanCoefficient; });
}

double TExactSolution::Temperature(long double theta) const
{
    return Store(conditions_.OuterTemperature +
                 (Extended(conditions_.InitialTemperature) - conditions_.OuterTemperature) * theta);
}

TExactValues TExactSolution::At(double z)
{
    TExactValues values;
    if (z == 0.0) {
        values.Axis = values.Surface = values.Mean = conditions_.InitialTemperature;
        return values;
    }
    const Extended fourier = FourierNumber(z);
    // The three sums in one pass over the terms: each stops where it would
    // alone, but the factor exp(-lambda^2 Fo), the costly part, is formed
    // once per term for all three. Each partial sum's double is kept beside
    // it, so that a term rounds one sum, not two.
    Sum sums[3] = {{0, ExactSeriesMaxTerms, false}, {0, ExactSeriesMaxTerms, false}, {0, ExactSeriesMaxTerms, false}};
    Extended partial[3] = {0, 0, 0};
    double stored[3] = {0.0, 0.0, 0.0};
    bool open[3] = {true, true, true};
    for (int n = 1, running = 3; n <= ExactSeriesMaxTerms && running > 0; ++n) {
        const Term& term = TermAt(n);
        const Extended factor = std::exp(-term.LambdaSquared * fourier);
        const Extended coefficients[3] = {term.AxisCoefficient, term.SurfaceCoefficient, term.MeanCoefficient};
        for (int q = 0; q < 3; ++q) {
            if (!open[q])
                continue;
            const Extended next = partial[q] + coefficients[q] * factor;
            const double rounded = Store(next);
            if (rounded == stored[q]) {
                sums[q] = {partial[q], n - 1, true};
                open[q] = false;
                --running;
            } else {
                partial[q] = next;
                stored[q] = rounded;
            }
        }
    }
    for (int q = 0; q < 3; ++q)
        if (open[q])
            sums[q].Theta = partial[q];
    const Sum& axis = sums[0];
    const Sum& surface = sums[1];
    const Sum& mean = sums[2];
    values.Axis = Temperature(axis.Theta);
    values.Surface = Temperature(surface.Theta);
    values.Mean = Temperature(mean.Theta);
    values.Terms = std::max(axis.Terms, std::max(surface.Terms, mean.Terms));
    values.Converged = axis.Converged && surface.Converged && mean.Converged;
    return values;
}

std::optional<double> TExactSolution::TemperatureAtRadius(double z, double radiusFraction)
{
    if (z == 0.0)
        return conditions_.InitialTemperature;
    const Extended fourier = FourierNumber(z);
    const Sum sum = SumSeries(fourier, [radiusFraction](const Term& t) {
        return t.AxisCoefficient * Extended(J0(Store(t.Lambda * radiusFraction)));
    });
    if (!sum.Converged)
        return std::nullopt;
    return Temperature(sum.Theta);
}

std::optional<double> TExactSolution::FourierNumberToReach(TargetQuantity quantity, double target, bool* converged)
{
    if (converged)
        *converged = true;
    const Extended initial = conditions_.InitialTemperature;
    const Extended outer = conditions_.OuterTemperature;
    if (!TargetWithinRange(target, conditions_))
        return std::nullopt;
    if (target == conditions_.InitialTemperature)
        return 0.0;
    if (target == conditions_.OuterTemperature)
        return std::nullopt;
    const double wanted = Store((Extended(target) - outer) / (initial - outer));

    // theta falls from 1 to 0 as Fo grows; g > 0 before the crossing.
    auto g = [&](double fourier) {
        const Sum sum = Theta(quantity, fourier);
        if (!sum.Converged)
            throw SeriesNotConverged{};
        return Store(sum.Theta - wanted);
    };
    try {
        double low = 0.01;
        double gLow = g(low);
        double high = low;
        double gHigh = gLow;
        if (gLow > 0) {
            while (gHigh > 0) {
                low = high;
                gLow = gHigh;
                high *= 4;
                gHigh = g(high);
            }
        } else {
            while (gLow <= 0) {
                if (gLow == 0)
                    return low;
                high = low;
                gHigh = gLow;
                low /= 4;
                gLow = g(low);
            }
        }
        if (gHigh == 0)
            return high;
        std::uintmax_t iterations = 200;
        const std::pair<double, double> bracket = boost::math::tools::toms748_solve(
            g, low, high, gLow, gHigh, boost::math::tools::eps_tolerance<double>(), iterations);
        return Store((Extended(bracket.first) + bracket.second) / 2);
    } catch (const SeriesNotConverged&) {
        if (converged)
            *converged = false;
        return std::nullopt;
    }
}

TTargetCrossing TExactSolution::Crossing(TargetQuantity quantity, double target, bool* converged)
{
    const std::optional<double> fourier = FourierNumberToReach(quantity, target, converged);
    if (!fourier)
        return {};
    const double z = Store((Extended(*fourier) * radius_) * radius_ / a_);
    if (!(z <= conditions_.Length))
        return {};
    return {true, z, Store(Extended(z) / TravelSpeed(conditions_))};
}

std::optional<double> TExactSolution::FastestSpeed(TargetQuantity quantity, double target, bool* converged)
{
    const std::optional<double> fourier = FourierNumberToReach(quantity, target, converged);
    if (!fourier || *fourier == 0.0)
        return std::nullopt;
    const TInputConditions& c = conditions_;
    // z = Fo * R^2 * rho * c * v / k reaches the length at this v, cm/s.
    const Extended v = (Extended(c.Length) * c.Conductivity) /
                       ((((Extended(c.Density) * c.SpecificHeat) * radius_) * radius_) * *fourier);
    return Store((v * 60) / 100);
}

namespace {

// The row summed before the others, which no thread sums again; the next
// row to hand out, from the far end; and the furthest row found unsettled so
// far, below which no thread need sum: those rows are marked unsettled
// afterwards whoever reaches them.
struct TPathProgress {
    std::ptrdiff_t Nearest = -1;
    TExactValues NearestValues;
    std::atomic<std::ptrdiff_t> Next{-1};
    std::atomic<std::ptrdiff_t> Unsettled{-1};

    void Unsettle(std::ptrdiff_t k)
    {
        std::ptrdiff_t known = Unsettled.load(std::memory_order_relaxed);
        while (known < k && !Unsettled.compare_exchange_weak(known, k, std::memory_order_relaxed)) {}
    }
};

// Rows of path as handed out, one at a time from the far end, each summed,
// until one does not settle or the rest lie below a row found unsettled.
// Every row beyond the furthest unsettled one is summed, and that one too,
// whichever thread takes it. Rows at z = 0 are left to the caller.
void SumFromTheFarEnd(std::span<const double> z, TExactSolution& exact, std::vector<TExactValues>& values,
                      TPathProgress& progress)
{
    for (;;) {
        const std::ptrdiff_t k = progress.Next.fetch_sub(1, std::memory_order_relaxed);
        if (k < 0 || k < progress.Unsettled.load(std::memory_order_relaxed))
            return;
        const auto at = static_cast<std::size_t>(k);
        if (z[at] == 0.0)
            continue;
        values[at] = k == progress.Nearest ? progress.NearestValues : exact.At(z[at]);
        if (!values[at].Converged) {
            progress.Unsettle(k);
            return;
        }
    }
}

} // namespace

std::vector<TExactValues> ExactAlongPath(std::span<const double> z, TExactSolution& exact)
{
    std::vector<TExactValues> values(z.size());
    const auto rows = static_cast<std::ptrdiff_t>(z.size());
    // The row nearest z = 0 needs the most terms: summing it first finds them
    // all (or all there are, when it does not settle), and tells whether the
    // path is worth spreading over the cores.
    TPathProgress progress;
    std::ptrdiff_t nearest = 0;
    while (nearest < rows && z[static_cast<std::size_t>(nearest)] == 0.0)
        ++nearest;
    if (nearest < rows) {
        exact.ReserveTermsFor(z[static_cast<std::size_t>(nearest)]);
        progress.Nearest = nearest;
        progress.NearestValues = exact.At(z[static_cast<std::size_t>(nearest)]);
    }
    constexpr long long TermsWorthAThread = 200000;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto threads = static_cast<std::ptrdiff_t>(
        static_cast<long long>(progress.NearestValues.Terms) * rows >= TermsWorthAThread ? std::min(cores, 8u) : 1u);

    // Each thread takes the next row from the far end, as it comes free, with
    // a solution of its own that reads the terms found so far (this thread
    // waits meanwhile), so the values are the ones a single thread would give.
    progress.Next = rows - 1;
    if (threads == 1) {
        SumFromTheFarEnd(z, exact, values, progress);
    } else {
        std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
        std::vector<std::jthread> workers;
        for (std::ptrdiff_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                try {
                    TExactSolution own = exact.ReadingTermsOf();
                    SumFromTheFarEnd(z, own, values, progress);
                } catch (...) {
                    errors[static_cast<std::size_t>(t)] = std::current_exception();
                }
            });
        workers.clear();
        for (const std::exception_ptr& error : errors)
            if (error)
                std::rethrow_exception(error);
    }
    // Once one row does not settle none nearer is taken: they are marked, as
    // the walk from the far end would have left them untried.
    const std::ptrdiff_t boundary = progress.Unsettled;
    for (std::ptrdiff_t k = 0; k < boundary; ++k) {
        TExactValues& row = values[static_cast<std::size_t>(k)];
        row = TExactValues{};
        row.Converged = false;
        row.Terms = ExactSeriesMaxTerms;
    }
    for (std::ptrdiff_t k = 0; k < rows; ++k)
        if (z[static_cast<std::size_t>(k)] == 0.0)
            values[static_cast<std::size_t>(k)] = exact.At(0.0);
    return values;
}

double ExactDeviation(double march, double exact) { return Store(Extended(march) - exact); }

double ExactValueOf(const TExactValues& values, TargetQuantity quantity)
{
    switch (quantity) {
    case TargetQuantity::Axis:
        return values.Axis;
    case TargetQuantity::Surface:
        return values.Surface;
    case TargetQuantity::Mean:
        break;
    }
    return values.Mean;
}

TLargestDeviation LargestDeviation(std::span<const double> z, std::span<const double> march,
                                   const std::vector<TExactValues>& exact, TargetQuantity quantity)
{
    TLargestDeviation largest;
    const std::size_t rows = std::min({z.size(), march.size(), exact.size()});
    for (std::size_t k = 1; k < rows; ++k) {
        if (!exact[k].Converged)
            continue;
        const double deviation = ExactDeviation(march[k], ExactValueOf(exact[k], quantity));
        if (largest.Row == 0 || std::fabs(deviation) > std::fabs(largest.Deviation))
            largest = {deviation, z[k], static_cast<std::int32_t>(k + 1)};
    }
    return largest;
}

TExactComparison CompareWithExact(const TResultTable& table, const TInputConditions& c, TExactSolution& exact)
{
    TExactComparison comparison;
    const auto rows = static_cast<std::size_t>(table.RowCount);
    const std::span<const double> z(table.Z.items.data(), rows);
    comparison.Rows = ExactAlongPath(z, exact);
    for (std::size_t k = 1; k < rows; ++k)
        comparison.Complete = comparison.Complete && comparison.Rows[k].Converged;
    const auto column = [&](TargetQuantity quantity) {
        const OneBasedArray<double, MaxRows> values = TableColumn(table, c.Layers, quantity);
        return std::vector<double>(values.items.begin(), values.items.begin() + static_cast<std::ptrdiff_t>(rows));
    };
    comparison.Axis = LargestDeviation(z, column(TargetQuantity::Axis), comparison.Rows, TargetQuantity::Axis);
    comparison.Surface = LargestDeviation(z, column(TargetQuantity::Surface), comparison.Rows, TargetQuantity::Surface);
    comparison.Mean = LargestDeviation(z, column(TargetQuantity::Mean), comparison.Rows, TargetQuantity::Mean);
    return comparison;
}
