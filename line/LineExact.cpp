#include "line/LineExact.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include <boost/math/special_functions/bessel.hpp>

#include "calc/ExactSolution.h"

namespace {

using Extended = long double;

inline double Store(Extended value) { return static_cast<double>(value); }

// Boost's: the C++ library's Bessel functions lose digits at large
// arguments (about 1e-13 of J0(100)), and high roots are the norm here.
double J0(double x) { return boost::math::cyl_bessel_j(0, x); }
double J1(double x) { return boost::math::cyl_bessel_j(1, x); }

// One Newton step on lambda J1 - biot J0 with Boost's Bessel functions: the
// single-zone roots are refined on the C++ library's, which leave roots
// between 100 and 1000 up to about 80 units in the last place off, and
// thousands of terms with such roots shift a sum by some 1e-12 of itself.
double Polish(double biot, double root)
{
    const Extended lambda = root;
    const Extended j0 = J0(root);
    const Extended j1 = J1(root);
    const Extended step = (lambda * j1 - biot * j0) / (lambda * j0 + biot * j1);
    // A root that far off was not near this one's bracket: keep it.
    if (!(std::fabs(step) <= 1e-9L * lambda))
        return root;
    return Store(lambda - step);
}

// Roots first .. last (from 1) of lambda J1 = biot J0. An insulated zone's
// are 0 (the constant mode) and the zeros of J1, where the convective
// brackets (a zero of J1 to the next of J0) have no sign change to refine.
std::vector<double> Roots(double biot, int first, int last)
{
    std::vector<double> roots;
    if (biot != 0.0) {
        const std::vector<double> all = ConvectiveCylinderEigenvalues(biot, last);
        roots.assign(all.begin() + (first - 1), all.end());
        for (double& root : roots)
            root = Polish(biot, root);
        return roots;
    }
    if (first == 1)
        roots.push_back(0.0);
    const int from = std::max(first, 2);
    if (last >= from) {
        roots.resize(roots.size() + static_cast<std::size_t>(last - from + 1));
        boost::math::cyl_bessel_j_zero(1.0, from - 1, static_cast<unsigned>(last - from + 1),
                                       roots.end() - (last - from + 1));
    }
    return roots;
}

// J_order(a) from J_0 .. J_max(a), J_-m = (-1)^m J_m.
Extended BesselOfOrder(const std::vector<Extended>& j, int order)
{
    if (order >= 0)
        return j[static_cast<std::size_t>(order)];
    const Extended value = j[static_cast<std::size_t>(-order)];
    return (-order) % 2 ? -value : value;
}

// The k-th derivative of J_nu at a: 2^-k sum_i (-1)^i C(k, i) J_(nu-k+2i).
Extended BesselDerivative(const std::vector<Extended>& j, int nu, int k)
{
    Extended sum = 0;
    Extended binomial = 1;
    for (int i = 0; i <= k; ++i) {
        const Extended term = binomial * BesselOfOrder(j, nu - k + 2 * i);
        sum += i % 2 ? -term : term;
        binomial = binomial * (k - i) / (i + 1);
    }
    return std::ldexp(sum, -k);
}

// The overlap of J0(a x) and J0((a + gap) x) with weight x over 0..1, for
// roots a few units apart at most. The closed form divides by b^2 - a^2,
// which for two nearly equal roots (two nearly equal Biot numbers, or any
// two high roots) has lost most of its digits in rounding the roots; here
// Lommel's integral [b J0(a) J1(b) - a J1(a) J0(b)] / (b^2 - a^2), an
// identity for any a and b, is expanded in powers of the gap about b = a, so
// nothing cancels.
Extended CloseOverlap(Extended a, Extended gap)
{
    constexpr int MaxOrder = 40;
    std::vector<Extended> j(MaxOrder + 2);
    const double x = Store(a);
    j[0] = J0(x);
    j[1] = J1(x);
    // Upwards the recurrence is stable while the order stays below the
    // argument, and a hundred times cheaper than each order on its own.
    for (std::size_t m = 1; m + 1 < j.size(); ++m)
        j[m + 1] = a > 2 * MaxOrder ? 2 * static_cast<Extended>(m) / a * j[m] - j[m - 1]
                                    : Extended(boost::math::cyl_bessel_j(static_cast<int>(m + 1), x));
    Extended sum = 0;
    Extended power = 1; // gap^(k-1) / k!
    for (int k = 1; k <= MaxOrder; ++k) {
        // The k-th derivative of the numerator in b at b = a.
        const Extended derivative = j[0] * (a * BesselDerivative(j, 1, k) + k * BesselDerivative(j, 1, k - 1)) -
                                    a * j[1] * BesselDerivative(j, 0, k);
        const Extended term = derivative * power;
        sum += term;
        if (k > 1 && std::fabs(term) <= 1e-22L * std::fabs(sum))
            break;
        power = power * gap / (k + 1);
    }
    return sum / (2 * a + gap);
}

// Beyond term n the factors exp(-lambda^2 Fo) fall at least as fast as
// exp(-2.8 lambda_n Fo) from one term to the next: consecutive roots are at
// least j1,1 - j0,1 = 1.43 apart. What follows a term of size s is so at
// most 2 s / (1 - that ratio), the 2 for coefficients that do not shrink.
Extended TailBound(Extended size, Extended lambda, Extended fourier)
{
    if (size == 0)
        return 0;
    const Extended ratio = std::exp(-2.8L * lambda * fourier);
    if (!(ratio < 1))
        return std::numeric_limits<Extended>::infinity();
    return 2 * size / (1 - ratio);
}

// Whether adding up to bound either way leaves the double sum as it is.
bool CannotChange(Extended sum, Extended bound)
{
    return Store(sum + bound) == Store(sum) && Store(sum - bound) == Store(sum);
}

// A profile carried into a zone leaves out terms below this part of its
// size: a quarter of a double's resolution.
constexpr Extended CarriedResolution = 0x1p-55L;

} // namespace

TLineExact::Term TLineExact::MakeTerm(double biot, double root)
{
    Term term{};
    term.Lambda = root;
    if (root == 0.0) {
        term.J0 = 1;
        term.J1OverLambda = 0.5L;
    } else if (biot > 1.0) {
        // Near a zero of J0 J0 itself has few digits; at a root it is
        // lambda J1 / biot (as the single-zone series forms it).
        const Extended j1 = J1(root);
        term.J0 = term.Lambda * j1 / biot;
        term.J1OverLambda = j1 / term.Lambda;
    } else {
        // And J1 near its zeros (small biot) is biot J0 / lambda, exactly 0
        // for an insulated zone.
        term.J0 = J0(root);
        term.J1OverLambda = biot * term.J0 / (term.Lambda * term.Lambda);
    }
    const Extended j1 = term.Lambda * term.J1OverLambda;
    term.Norm = (term.J0 * term.J0 + j1 * j1) / 2;
    return term;
}

// The coefficient of the zone's term index (from 0): the profile entering
// the zone projected onto J0(mu x) with weight x, over the norm. The uniform
// part AmbientStep gives the integral J1(mu) / mu; each incoming term
// J0(lambda x) the overlap, which the two root conditions reduce to
// (Bi' - Bi) J0(lambda) J0(mu) / (mu^2 - lambda^2) with Bi' this zone's: 0
// between different roots of one Biot number, the norm for the same root.
long double TLineExact::Coefficient(const Zone& zone, std::size_t index, const Term& term)
{
    const Extended mu = term.Lambda;
    const Extended step = Extended(zone.Biot) - zone.PreviousBiot;
    Extended sum = zone.AmbientStep * term.J1OverLambda;
    if (step != 0) {
        Extended far = 0;
        for (std::size_t n = 0; n < zone.Incoming.size(); ++n) {
            if (n == index)
                continue;
            const Term& in = zone.Incoming[n];
            far += in.Coefficient * in.J0 / ((mu - in.Lambda) * (mu + in.Lambda));
        }
        sum += step * term.J0 * far;
    }
    // Roots of other indices lie 1.43 apart at least; the same index's may
    // be arbitrarily close.
    if (index < zone.Incoming.size()) {
        const Term& in = zone.Incoming[index];
        const Extended gap = mu - in.Lambda;
        Extended overlap = 0;
        if (gap == 0)
            overlap = term.Norm;
        else if (in.Lambda > 0 && mu > 0 && std::fabs(gap) < 1)
            overlap = CloseOverlap(in.Lambda, gap);
        else if (step != 0)
            overlap = step * in.J0 * term.J0 / (gap * (mu + in.Lambda));
        sum += in.Coefficient * overlap;
    }
    return sum / term.Norm;
}

bool TLineExact::EnsureTerms(Zone& zone, int count)
{
    const int have = static_cast<int>(zone.Terms.size());
    if (count <= have)
        return true;
    if (zone.Finite || Cancelled())
        return false;
    // Roots come from the first each time: doubling keeps that within twice
    // the work of the last set.
    const int target = std::min(zone.MaxTerms, std::max({count, 2 * have, 32}));
    if (target <= have)
        return false;
    const std::vector<double> roots = Roots(zone.Biot, have + 1, target);
    zone.Terms.reserve(static_cast<std::size_t>(target));
    for (const double root : roots) {
        // A coefficient projects every incoming term: thousands of roots
        // may take a second or more.
        if (Cancelled())
            return false;
        Term term = MakeTerm(zone.Biot, root);
        term.Coefficient = Coefficient(zone, zone.Terms.size(), term);
        zone.Terms.push_back(term);
    }
    return count <= target;
}

// The terms a sum at fourier will about need, found in one go: the factor
// exp(-lambda^2 Fo) is below e^-50 once lambda passes sqrt(50 / Fo), and
// lambda_n exceeds (n - 1) pi.
void TLineExact::ReserveFor(Zone& zone, long double fourier)
{
    if (zone.Finite)
        return;
    const Extended lambda = fourier > 0 ? std::sqrt(50 / fourier) : std::numeric_limits<Extended>::infinity();
    const Extended terms = lambda / std::numbers::pi_v<Extended> + 3;
    EnsureTerms(zone, terms < zone.MaxTerms ? static_cast<int>(terms) : zone.MaxTerms);
}

TLineExact::TLineExact(const TLine& line, const std::atomic<bool>* cancel) : cancel_(cancel)
{
    if (const std::optional<TLineProblem> problem = CheckLine(line))
        throw std::invalid_argument(problem->Key + ": " + problem->Message);
    const Extended radius = Extended(line.Wire.Diameter.Si) / 2;
    const Extended conductivity = line.Material.Conductivity.Si;
    fourierPerMetre_ =
        conductivity /
        ((((Extended(line.Material.Density.Si) * line.Material.SpecificHeat.Si) * line.Wire.Speed.Si) * radius) *
         radius);
    initial_ = line.Wire.InitialTemperature.Si;
    const std::vector<double> ends = ZoneEnds(line);
    for (std::size_t k = 0; k < line.Zones.size(); ++k) {
        Zone zone;
        zone.Start = k == 0 ? 0.0 : ends[k - 1];
        zone.End = ends[k];
        zone.Biot = Store(Extended(FactoredCoefficient(line.Zones[k]).Si) * radius / conductivity);
        zone.Ambient = line.Zones[k].AmbientTemperature.Si;
        zone.FourierAtEnd = FourierIn(zone, zone.End);
        zone.MaxTerms = ExactSeriesMaxTerms;
        zones_.push_back(std::move(zone));
    }
    Zone& first = zones_[0];
    first.AmbientStep = Extended(initial_) - first.Ambient;
    first.PreviousBiot = first.Biot;
    if (first.Biot == 0.0) {
        // An insulated zone keeps a uniform wire uniform: the constant mode
        // alone.
        Term constant = MakeTerm(0.0, 0.0);
        constant.Coefficient = first.AmbientStep;
        first.Terms = {constant};
        first.Finite = true;
        first.MaxTerms = 1;
    }
    for (std::size_t k = 1; k < zones_.size(); ++k)
        CarryInto(k);
}

// The profile at the end of zone next - 1, as the weights of its terms
// there, carried until what is left out cannot change a double of the
// profile (its size the sum of the weights' magnitudes and of the step in
// ambient), or the zone's cap.
void TLineExact::CarryInto(std::size_t next)
{
    Zone& from = zones_[next - 1];
    Zone& to = zones_[next];
    to.AmbientStep = from.Ambient - to.Ambient;
    to.PreviousBiot = from.Biot;
    const Extended fourier = from.FourierAtEnd;
    ReserveFor(from, fourier);
    Extended size = std::fabs(to.AmbientStep);
    bool complete = false;
    for (int n = 1, quiet = 0;; ++n) {
        if (!EnsureTerms(from, n)) {
            complete = from.Finite;
            break;
        }
        Term carried = from.Terms[static_cast<std::size_t>(n - 1)];
        carried.Coefficient *= std::exp(-(carried.Lambda * carried.Lambda) * fourier);
        to.Incoming.push_back(carried);
        size += std::fabs(carried.Coefficient);
        // Two in a row, as a projected coefficient may pass near zero.
        quiet = TailBound(std::fabs(carried.Coefficient), carried.Lambda, fourier) <= CarriedResolution * size
                    ? quiet + 1
                    : 0;
        if (quiet == 2) {
            complete = true;
            break;
        }
    }
    to.Carried = from.Carried && complete;
    const auto incoming = static_cast<long long>(to.Incoming.size());
    if (to.Biot == to.PreviousBiot && (to.AmbientStep == 0 || to.Biot == 0.0)) {
        // Same roots, and a step in ambient that only an insulated zone's
        // constant mode takes (J1 vanishes at its other roots), if any: the
        // terms go on as they came.
        to.Finite = true;
        for (std::size_t m = 0; m < to.Incoming.size(); ++m) {
            Term term = to.Incoming[m];
            term.Coefficient = Coefficient(to, m, term);
            to.Terms.push_back(term);
        }
        to.MaxTerms = static_cast<int>(incoming);
    } else if (to.Biot == to.PreviousBiot) {
        // Each coefficient takes one incoming term only.
        to.MaxTerms = ExactSeriesMaxTerms;
    } else {
        to.MaxTerms = static_cast<int>(std::clamp(LineExactMaxProjectionProducts / std::max(incoming, 1LL), 1LL,
                                                  static_cast<long long>(ExactSeriesMaxTerms)));
    }
}

long double TLineExact::FourierIn(const Zone& zone, double z) const
{
    return fourierPerMetre_ * (Extended(z) - zone.Start);
}

// Adds terms until what may follow cannot change the double sum, for Count
// sums at once: the factor exp(-lambda^2 Fo), the costly part, is formed once
// per term for all. Terms counts the terms added.
template <std::size_t Count, class Weights>
std::array<TLineExact::Sum, Count> TLineExact::SumSeries(Zone& zone, long double fourier, Weights weights)
{
    ReserveFor(zone, fourier);
    std::array<Sum, Count> sums{};
    std::array<Extended, Count> partial{};
    std::array<int, Count> quiet{};
    std::array<bool, Count> open{};
    open.fill(true);
    std::size_t running = Count;
    for (int n = 1; running > 0; ++n) {
        if (!EnsureTerms(zone, n)) {
            // No term n: a finite series has ended, any other is capped.
            for (std::size_t q = 0; q < Count; ++q)
                if (open[q])
                    sums[q] = {partial[q], n - 1, zone.Finite};
            break;
        }
        const Term& term = zone.Terms[static_cast<std::size_t>(n - 1)];
        const Extended factor = std::exp(-(term.Lambda * term.Lambda) * fourier);
        const std::array<Extended, Count> weight = weights(term);
        for (std::size_t q = 0; q < Count; ++q) {
            if (!open[q])
                continue;
            const Extended contribution = term.Coefficient * weight[q] * factor;
            // Two in a row, as a projected coefficient may pass near zero.
            const bool negligible = Store(partial[q] + contribution) == Store(partial[q]) &&
                                    CannotChange(partial[q], TailBound(std::fabs(contribution), term.Lambda, fourier));
            partial[q] += contribution;
            quiet[q] = negligible ? quiet[q] + 1 : 0;
            if (quiet[q] == 2) {
                sums[q] = {partial[q], n, true};
                open[q] = false;
                --running;
            }
        }
    }
    return sums;
}

TLineExactValues TLineExact::ValuesAt(Zone& zone, double z, bool* settled)
{
    const std::array<Sum, 3> sums = SumSeries<3>(zone, FourierIn(zone, z), [](const Term& t) {
        return std::array<Extended, 3>{1, t.J0, 2 * t.J1OverLambda};
    });
    TLineExactValues values;
    values.Axis = Store(zone.Ambient + sums[0].Theta);
    values.Surface = Store(zone.Ambient + sums[1].Theta);
    values.Mean = Store(zone.Ambient + sums[2].Theta);
    values.Terms = std::max({sums[0].Terms, sums[1].Terms, sums[2].Terms});
    *settled = sums[0].Converged && sums[1].Converged && sums[2].Converged;
    values.Converged = *settled && zone.Carried;
    return values;
}

double TLineExact::Length() const { return zones_.back().End; }

double TLineExact::Biot(std::size_t zone) const { return zones_.at(zone).Biot; }

std::size_t TLineExact::ZoneAt(double z) const
{
    if (!(z >= 0.0 && z <= Length()))
        throw std::out_of_range("z = " + std::to_string(z) + " m lies outside the line (0 to " +
                                std::to_string(Length()) + " m)");
    std::size_t k = 0;
    while (z > zones_[k].End)
        ++k;
    return k;
}

TLineExactValues TLineExact::At(double z)
{
    Zone& zone = zones_[ZoneAt(z)];
    if (z == 0.0)
        return {initial_, initial_, initial_, 0, true};
    bool settled = true;
    return ValuesAt(zone, z, &settled);
}

std::optional<double> TLineExact::TemperatureAtRadius(double z, double radiusFraction)
{
    if (!(radiusFraction >= 0.0 && radiusFraction <= 1.0))
        throw std::out_of_range("the radius fraction must lie within 0 to 1");
    Zone& zone = zones_[ZoneAt(z)];
    if (z == 0.0)
        return initial_;
    const std::array<Sum, 1> sum = SumSeries<1>(zone, FourierIn(zone, z), [radiusFraction](const Term& t) {
        return std::array<Extended, 1>{J0(Store(t.Lambda * radiusFraction))};
    });
    if (!sum[0].Converged || !zone.Carried)
        return std::nullopt;
    return Store(zone.Ambient + sum[0].Theta);
}

std::vector<TLineExactValues> LineExactAlongPath(std::span<const double> z, TLineExact& exact)
{
    std::vector<TLineExactValues> values(z.size());
    std::vector<std::vector<std::size_t>> rowsOfZone(exact.zones_.size());
    for (std::size_t row = 0; row < z.size(); ++row) {
        const std::size_t zone = exact.ZoneAt(z[row]);
        if (z[row] == 0.0)
            values[row] = exact.At(0.0);
        else
            rowsOfZone[zone].push_back(row);
    }
    for (std::size_t k = 0; k < rowsOfZone.size(); ++k) {
        std::vector<std::size_t>& rows = rowsOfZone[k];
        if (rows.empty())
            continue;
        std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) { return z[a] > z[b]; });
        TLineExact::Zone& zone = exact.zones_[k];
        // The row nearest the zone's start needs the most terms: they are
        // found at once (or all there may be, when it will not settle).
        exact.ReserveFor(zone, exact.FourierIn(zone, z[rows.back()]));
        bool failed = false;
        for (const std::size_t row : rows) {
            failed = failed || exact.Cancelled();
            if (failed) {
                values[row] = TLineExactValues{0.0, 0.0, 0.0, zone.MaxTerms, false};
                continue;
            }
            bool settled = true;
            values[row] = exact.ValuesAt(zone, z[row], &settled);
            failed = !settled;
        }
    }
    return values;
}
