#include "line/SectionExact.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/tools/toms748_solve.hpp>

namespace {

using Extended = long double;

inline double Store(Extended value) { return static_cast<double>(value); }

// Boost's, which keep their digits at the large arguments of high modes.
Extended J0(Extended x) { return boost::math::cyl_bessel_j(0, Store(x)); }
Extended J1(Extended x) { return boost::math::cyl_bessel_j(1, Store(x)); }
Extended Y0(Extended x) { return boost::math::cyl_neumann(0, Store(x)); }
Extended Y1(Extended x) { return boost::math::cyl_neumann(1, Store(x)); }

Extended Capacity(const TSectionLayer& layer)
{
    return Extended(layer.Material.Density.Si) * layer.Material.SpecificHeat.Si;
}
Extended Conductivity(const TSectionLayer& layer) { return layer.Material.Conductivity.Si; }
Extended Diffusivity(const TSectionLayer& layer) { return Conductivity(layer) / Capacity(layer); }

double BoreCoefficient(const TSection& section)
{
    return section.Hollow() ? section.BoreCoefficient.value_or(0.0) : 0.0;
}

// Zeros of any B J0(x) + C Y0(x) lie at least 1.4 apart (Sturm's comparison
// for sqrt(x) times it beyond x = 1/4, and at most one below j0,1 = 2.405):
// samples this far apart see each zero as one sign change.
constexpr Extended ZeroSampling = 1;
// Where the count turns from samples to the Bessel functions' phase.
constexpr Extended PhaseFrom = 8;

// The scan's block: a Sturm count at each end checks the sign changes found
// between.
constexpr int BlockSteps = 16;

// The antiderivative of r (P + Q ln r) X over one layer, weighted by rho c,
// at the end where X has value and flux: [-r (P + Q ln r) F + k Q X] /
// lambda^2 (X is a cylinder function of order 0, F = k X').
Extended LogMoment(Extended r, Extended value, Extended flux, Extended conductivity, Extended p, Extended q)
{
    const Extended wall = r > 0 ? -r * (p + q * std::log(r)) * flux : 0;
    return wall + conductivity * q * value;
}

// The same for the uniform mode X = 1: rho c [P r^2 / 2 + Q (r^2 ln r / 2 -
// r^2 / 4)].
Extended UniformMoment(Extended r, Extended capacity, Extended p, Extended q)
{
    if (r == 0)
        return 0;
    return capacity * (p * r * r / 2 + q * (r * r * std::log(r) / 2 - r * r / 4));
}

// At most this many modes lie within a spacing pi / tau of one another
// (tau the section's time of flight, sum of thickness / sqrt(alpha)): the
// layers' own spectra, nearly apart where contacts or contrast separate
// them, and a few more.
Extended ModesPerSpacing(const TSection& section) { return Extended(section.Layers.size()) + 3; }

// What the terms after one of size scale (at most) at lambda may add up to
// at time: spacing the modes' spacing far out.
Extended TailBound(Extended scale, Extended lambda, Extended time, Extended spacing, Extended perSpacing)
{
    if (scale == 0)
        return 0;
    const Extended ratio = std::exp(-2 * lambda * spacing * time);
    if (!(ratio < 1))
        return std::numeric_limits<Extended>::infinity();
    return 2 * scale * perSpacing * std::exp(-lambda * lambda * time) / (1 - ratio);
}

// A profile carried into a zone leaves out less than this, K.
constexpr Extended CarriedTolerance = 1e-13L;

} // namespace

std::vector<TSectionExactZone> SectionExactZones(const TLine& line)
{
    std::vector<TSectionExactZone> zones;
    for (const TZone& zone : line.Zones)
        zones.push_back({zone.Length.Si, ConstantCoefficient(zone), zone.AmbientTemperature.Si});
    return zones;
}

TSectionModes::TSectionModes(const TSection& section, double outerCoefficient)
    : section_(section)
    , coefficient_(outerCoefficient)
{
    Extended flight = 0;
    for (const TSectionLayer& layer : section_.Layers)
        flight += (Extended(layer.Outer) - layer.Inner) / std::sqrt(Diffusivity(layer));
    step_ = std::numbers::pi_v<Extended> / flight / 8;
    if (coefficient_ == 0.0 && BoreCoefficient(section_) == 0.0)
        modes_.push_back(ModeAt(0));
    // The scan starts below the first mode however weak the convection.
    scanned_ = step_ * 1e-6L;
    for (int halving = 0; halving < 1000 && CountBelow(scanned_) > static_cast<int>(modes_.size()); ++halving)
        scanned_ /= 2;
}

void TSectionModes::Shoot(long double lambda, TSectionMode& mode) const
{
    const std::size_t count = section_.Layers.size();
    mode.Lambda = lambda;
    for (auto* v : {&mode.Mu, &mode.B, &mode.C, &mode.InnerValue, &mode.InnerFlux, &mode.OuterValue, &mode.OuterFlux})
        v->assign(count, 0);
    Extended value = 1;
    Extended flux = BoreCoefficient(section_); // k X' = h_bore X at the bore
    for (std::size_t k = 0; k < count; ++k) {
        const TSectionLayer& layer = section_.Layers[k];
        const Extended conductivity = Conductivity(layer);
        const Extended mu = lambda / std::sqrt(Diffusivity(layer));
        const Extended a = layer.Inner, b = layer.Outer;
        if (k > 0 && std::isfinite(layer.ContactConductance))
            value += flux / layer.ContactConductance; // the outer side is colder by q / hc, q = -F
        mode.Mu[k] = mu;
        mode.InnerValue[k] = value;
        mode.InnerFlux[k] = flux;
        if (lambda == 0) {
            mode.B[k] = value;
            mode.OuterValue[k] = value;
            mode.OuterFlux[k] = 0;
            continue;
        }
        if (a == 0) {
            mode.B[k] = value;
        } else {
            // From X and Z1 = -F / (k mu) at a, by the Wronskian J0 Y1 - Y0 J1
            // = -2 / (pi x).
            const Extended x = mu * a;
            const Extended z1 = -flux / (conductivity * mu);
            const Extended determinant = -2 / (std::numbers::pi_v<Extended> * x);
            mode.B[k] = (value * Y1(x) - Y0(x) * z1) / determinant;
            mode.C[k] = (J0(x) * z1 - J1(x) * value) / determinant;
        }
        const Extended x = mu * b;
        const Extended c = mode.C[k];
        value = mode.B[k] * J0(x) + (c != 0 ? c * Y0(x) : 0);
        flux = -conductivity * mu * (mode.B[k] * J1(x) + (c != 0 ? c * Y1(x) : 0));
        mode.OuterValue[k] = value;
        mode.OuterFlux[k] = flux;
    }
}

long double TSectionModes::Characteristic(long double lambda) const
{
    TSectionMode mode;
    Shoot(lambda, mode);
    return mode.OuterFlux.back() + coefficient_ * mode.OuterValue.back();
}

long double TSectionModes::Value(const TSectionMode& mode, std::size_t layer, long double r) const
{
    if (mode.Lambda == 0)
        return mode.B[layer];
    const Extended x = mode.Mu[layer] * r;
    const Extended c = mode.C[layer];
    return mode.B[layer] * J0(x) + (c != 0 ? c * Y0(x) : 0);
}

// With J0 + i Y0 = M exp(i theta), theta rising, B J0 + C Y0 is M hypot(B,
// C) cos(theta - delta), delta the angle of (B, C): its zeros between s and
// b are the crossings of theta - delta through pi / 2 + m pi. Beyond x = 8
// theta rises by x within 1 / (8 x), far less than the turn that unwraps it.
long long TSectionModes::ZerosBetween(const TSectionMode& mode, std::size_t layer, long double s, long double b)
{
    const Extended pi = std::numbers::pi_v<Extended>;
    const Extended xs = mode.Mu[layer] * s, xb = mode.Mu[layer] * b;
    const Extended start = std::atan2(Y0(xs), J0(xs));
    Extended rise = std::atan2(Y0(xb), J0(xb)) - start;
    rise += 2 * pi * std::round(((xb - xs) - rise) / (2 * pi));
    const Extended delta = std::atan2(mode.C[layer], mode.B[layer]);
    const auto crossings = [&](Extended theta) { return std::floor((theta - delta - pi / 2) / pi); };
    return static_cast<long long>(crossings(start + rise) - crossings(start));
}

int TSectionModes::CountBelow(long double lambda) const
{
    TSectionMode mode;
    Shoot(lambda, mode);
    int changes = 0;
    Extended last = 0;
    const auto see = [&](Extended value) {
        if (value == 0)
            return;
        if (last != 0 && (value < 0) != (last < 0))
            ++changes;
        last = value;
    };
    for (std::size_t k = 0; k < section_.Layers.size(); ++k) {
        const Extended a = section_.Layers[k].Inner, b = section_.Layers[k].Outer;
        const Extended mu = mode.Mu[k];
        see(mode.InnerValue[k]);
        // Samples near the axis, the phase beyond (a sample per unit of x
        // costs far more at the high modes).
        const Extended phaseStart = mu > 0 ? std::clamp(PhaseFrom / mu, a, b) : b;
        const auto samples = static_cast<long long>(std::ceil(mu * (phaseStart - a) / ZeroSampling));
        for (long long j = 1; j <= samples; ++j)
            see(Value(mode, k, a + (phaseStart - a) * Extended(j) / Extended(samples)));
        if (phaseStart < b && Value(mode, k, phaseStart) != 0 && mode.OuterValue[k] != 0) {
            changes += static_cast<int>(ZerosBetween(mode, k, phaseStart, b));
            last = mode.OuterValue[k];
        } else if (phaseStart < b) {
            const auto rest = static_cast<long long>(std::ceil(mu * (b - phaseStart) / ZeroSampling));
            for (long long j = 1; j < rest; ++j)
                see(Value(mode, k, phaseStart + (b - phaseStart) * Extended(j) / Extended(rest)));
        }
        see(mode.OuterValue[k]);
    }
    const Extended value = mode.OuterValue.back();
    const Extended characteristic = mode.OuterFlux.back() + coefficient_ * value;
    // The angle of (r F, X) turns on with r; a mode sits where it meets the
    // outer condition's, and the count has passed it once X (R) has the
    // characteristic's opposite sign.
    const bool past = value == 0 || (characteristic != 0 && (value > 0) != (characteristic > 0));
    return changes + (past ? 1 : 0);
}

TSectionMode TSectionModes::ModeAt(long double lambda) const
{
    TSectionMode mode;
    Shoot(lambda, mode);
    Extended norm = 0, bound = 0;
    for (std::size_t k = 0; k < section_.Layers.size(); ++k) {
        const TSectionLayer& layer = section_.Layers[k];
        const Extended a = layer.Inner, b = layer.Outer;
        const Extended capacity = Capacity(layer);
        if (lambda == 0) {
            norm += capacity * mode.B[k] * mode.B[k] * (b * b - a * a) / 2;
            bound = std::max(bound, std::fabs(mode.B[k]));
            continue;
        }
        // r^2 / 2 (Z0^2 + Z1^2) is the antiderivative of r Z0(mu r)^2.
        const Extended scale = Conductivity(layer) * mode.Mu[k];
        const auto square = [&](Extended r, Extended value, Extended flux) {
            const Extended z1 = flux / scale;
            return r * r / 2 * (value * value + z1 * z1);
        };
        norm += capacity *
                (square(b, mode.OuterValue[k], mode.OuterFlux[k]) - square(a, mode.InnerValue[k], mode.InnerFlux[k]));
        // J0^2 + Y0^2 falls with x, and bounds (B J0 + C Y0)^2 / (B^2 + C^2).
        const Extended x = mode.Mu[k] * a;
        const Extended envelope =
            a == 0 ? std::fabs(mode.B[k]) : std::hypot(mode.B[k], mode.C[k]) * std::sqrt(J0(x) * J0(x) + Y0(x) * Y0(x));
        bound = std::max(bound, envelope);
    }
    mode.Norm = norm;
    mode.Bound = bound;
    return mode;
}

// Finds the modes between low and high, whose counts are given, each alone
// in an interval of its own by halving, then by bracketing.
void TSectionModes::Isolate(long double low, int countLow, long double high, int countHigh, int depth)
{
    if (countHigh == countLow)
        return;
    if (countHigh - countLow > 1 && depth < 200) {
        const Extended middle = (low + high) / 2;
        const int countMiddle = CountBelow(middle);
        Isolate(low, countLow, middle, countMiddle, depth + 1);
        Isolate(middle, countMiddle, high, countHigh, depth + 1);
        return;
    }
    const auto f = [this](Extended lambda) { return Characteristic(lambda); };
    const auto close = [](Extended a, Extended b) { return std::fabs(b - a) <= 1e-15L * std::fabs(a); };
    std::uintmax_t iterations = 200;
    Extended fl = f(low), fh = f(high);
    Extended root = (low + high) / 2;
    if (fl == 0)
        root = low;
    else if (fh == 0)
        root = high;
    else if ((fl < 0) != (fh < 0)) {
        const auto bracket =
            boost::math::tools::toms748_solve(f, Extended(low), Extended(high), fl, fh, close, iterations);
        root = (bracket.first + bracket.second) / 2;
    }
    // Two modes closer than the halving can part (never seen): each at the
    // bracket, so none is lost from the count.
    for (int n = countLow; n < countHigh; ++n)
        modes_.push_back(ModeAt(root));
}

bool TSectionModes::Advance(const std::atomic<bool>* cancel)
{
    const Extended low = scanned_;
    const int countLow = static_cast<int>(modes_.size());
    const Extended high = low + BlockSteps * step_;
    const int countHigh = CountBelow(high);
    std::vector<std::pair<Extended, Extended>> brackets;
    Extended previous = Characteristic(low);
    for (int j = 1; j <= BlockSteps; ++j) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        const Extended at = j == BlockSteps ? high : low + j * step_;
        const Extended here = Characteristic(at);
        if ((here < 0) != (previous < 0) || here == 0)
            brackets.emplace_back(low + (j - 1) * step_, at);
        previous = here;
    }
    // Each sign change holds an odd number of modes: as many changes as the
    // counts differ by means one mode in each.
    if (static_cast<int>(brackets.size()) == countHigh - countLow) {
        for (const auto& [from, to] : brackets)
            Isolate(from, 0, to, 1, 0);
    } else {
        Isolate(low, countLow, high, countHigh, 0);
    }
    scanned_ = high;
    return true;
}

bool TSectionModes::Find(int count, const std::atomic<bool>* cancel)
{
    while (static_cast<int>(modes_.size()) < count)
        if (!Advance(cancel))
            return false;
    return true;
}

namespace {

// The quantities a set of values holds, in TSectionExactValues' order: bore,
// surface, mean, each layer's mean, then each interface's two sides.
std::size_t QuantityCount(const TSection& section)
{
    return 3 + section.Layers.size() + 2 * (section.Layers.size() - 1);
}

TSectionExactValues ValuesOf(const TSection& section, const std::vector<Extended>& quantities)
{
    const std::size_t layers = section.Layers.size();
    TSectionExactValues values;
    values.Bore = Store(quantities[0]);
    values.Surface = Store(quantities[1]);
    values.Mean = Store(quantities[2]);
    for (std::size_t k = 0; k < layers; ++k)
        values.LayerMeans.push_back(Store(quantities[3 + k]));
    for (std::size_t k = 0; k + 1 < layers; ++k)
        values.Interfaces.push_back({Store(quantities[3 + layers + 2 * k]), Store(quantities[4 + layers + 2 * k])});
    return values;
}

// Each layer's integral of r X and the values at its ends as the quantities.
std::vector<Extended> Quantities(const TSection& section, const std::vector<Extended>& integrals,
                                 const std::vector<Extended>& inner, const std::vector<Extended>& outer)
{
    const std::size_t layers = section.Layers.size();
    std::vector<Extended> q(QuantityCount(section));
    q[0] = inner.front();
    q[1] = outer.back();
    Extended total = 0;
    for (std::size_t k = 0; k < layers; ++k) {
        const Extended a = section.Layers[k].Inner, b = section.Layers[k].Outer;
        q[3 + k] = 2 * integrals[k] / ((b - a) * (b + a));
        total += integrals[k];
    }
    const Extended a = section.Layers.front().Inner, b = section.Layers.back().Outer;
    q[2] = 2 * total / ((b - a) * (b + a));
    for (std::size_t k = 0; k + 1 < layers; ++k) {
        q[3 + layers + 2 * k] = outer[k];
        q[4 + layers + 2 * k] = inner[k + 1];
    }
    return q;
}

std::vector<Extended> ModeQuantities(const TSection& section, const TSectionMode& mode)
{
    std::vector<Extended> integrals;
    for (std::size_t k = 0; k < section.Layers.size(); ++k) {
        const TSectionLayer& layer = section.Layers[k];
        const Extended a = layer.Inner, b = layer.Outer;
        // (r X)' integrates through (r k X')' = -lambda^2 rho c r X.
        integrals.push_back(mode.Lambda == 0 ? mode.B[k] * (b * b - a * a) / 2
                                             : (a * mode.InnerFlux[k] - b * mode.OuterFlux[k]) /
                                                   (Capacity(layer) * mode.Lambda * mode.Lambda));
    }
    return Quantities(section, integrals, mode.InnerValue, mode.OuterValue);
}

} // namespace

TSectionExact::TSectionExact(const TSection& section, std::vector<TSectionExactZone> zones, double speed,
                             const std::atomic<bool>* cancel)
    : section_(section)
    , speed_(speed)
    , cancel_(cancel)
{
    if (section_.Layers.empty() || zones.empty())
        throw std::invalid_argument("a section needs layers, and a line zones");
    if (!(speed_ > 0.0 && std::isfinite(speed_)))
        throw std::invalid_argument("the speed must be positive");
    if (!(BoreCoefficient(section_) >= 0.0 && std::isfinite(BoreCoefficient(section_))))
        throw std::invalid_argument("the bore's coefficient must be finite and not negative");
    for (std::size_t k = 0; k < section_.Layers.size(); ++k) {
        const TSectionLayer& layer = section_.Layers[k];
        if (!(layer.Outer > layer.Inner && layer.Inner >= 0.0) ||
            (k > 0 && layer.Inner != section_.Layers[k - 1].Outer))
            throw std::invalid_argument("layer " + std::to_string(k + 1) + " does not follow the layer inside");
        if (!(layer.ContactConductance > 0.0))
            throw std::invalid_argument("layer " + std::to_string(k + 1) + "'s contact conductance must be positive");
        entry_.Constant.push_back(layer.InitialTemperature);
        entry_.Logarithm.push_back(0);
    }
    double start = 0.0;
    for (const TSectionExactZone& zone : zones) {
        if (!(zone.Length > 0.0 && std::isfinite(zone.Length)) ||
            !(zone.Coefficient >= 0.0 && std::isfinite(zone.Coefficient)))
            throw std::invalid_argument("a zone needs a positive length and a finite coefficient not negative");
        zones_.emplace_back(start, start + zone.Length, TSectionModes(section_, zone.Coefficient));
        zones_.back().Profile = SteadyProfile(zone.Coefficient, zone.Ambient);
        start += zone.Length;
    }
    for (std::size_t k = 1; k < zones_.size(); ++k)
        CarryInto(k);
}

namespace {

TSection CheckedSection(const TLine& line)
{
    if (const std::optional<TLineProblem> problem = CheckLine(line))
        throw std::invalid_argument(problem->Key + ": " + problem->Message);
    auto section = SectionOf(line);
    if (const auto* problem = std::get_if<TLineProblem>(&section))
        throw std::invalid_argument(problem->Key + ": " + problem->Message);
    return std::get<TSection>(section);
}

} // namespace

TSectionExact::TSectionExact(const TLine& line, const std::atomic<bool>* cancel)
    : TSectionExact(CheckedSection(line), SectionExactZones(line), line.Wire.Speed.Si, cancel)
{}

// With air in the bore and outside at different temperatures a steady heat
// flow Q' (W/m) crosses the wall: in each layer T = P + Q ln r with Q = -Q'
// / (2 pi k), dropping Q' / (2 pi r hc) across each contact. With one
// surface insulated the steady section is at the other's ambient; with
// both, it has none and the modes' uniform one takes the mean.
TSectionExact::Steady TSectionExact::SteadyProfile(double coefficient, double ambient) const
{
    const std::size_t layers = section_.Layers.size();
    Steady steady{std::vector<Extended>(layers, 0), std::vector<Extended>(layers, 0)};
    const Extended bore = BoreCoefficient(section_);
    const Extended boreAmbient = section_.BoreAmbientTemperature.value_or(ambient);
    const Extended pi = std::numbers::pi_v<Extended>;
    if (coefficient > 0.0 && bore > 0) {
        const Extended inner = section_.Layers.front().Inner, outer = section_.Layers.back().Outer;
        Extended resistance = 1 / (2 * pi * inner * bore) + 1 / (2 * pi * outer * coefficient);
        for (std::size_t k = 0; k < layers; ++k) {
            const TSectionLayer& layer = section_.Layers[k];
            resistance += std::log(Extended(layer.Outer) / layer.Inner) / (2 * pi * Conductivity(layer));
            if (k > 0 && std::isfinite(layer.ContactConductance))
                resistance += 1 / (2 * pi * layer.Inner * layer.ContactConductance);
        }
        const Extended flow = (boreAmbient - ambient) / resistance;
        Extended value = boreAmbient - flow / (2 * pi * inner * bore);
        for (std::size_t k = 0; k < layers; ++k) {
            const TSectionLayer& layer = section_.Layers[k];
            if (k > 0 && std::isfinite(layer.ContactConductance))
                value -= flow / (2 * pi * layer.Inner * layer.ContactConductance);
            steady.Logarithm[k] = -flow / (2 * pi * Conductivity(layer));
            steady.Constant[k] = value - steady.Logarithm[k] * std::log(Extended(layer.Inner));
            value = steady.Constant[k] + steady.Logarithm[k] * std::log(Extended(layer.Outer));
        }
        return steady;
    }
    const Extended uniform = coefficient > 0.0 ? Extended(ambient) : bore > 0 ? boreAmbient : 0;
    std::fill(steady.Constant.begin(), steady.Constant.end(), uniform);
    return steady;
}

long double TSectionExact::SteadyAt(const Steady& steady, std::size_t layer, long double r) const
{
    return steady.Constant[layer] + (steady.Logarithm[layer] != 0 ? steady.Logarithm[layer] * std::log(r) : 0);
}

TSectionExactValues TSectionExact::SteadyValues(const Steady& steady) const
{
    std::vector<Extended> integrals, inner, outer;
    for (std::size_t k = 0; k < section_.Layers.size(); ++k) {
        const Extended a = section_.Layers[k].Inner, b = section_.Layers[k].Outer;
        const Extended p = steady.Constant[k], q = steady.Logarithm[k];
        integrals.push_back(UniformMoment(b, 1, p, q) - UniformMoment(a, 1, p, q));
        inner.push_back(a > 0 ? SteadyAt(steady, k, a) : p);
        outer.push_back(SteadyAt(steady, k, b));
    }
    return ValuesOf(section_, Quantities(section_, integrals, inner, outer));
}

// The integral of rho c r f X over the section for a profile f of P + Q ln r
// in each layer.
long double TSectionExact::Projection(const TSectionMode& mode, const Steady& profile) const
{
    Extended sum = 0;
    for (std::size_t k = 0; k < section_.Layers.size(); ++k) {
        const TSectionLayer& layer = section_.Layers[k];
        const Extended p = profile.Constant[k], q = profile.Logarithm[k];
        if (mode.Lambda == 0) {
            sum += mode.B[k] * (UniformMoment(layer.Outer, Capacity(layer), p, q) -
                                UniformMoment(layer.Inner, Capacity(layer), p, q));
            continue;
        }
        const Extended k0 = Conductivity(layer);
        sum += (LogMoment(layer.Outer, mode.OuterValue[k], mode.OuterFlux[k], k0, p, q) -
                LogMoment(layer.Inner, mode.InnerValue[k], mode.InnerFlux[k], k0, p, q)) /
               (mode.Lambda * mode.Lambda);
    }
    return sum;
}

// The weight is rho c r alone: a contact holds no heat, and the jumps q / hc
// it makes in two modes cancel in Green's identity, as they do here.
// The integral of rho c r X Y over the section for a mode X of one zone and
// Y of the next. The two meet the same bore and contact conditions, so by
// Green's identity only the outer surface's coefficients part them: R X(R)
// Y(R) (h' - h) / (mu'^2 - mu^2). For two close modes that quotient has lost
// its digits, and the integral is taken by quadrature.
long double TSectionExact::Overlap(const TSectionModes& from, std::size_t before, const TSectionModes& to,
                                   std::size_t after) const
{
    const TSectionMode& x = from.Modes()[before];
    const TSectionMode& y = to.Modes()[after];
    if (from.OuterCoefficient() == to.OuterCoefficient())
        return before == after ? y.Norm : 0;
    const Extended gap = y.Lambda - x.Lambda;
    if (std::fabs(gap) > 1e-3L * std::max(x.Lambda, y.Lambda))
        return Extended(section_.OuterRadius()) * x.OuterValue.back() * y.OuterValue.back() *
               (Extended(to.OuterCoefficient()) - from.OuterCoefficient()) / (gap * (y.Lambda + x.Lambda));
    Extended sum = 0;
    for (std::size_t k = 0; k < section_.Layers.size(); ++k) {
        const TSectionLayer& layer = section_.Layers[k];
        const Extended a = layer.Inner, b = layer.Outer;
        // Twenty points on each four radians of the faster mode: their
        // product turns by eight at most, where Gauss' error is ~1e-24.
        const Extended fastest = std::max({x.Mu[k], y.Mu[k], Extended(4) / (b - a)});
        const auto panels = static_cast<long long>(std::ceil((b - a) * fastest / 4));
        quadraturePoints_ += 20 * panels;
        const Extended capacity = Capacity(layer);
        const auto integrand = [&](Extended r) { return capacity * r * from.Value(x, k, r) * to.Value(y, k, r); };
        for (long long j = 0; j < panels; ++j)
            sum += boost::math::quadrature::gauss<Extended, 20>::integrate(
                integrand, a + (b - a) * Extended(j) / Extended(panels),
                a + (b - a) * Extended(j + 1) / Extended(panels));
    }
    return sum;
}

long double TSectionExact::Coefficient(std::size_t zone, std::size_t n) const
{
    const Zone& here = zones_[zone];
    const TSectionMode& mode = here.Modes.Modes()[n];
    const Steady& before = zone == 0 ? entry_ : zones_[zone - 1].Profile;
    Steady step = before;
    for (std::size_t k = 0; k < step.Constant.size(); ++k) {
        step.Constant[k] -= here.Profile.Constant[k];
        step.Logarithm[k] -= here.Profile.Logarithm[k];
    }
    Extended sum = Projection(mode, step);
    for (std::size_t m = 0; m < here.Incoming.size(); ++m)
        sum += here.Incoming[m] * Overlap(zones_[zone - 1].Modes, m, here.Modes, n);
    return sum / mode.Norm;
}

bool TSectionExact::EnsureCoefficients(std::size_t zone, int count)
{
    Zone& here = zones_[zone];
    if (static_cast<int>(here.Coefficients.size()) >= count)
        return true;
    if (count > SectionExactMaxTerms || Cancelled())
        return false;
    if (!here.Modes.Find(count, cancel_))
        return false;
    while (here.Coefficients.size() < here.Modes.Modes().size()) {
        if (Cancelled() || quadraturePoints_ > SectionExactMaxQuadraturePoints)
            return false;
        here.Coefficients.push_back(Coefficient(zone, here.Coefficients.size()));
    }
    return true;
}

// The profile at the end of zone next - 1 as the weights of its modes there,
// until what is left out is below CarriedTolerance, or the cap.
void TSectionExact::CarryInto(std::size_t next)
{
    const std::size_t from = next - 1;
    const Extended time = (Extended(zones_[from].End) - zones_[from].Start) / speed_;
    const Extended spacing = zones_[from].Modes.Spacing();
    const Extended perSpacing = ModesPerSpacing(section_);
    Extended scale = 0;
    bool complete = false;
    std::vector<Extended> incoming;
    for (std::size_t n = 0;; ++n) {
        if (!EnsureCoefficients(from, static_cast<int>(n + 1)))
            break;
        const TSectionMode& mode = zones_[from].Modes.Modes()[n];
        const Extended coefficient = zones_[from].Coefficients[n];
        incoming.push_back(coefficient * std::exp(-mode.Lambda * mode.Lambda * time));
        scale = std::max(scale, std::fabs(coefficient) * mode.Bound);
        if (TailBound(scale, mode.Lambda, time, spacing, perSpacing) <= CarriedTolerance) {
            complete = true;
            break;
        }
    }
    zones_[next].Incoming = std::move(incoming);
    zones_[next].Carried = zones_[from].Carried && complete;
}

template <class Weights>
TSectionExact::Sum TSectionExact::SumSeries(std::size_t zone, long double time, std::size_t count, Weights weights)
{
    const Extended spacing = zones_[zone].Modes.Spacing();
    const Extended perSpacing = ModesPerSpacing(section_);
    Sum sum;
    sum.Values.assign(count, 0);
    Extended scale = 0;
    for (std::size_t n = 0;; ++n) {
        if (!EnsureCoefficients(zone, static_cast<int>(n + 1))) {
            sum.Terms = static_cast<int>(n);
            sum.Converged = false;
            return sum;
        }
        const TSectionMode& mode = zones_[zone].Modes.Modes()[n];
        const Extended coefficient = zones_[zone].Coefficients[n];
        const Extended factor = coefficient * std::exp(-mode.Lambda * mode.Lambda * time);
        const std::vector<Extended> weight = weights(mode);
        for (std::size_t q = 0; q < count; ++q)
            sum.Values[q] += factor * weight[q];
        scale = std::max(scale, std::fabs(coefficient) * mode.Bound);
        if (TailBound(scale, mode.Lambda, time, spacing, perSpacing) <= SectionExactTolerance) {
            sum.Terms = static_cast<int>(n + 1);
            return sum;
        }
    }
}

// A partial sum is no temperature: nothing to show by mistake.
TSectionExactValues TSectionExact::Unsettled() const
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    TSectionExactValues values;
    values.Bore = values.Surface = values.Mean = none;
    values.LayerMeans.assign(section_.Layers.size(), none);
    values.Interfaces.assign(section_.Layers.size() - 1, {none, none});
    values.Converged = false;
    return values;
}

double TSectionExact::Length() const { return zones_.back().End; }

std::size_t TSectionExact::ZoneAt(double z) const
{
    if (!(z >= 0.0 && z <= Length()))
        throw std::out_of_range("z = " + std::to_string(z) + " m lies outside the line (0 to " +
                                std::to_string(Length()) + " m)");
    std::size_t k = 0;
    while (z > zones_[k].End)
        ++k;
    return k;
}

TSectionExactValues TSectionExact::At(double z)
{
    const std::size_t zone = ZoneAt(z);
    if (z == 0.0)
        return SteadyValues(entry_);
    const Zone& here = zones_[zone];
    const Extended time = (Extended(z) - here.Start) / speed_;
    const Sum sum = SumSeries(zone, time, QuantityCount(section_),
                              [this](const TSectionMode& mode) { return ModeQuantities(section_, mode); });
    TSectionExactValues values = SteadyValues(zones_[zone].Profile);
    values.Bore = Store(values.Bore + sum.Values[0]);
    values.Surface = Store(values.Surface + sum.Values[1]);
    values.Mean = Store(values.Mean + sum.Values[2]);
    const std::size_t layers = section_.Layers.size();
    for (std::size_t k = 0; k < layers; ++k)
        values.LayerMeans[k] = Store(values.LayerMeans[k] + sum.Values[3 + k]);
    for (std::size_t k = 0; k + 1 < layers; ++k) {
        values.Interfaces[k].Inside = Store(values.Interfaces[k].Inside + sum.Values[3 + layers + 2 * k]);
        values.Interfaces[k].Outside = Store(values.Interfaces[k].Outside + sum.Values[4 + layers + 2 * k]);
    }
    values.Terms = sum.Terms;
    values.Converged = sum.Converged && zones_[zone].Carried;
    if (!values.Converged) {
        const int terms = values.Terms;
        values = Unsettled();
        values.Terms = terms;
    }
    return values;
}

std::optional<double> TSectionExact::TemperatureAt(double z, double r)
{
    if (!(r >= section_.Layers.front().Inner && r <= section_.OuterRadius()))
        throw std::out_of_range("the radius lies outside the section");
    std::size_t layer = 0;
    while (r > section_.Layers[layer].Outer)
        ++layer;
    const std::size_t zone = ZoneAt(z);
    if (z == 0.0)
        return section_.Layers[layer].InitialTemperature;
    const Extended time = (Extended(z) - zones_[zone].Start) / speed_;
    const TSectionModes& modes = zones_[zone].Modes;
    const Sum sum = SumSeries(
        zone, time, 1, [&](const TSectionMode& mode) { return std::vector<Extended>{modes.Value(mode, layer, r)}; });
    if (!sum.Converged || !zones_[zone].Carried)
        return std::nullopt;
    return Store(SteadyAt(zones_[zone].Profile, layer, r) + sum.Values[0]);
}

std::vector<TSectionExactValues> SectionExactAlongPath(std::span<const double> z, TSectionExact& exact)
{
    std::vector<TSectionExactValues> values(z.size());
    std::vector<std::vector<std::size_t>> rowsOfZone(exact.zones_.size());
    for (std::size_t row = 0; row < z.size(); ++row) {
        const std::size_t zone = exact.ZoneAt(z[row]);
        if (z[row] == 0.0)
            values[row] = exact.At(0.0);
        else
            rowsOfZone[zone].push_back(row);
    }
    for (std::vector<std::size_t>& rows : rowsOfZone) {
        std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) { return z[a] > z[b]; });
        bool failed = false;
        for (const std::size_t row : rows) {
            failed = failed || exact.Cancelled();
            if (!failed) {
                values[row] = exact.At(z[row]);
                failed = !values[row].Converged;
            }
            if (failed)
                values[row] = exact.Unsettled();
        }
    }
    return values;
}

double CapacityWeightedMean(const TSection& section, const TSectionExactValues& values)
{
    Extended sum = 0, total = 0;
    for (std::size_t k = 0; k < section.Layers.size(); ++k) {
        const TSectionLayer& layer = section.Layers[k];
        const Extended weight =
            Capacity(layer) * (Extended(layer.Outer) - layer.Inner) * (Extended(layer.Outer) + layer.Inner);
        sum += weight * values.LayerMeans.at(k);
        total += weight;
    }
    return Store(sum / total);
}
