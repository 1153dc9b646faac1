#include "line/LineMarch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "calc/March.h"
#include "line/Correlations.h"
#include "line/Enthalpy.h"

namespace {

const TUnit& UnitOf(TQuantityKind kind, const char* spelling)
{
    const TUnit* unit = FindUnit(kind, spelling);
    if (!unit)
        throw std::logic_error(std::string("no unit ") + spelling);
    return *unit;
}

double Celsius(const TQuantity& temperature)
{
    // Found once: the search normalises spellings, too slow for every zone of every march.
    static const TUnit& celsius = UnitOf(TQuantityKind::Temperature, "\xC2\xB0" "C");
    return ValueIn(temperature, celsius);
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// The radial operator of the finite volumes, scaled by dr^2 / alpha: node j
// at radius j dr holds the ring between (j - 1/2) dr and (j + 1/2) dr (a
// disc at the axis, a half ring at the surface), of area a_j dr^2 pi with
// a_0 = 1/4, a_j = 2 j, a_N = N - 1/4; the faces between them conduct in
// proportion to their radius; the surface loses 2 Bi per unit of
// temperature above the ambient.
struct RadialOperator {
    std::vector<double> Lower; // towards the axis
    std::vector<double> Upper; // towards the surface
    std::vector<double> Area;  // a_j
};

RadialOperator Operator(int layers)
{
    const auto count = static_cast<std::size_t>(layers) + 1;
    RadialOperator op{std::vector<double>(count, 0.0), std::vector<double>(count, 0.0), std::vector<double>(count)};
    const double N = layers;
    op.Area[0] = 0.25;
    op.Upper[0] = 1.0 / op.Area[0];
    for (std::size_t j = 1; j < count - 1; ++j) {
        const double radius = static_cast<double>(j);
        op.Area[j] = 2.0 * radius;
        op.Lower[j] = 2.0 * (radius - 0.5) / op.Area[j];
        op.Upper[j] = 2.0 * (radius + 0.5) / op.Area[j];
    }
    op.Area[count - 1] = N - 0.25;
    op.Lower[count - 1] = 2.0 * (N - 0.5) / op.Area[count - 1];
    return op;
}

// I - (kappa / 2) K for one step, factorised for the Thomas algorithm; the
// Crank-Nicolson right-hand side (I + (kappa / 2) K) theta is 2 theta minus
// this matrix times theta.
struct StepMatrix {
    std::vector<double> Lower, Diagonal, Upper; // the matrix
    std::vector<double> Multiplier;             // of the elimination, row j by row j - 1
    std::vector<double> InversePivot;
    std::vector<double> Explicit;               // 2 - Diagonal
};

// Into m, whose storage is reused from one interval to the next.
void Factorise(const RadialOperator& op, double kappa, double biot, StepMatrix& m)
{
    const std::size_t count = op.Area.size();
    for (auto* v : {&m.Lower, &m.Diagonal, &m.Upper, &m.Multiplier, &m.InversePivot, &m.Explicit})
        v->resize(count);
    const double half = kappa / 2.0;
    for (std::size_t j = 0; j < count; ++j) {
        m.Lower[j] = -half * op.Lower[j];
        m.Upper[j] = -half * op.Upper[j];
        m.Diagonal[j] = 1.0 + half * (op.Lower[j] + op.Upper[j]);
    }
    m.Diagonal[count - 1] += half * 2.0 * biot / op.Area[count - 1];
    double pivot = m.Diagonal[0];
    m.InversePivot[0] = 1.0 / pivot;
    for (std::size_t j = 1; j < count; ++j) {
        m.Multiplier[j] = m.Lower[j] * m.InversePivot[j - 1];
        pivot = m.Diagonal[j] - m.Multiplier[j] * m.Upper[j - 1];
        m.InversePivot[j] = 1.0 / pivot;
    }
    for (std::size_t j = 0; j < count; ++j)
        m.Explicit[j] = 2.0 - m.Diagonal[j];
}

// One step: Crank-Nicolson (crankNicolson) or an implicit Euler step of half
// the length, which has the same matrix.
void Step(const StepMatrix& m, std::vector<double>& theta, std::vector<double>& work, bool crankNicolson)
{
    const std::size_t last = theta.size() - 1;
    if (crankNicolson) {
        double previous = m.Explicit[0] * theta[0] - m.Upper[0] * theta[1];
        work[0] = previous;
        for (std::size_t j = 1; j < last; ++j) {
            const double rhs = m.Explicit[j] * theta[j] - m.Lower[j] * theta[j - 1] - m.Upper[j] * theta[j + 1];
            previous = rhs - m.Multiplier[j] * previous;
            work[j] = previous;
        }
        const double rhs = m.Explicit[last] * theta[last] - m.Lower[last] * theta[last - 1];
        work[last] = rhs - m.Multiplier[last] * previous;
    } else {
        work[0] = theta[0];
        for (std::size_t j = 1; j <= last; ++j)
            work[j] = theta[j] - m.Multiplier[j] * work[j - 1];
    }
    theta[last] = work[last] * m.InversePivot[last];
    for (std::size_t j = last; j-- > 0;)
        theta[j] = (work[j] - m.Upper[j] * theta[j + 1]) * m.InversePivot[j];
}

double AreaMean(const RadialOperator& op, const std::vector<double>& theta)
{
    double sum = 0.0;
    for (std::size_t j = 0; j < theta.size(); ++j)
        sum += op.Area[j] * theta[j];
    const double N = static_cast<double>(theta.size() - 1);
    return sum / (N * N);
}

struct Physics {
    double Radius;       // m
    double Diffusivity;  // m²/s
    double Speed;        // m/s
    double Initial;      // C
    double Conductivity; // W/(m K)
};

struct ConstantProperties {
    double Density, SpecificHeat, Conductivity;
};

ConstantProperties ConstantsOf(const TMaterial& m)
{
    return {ConstantOf(m.DensityTable, m.Density), ConstantOf(m.SpecificHeatTable, m.SpecificHeat),
            ConstantOf(m.ConductivityTable, m.Conductivity)};
}

// The diffusivity at the initial temperature, where the properties vary: it
// only sizes the parts of each zone's start then.
Physics PhysicsOf(const TLine& line)
{
    const TMaterial& m = line.Material;
    const double t = line.Wire.InitialTemperature.Si;
    auto at = [t](const TPropertyTable& table, const TQuantity& constant) {
        return table.Empty() ? constant.Si : table.At(t);
    };
    return {line.Wire.Diameter.Si / 2.0,
            at(m.ConductivityTable, m.Conductivity) / (at(m.DensityTable, m.Density) * at(m.SpecificHeatTable, m.SpecificHeat)),
            line.Wire.Speed.Si, Celsius(line.Wire.InitialTemperature), at(m.ConductivityTable, m.Conductivity)};
}

std::int64_t TotalSteps(const TAccurateGrid& grid)
{
    std::int64_t total = 0;
    for (const std::int64_t steps : grid.Steps)
        total += steps;
    return total;
}

double Work(const TAccurateGrid& grid) { return static_cast<double>(grid.Layers) * static_cast<double>(TotalSteps(grid)); }

TAccurateGrid Scaled(const TAccurateGrid& grid, double radialFactor, double axialFactor)
{
    TAccurateGrid scaled{static_cast<int>(std::ceil(grid.Layers * radialFactor)), {}};
    for (const std::int64_t steps : grid.Steps)
        scaled.Steps.push_back(static_cast<std::int64_t>(std::ceil(static_cast<double>(steps) * axialFactor)));
    return scaled;
}

TAccurateGrid Doubled(const TAccurateGrid& grid)
{
    TAccurateGrid doubled{grid.Layers * 2, {}};
    for (const std::int64_t steps : grid.Steps)
        doubled.Steps.push_back(steps * 2);
    return doubled;
}

// The error of the finer of two runs, the coarser with half its layers and
// steps: second order, so the finer's error is a third of their difference.
double FinerError(double finer, double coarser) { return std::fabs(finer - coarser) / 3.0; }

} // namespace

std::vector<TReportPoint> ReportPoints(const TLine& line)
{
    std::vector<TReportPoint> points{{0.0, 0}};
    double start = 0.0;
    for (std::size_t zone = 0; zone < line.Zones.size(); ++zone) {
        const double length = line.Zones[zone].Length.Si;
        const double end = start + length;
        const int index = static_cast<int>(zone);
        if (line.Solver.ReportInterval) {
            const double interval = line.Solver.ReportInterval->Si;
            // Rows closer to the end than a millionth of the interval would
            // only repeat it.
            for (std::int64_t k = 1;; ++k) {
                const double z = start + static_cast<double>(k) * interval;
                if (!(z < end - interval * 1e-6))
                    break;
                points.push_back({z, index});
            }
        } else {
            for (int k = 1; k < DefaultRowsPerZone; ++k)
                points.push_back({start + length * k / DefaultRowsPerZone, index});
        }
        points.push_back({end, index});
        start = end;
    }
    return points;
}

namespace {

constexpr double StefanBoltzmann = 5.670374419e-8; // W/(m² K⁴), CODATA 2018 (exact since the 2019 SI)

// Constant properties and convection at a constant coefficient: the march is
// linear in the excess over the zone's ambient, and each interval's matrix is
// factorised once.
class LinearStepper {
public:
    LinearStepper(const TLine& line, int layers)
        : line_(line), constants_(ConstantsOf(line.Material)), physics_(PhysicsOf(line)), op_(Operator(layers)),
          dr_(physics_.Radius / layers),
          theta_(static_cast<std::size_t>(layers) + 1), work_(theta_.size())
    {
        ambient_ = Celsius(line.Zones.front().AmbientTemperature);
        std::fill(theta_.begin(), theta_.end(), physics_.Initial - ambient_);
    }
    void EnterZone(int zone)
    {
        const TZone& here = line_.Zones[static_cast<std::size_t>(zone)];
        const double next = Celsius(here.AmbientTemperature);
        for (double& value : theta_)
            value += ambient_ - next;
        ambient_ = next;
        coefficient_ = ConstantCoefficient(here);
    }
    void BeginInterval(double timeStep)
    {
        timeStep_ = timeStep;
        const double kappa = physics_.Diffusivity * timeStep / (dr_ * dr_);
        Factorise(op_, kappa, coefficient_ * physics_.Radius / constants_.Conductivity, matrix_);
    }
    // One Crank-Nicolson step, or one implicit Euler half-step.
    void Step(bool crankNicolson, TZoneBalance& balance)
    {
        const double before = theta_.back();
        ::Step(matrix_, theta_, work_, crankNicolson);
        // The surface's loss per kilogram of wire: 2 pi R h theta dt over rho pi R².
        const double perKilogram = 2.0 * coefficient_ / (constants_.Density * physics_.Radius);
        balance.Convection += crankNicolson ? perKilogram * timeStep_ * (before + theta_.back()) / 2.0
                                            : perKilogram * timeStep_ / 2.0 * theta_.back();
        balance.CoefficientLow = balance.CoefficientHigh = coefficient_;
    }
    // The wire's enthalpy per kilogram, from its mean.
    double Enthalpy() const { return constants_.SpecificHeat * Mean(); }
    double Axis() const { return theta_.front() + ambient_; }
    double Surface() const { return theta_.back() + ambient_; }
    double Mean() const { return AreaMean(op_, theta_) + ambient_; }
    void Nodes(std::vector<double>& nodes) const
    {
        nodes.resize(theta_.size());
        for (std::size_t j = 0; j < theta_.size(); ++j)
            nodes[j] = theta_[j] + ambient_;
    }

private:
    const TLine& line_;
    ConstantProperties constants_;
    Physics physics_;
    RadialOperator op_;
    double dr_;
    std::vector<double> theta_, work_;
    double ambient_ = 0.0;
    double coefficient_ = 0.0;
    double timeStep_ = 0.0;
    StepMatrix matrix_;
};

// Properties that change with temperature, latent heat, radiation and a
// coefficient that follows the surface: the same finite volumes, marched in
// the enthalpy per unit volume so that energy is conserved exactly, each
// step's nonlinear equations solved by Newton's method on the tridiagonal
// Jacobian with a backtracking line search.
class NonlinearStepper {
public:
    NonlinearStepper(const TLine& line, int layers)
        : line_(line), material_(line.Material), physics_(PhysicsOf(line)), op_(Operator(layers)),
          layers_(layers), dr_(physics_.Radius / layers), temperature_(static_cast<std::size_t>(layers) + 1),
          massPerMetre_(material_.Density(line.Wire.InitialTemperature.Si) * physics_.Radius * physics_.Radius)
    {
        std::fill(temperature_.begin(), temperature_.end(), line.Wire.InitialTemperature.Si);
        const std::size_t count = temperature_.size();
        for (auto* v : {&next_, &old_, &residual_, &lower_, &diagonal_, &upper_, &change_, &oldFlux_, &trial_,
                        &oldEnthalpy_, &stageEnthalpy_, &base_, &known_, &zero_})
            v->assign(count, 0.0);
        faceRadius_.resize(count);
        for (std::size_t j = 0; j < count; ++j)
            faceRadius_[j] = 2.0 * (static_cast<double>(j) + 0.5); // the outer face of node j, over dr
    }
    void EnterZone(int zone)
    {
        zone_ = &line_.Zones[static_cast<std::size_t>(zone)];
        ambient_ = zone_->AmbientTemperature.Si;
        surroundings_ = zone_->SurroundingsTemperature ? zone_->SurroundingsTemperature->Si : ambient_;
        emissivity_ = zone_->Emissivity.Si;
    }
    void BeginInterval(double timeStep) { timeStep_ = timeStep; }
    void Step(bool secondOrder, TZoneBalance& balance);
    double Enthalpy() const
    {
        double sum = 0.0;
        for (std::size_t j = 0; j < temperature_.size(); ++j)
            sum += op_.Area[j] * material_.Enthalpy(temperature_[j]);
        // Sum of a_j dr² pi E_j over rho pi R², with the a_j summing to N².
        return sum / (static_cast<double>(layers_) * layers_) * physics_.Radius * physics_.Radius / massPerMetre_;
    }
    double Axis() const { return temperature_.front() - KelvinAtZeroCelsius; }
    double Surface() const { return temperature_.back() - KelvinAtZeroCelsius; }
    double Mean() const { return AreaMean(op_, temperature_) - KelvinAtZeroCelsius; }
    void Nodes(std::vector<double>& nodes) const
    {
        nodes.resize(temperature_.size());
        for (std::size_t j = 0; j < temperature_.size(); ++j)
            nodes[j] = temperature_[j] - KelvinAtZeroCelsius;
    }

private:
    double Coefficient(double surface) const { return ZoneCoefficient(line_, *zone_, surface); }
    double Convection(double surface) const { return Coefficient(surface) * (surface - ambient_); }
    double Radiation(double surface) const
    {
        return emissivity_ * StefanBoltzmann *
               (surface * surface * surface * surface - surroundings_ * surroundings_ * surroundings_ * surroundings_);
    }
    // The net conduction into each node less the surface's loss, per unit
    // length over pi: what dE/dt times a_j dr² balances.
    void Fluxes(const std::vector<double>& t, std::vector<double>& flux) const
    {
        const std::size_t last = t.size() - 1;
        double inner = 0.0; // through the face below the node (none at the axis)
        for (std::size_t j = 0; j < last; ++j) {
            const double face = faceRadius_[j] * material_.Conductivity((t[j] + t[j + 1]) / 2.0) * (t[j + 1] - t[j]);
            flux[j] = face - inner;
            inner = face;
        }
        flux[last] = -inner - 2.0 * physics_.Radius * (Convection(t[last]) + Radiation(t[last]));
    }
    const TLine& line_;
    TMaterialModel material_;
    Physics physics_;
    RadialOperator op_;
    int layers_;
    double dr_;
    std::vector<double> temperature_;
    double massPerMetre_; // over pi
    void Solve(const std::vector<double>& base, const std::vector<double>& known, double span, double weight);
    std::vector<double> next_, old_, residual_, lower_, diagonal_, upper_, change_, oldFlux_, trial_;
    std::vector<double> oldEnthalpy_, stageEnthalpy_, base_, known_, zero_;
    std::vector<double> faceRadius_;
    const TZone* zone_ = nullptr;
    double ambient_ = 0.0, surroundings_ = 0.0, emissivity_ = 0.0;
    double timeStep_ = 0.0;
};

// Per unit length and over pi, node j balances a_j dr² dE/dt against the
// faces' 2 (j ± 1/2) k (T_{j±1} - T_j) and, at the surface, the loss 2 R q.
// Solve finds the T' of a_j dr² (E(T') - base_j) / span = weight G(T') + known_j.
void NonlinearStepper::Solve(const std::vector<double>& base, const std::vector<double>& known, double span,
                             double weight)
{
    const std::size_t count = temperature_.size();
    const std::size_t last = count - 1;
    const double scale = dr_ * dr_ / span;
    std::vector<double>& flux = residual_;
    auto residualOf = [&](const std::vector<double>& t, std::vector<double>& out) {
        Fluxes(t, out);
        double largest = 0.0;
        for (std::size_t j = 0; j < count; ++j) {
            out[j] = op_.Area[j] * scale * (material_.Enthalpy(t[j]) - base[j]) - weight * out[j] - known[j];
            largest = std::max(largest, std::fabs(out[j]));
        }
        return largest;
    };
    next_ = temperature_;
    double norm = residualOf(next_, flux);
    for (int iteration = 0; iteration < 60; ++iteration) {
        // The Jacobian of the residual, tridiagonal.
        for (std::size_t j = 0; j < count; ++j) {
            lower_[j] = upper_[j] = 0.0;
            diagonal_[j] = op_.Area[j] * scale * material_.Capacity(next_[j]);
        }
        for (std::size_t j = 0; j < last; ++j) {
            const double middle = (next_[j] + next_[j + 1]) / 2.0;
            const double k = material_.Conductivity(middle);
            const double slope = material_.ConductivitySlope(middle) / 2.0 * (next_[j + 1] - next_[j]);
            const double dUpper = faceRadius_[j] * (k + slope); // d face / d T_{j+1}
            const double dLower = faceRadius_[j] * (slope - k); // d face / d T_j
            // The face enters node j with +, node j + 1 with -.
            diagonal_[j] -= weight * dLower;
            upper_[j] -= weight * dUpper;
            lower_[j + 1] += weight * dLower;
            diagonal_[j + 1] += weight * dUpper;
        }
        const double ts = next_[last];
        const double delta = 1e-3;
        const double dLoss =
            (Convection(ts + delta) + Radiation(ts + delta) - Convection(ts - delta) - Radiation(ts - delta)) /
            (2.0 * delta);
        diagonal_[last] += weight * 2.0 * physics_.Radius * dLoss;
        for (std::size_t j = 1; j < count; ++j) {
            const double m = lower_[j] / diagonal_[j - 1];
            diagonal_[j] -= m * upper_[j - 1];
            flux[j] -= m * flux[j - 1];
        }
        change_[last] = -flux[last] / diagonal_[last];
        for (std::size_t j = last; j-- > 0;)
            change_[j] = (-flux[j] - upper_[j] * change_[j + 1]) / diagonal_[j];
        double largestChange = 0.0;
        for (const double c : change_)
            largestChange = std::max(largestChange, std::fabs(c));
        // Backtrack while the residual grows: a step over the latent band's
        // edge may overshoot.
        double fraction = 1.0;
        double trialNorm = 0.0;
        for (int halving = 0; halving < 30; ++halving) {
            for (std::size_t j = 0; j < count; ++j)
                trial_[j] = next_[j] + fraction * change_[j];
            trialNorm = residualOf(trial_, flux);
            if (trialNorm <= norm)
                break;
            fraction /= 2.0;
        }
        next_.swap(trial_);
        norm = trialNorm;
        if (fraction * largestChange <= 1e-11 * ts)
            break;
    }
    temperature_ = next_;
}

// Implicit Euler over half the step at a zone's start; elsewhere TR-BDF2
// (the trapezoid to gamma dt, then the second-order backward formula to dt):
// second order like Crank-Nicolson, but it damps the stiff modes that a
// capacity jumping at the latent band's edges would otherwise set ringing.
// Both stages are in conservation form, so the heat lost is the stages'
// surface losses in the weights that make the enthalpy's change.
void NonlinearStepper::Step(bool secondOrder, TZoneBalance& balance)
{
    const std::size_t count = temperature_.size();
    const std::size_t last = count - 1;
    auto enthalpies = [&](const std::vector<double>& t, std::vector<double>& e) {
        for (std::size_t j = 0; j < count; ++j)
            e[j] = material_.Enthalpy(t[j]);
    };
    old_ = temperature_;
    enthalpies(old_, oldEnthalpy_);
    double convection = 0.0, radiation = 0.0; // times dt, of the step
    if (!secondOrder) {
        std::fill(zero_.begin(), zero_.end(), 0.0);
        Solve(oldEnthalpy_, zero_, timeStep_ / 2.0, 1.0);
        convection = timeStep_ / 2.0 * Convection(temperature_[last]);
        radiation = timeStep_ / 2.0 * Radiation(temperature_[last]);
    } else {
        const double gamma = 2.0 - std::sqrt(2.0);
        Fluxes(old_, oldFlux_);
        for (std::size_t j = 0; j < count; ++j)
            known_[j] = 0.5 * oldFlux_[j];
        Solve(oldEnthalpy_, known_, gamma * timeStep_, 0.5);
        const double stageConvection = Convection(temperature_[last]);
        const double stageRadiation = Radiation(temperature_[last]);
        const double ratio = 1.0 / (gamma * (2.0 - gamma));
        const double oldWeight = (1.0 - gamma) * (1.0 - gamma) * ratio;
        enthalpies(temperature_, stageEnthalpy_);
        for (std::size_t j = 0; j < count; ++j)
            base_[j] = ratio * stageEnthalpy_[j] - oldWeight * oldEnthalpy_[j];
        std::fill(zero_.begin(), zero_.end(), 0.0);
        const double span = (1.0 - gamma) / (2.0 - gamma) * timeStep_;
        Solve(base_, zero_, span, 1.0);
        // The change of E over the step: ratio times the trapezoid's, plus
        // the backward formula's span times its own end.
        const double trapezoid = ratio * gamma * timeStep_ / 2.0;
        convection = trapezoid * (Convection(old_[last]) + stageConvection) + span * Convection(temperature_[last]);
        radiation = trapezoid * (Radiation(old_[last]) + stageRadiation) + span * Radiation(temperature_[last]);
    }
    const double perKilogram = 2.0 * physics_.Radius / massPerMetre_;
    balance.Convection += perKilogram * convection;
    balance.Radiation += perKilogram * radiation;
    const double h = Coefficient(temperature_[last]);
    if (balance.CoefficientHigh == 0.0 && balance.CoefficientLow == 0.0)
        balance.CoefficientLow = balance.CoefficientHigh = h;
    balance.CoefficientLow = std::min(balance.CoefficientLow, h);
    balance.CoefficientHigh = std::max(balance.CoefficientHigh, h);
}

// Damped: every step as two implicit half-steps, for the error control's
// pilot, whose coarse steps would leave Crank-Nicolson's stiff modes ringing.
template <class Stepper>
TLineResult Drive(const TLine& line, const std::vector<TReportPoint>& points, const TAccurateGrid& grid, bool keepPath,
                  const std::atomic<bool>* cancel, bool damped = false)
{
    Stepper stepper(line, grid.Layers);
    TLineResult result;
    result.Scheme = TScheme::Accurate;
    result.Layers = grid.Layers;
    result.Marches = 1;
    result.Steps = TotalSteps(grid);
    result.Zones.assign(line.Zones.size(), TZoneBalance{});
    const double initial = Celsius(line.Wire.InitialTemperature);
    const double speed = PhysicsOf(line).Speed;

    auto record = [&](double z, int rowZone) {
        TLineRow row;
        row.Z = z;
        row.Zone = rowZone;
        stepper.Nodes(row.Nodes);
        row.Mean = stepper.Mean();
        result.Rows.push_back(std::move(row));
    };
    auto trace = [&](double z, int pathZone) {
        result.Path.Z.push_back(z);
        result.Path.Zone.push_back(pathZone);
        result.Path.Axis.push_back(stepper.Axis());
        result.Path.Surface.push_back(stepper.Surface());
        result.Path.Mean.push_back(stepper.Mean());
    };
    if (keepPath) {
        const auto entries = static_cast<std::size_t>(result.Steps) + 1;
        for (auto* v : {&result.Path.Z, &result.Path.Axis, &result.Path.Surface, &result.Path.Mean})
            v->reserve(entries);
        result.Path.Zone.reserve(entries);
    }
    result.Rows.reserve(points.size());
    int zone = 0;
    stepper.EnterZone(0);
    record(0.0, 0);
    // The initial profile is uniform: its mean is the initial temperature,
    // not a sum of areas that rounds.
    result.Rows.front().Mean = initial;
    if (keepPath) {
        trace(0.0, 0);
        result.Path.Mean.back() = initial;
    }
    double zoneStartEnthalpy = stepper.Enthalpy();

    for (std::size_t s = 0; s + 1 < points.size(); ++s) {
        const TReportPoint& from = points[s];
        const TReportPoint& to = points[s + 1];
        const bool zoneStarts = s == 0 || from.Zone != to.Zone;
        if (to.Zone != zone) {
            zone = to.Zone;
            stepper.EnterZone(zone);
        }
        const std::int64_t steps = grid.Steps[s];
        const double length = to.Z - from.Z;
        stepper.BeginInterval(length / static_cast<double>(steps) / speed);
        TZoneBalance& balance = result.Zones[static_cast<std::size_t>(zone)];
        for (std::int64_t k = 1; k <= steps; ++k) {
            if ((k & 255) == 0 && Cancelled(cancel)) {
                result.Outcome = TLineOutcome::Cancelled;
                return result;
            }
            if (damped || (k == 1 && zoneStarts)) {
                stepper.Step(false, balance);
                stepper.Step(false, balance);
            } else {
                stepper.Step(true, balance);
            }
            if (keepPath && k < steps)
                trace(from.Z + length * static_cast<double>(k) / static_cast<double>(steps), zone);
        }
        record(to.Z, to.Zone);
        if (keepPath) {
            result.Path.Z.push_back(to.Z);
            result.Path.Zone.push_back(zone);
            result.Path.Axis.push_back(result.Rows.back().Axis());
            result.Path.Surface.push_back(result.Rows.back().Surface());
            result.Path.Mean.push_back(result.Rows.back().Mean);
        }
        const bool zoneEnds = s + 2 == points.size() || points[s + 2].Zone != to.Zone;
        if (zoneEnds) {
            const double enthalpy = stepper.Enthalpy();
            balance.EnthalpyChange = enthalpy - zoneStartEnthalpy;
            zoneStartEnthalpy = enthalpy;
            const double out = std::fabs(balance.Convection) + std::fabs(balance.Radiation);
            balance.Closure = out > 0.0 ? std::fabs(balance.EnthalpyChange + balance.Convection + balance.Radiation) / out
                                        : std::fabs(balance.EnthalpyChange);
        }
    }
    return result;
}

} // namespace

namespace {

TLineResult DriveFor(const TLine& line, const std::vector<TReportPoint>& points, const TAccurateGrid& grid,
                     bool keepPath, const std::atomic<bool>* cancel, bool damped)
{
    if (BeyondConstantConvection(line))
        return Drive<NonlinearStepper>(line, points, grid, keepPath, cancel, damped);
    return Drive<LinearStepper>(line, points, grid, keepPath, cancel, damped);
}

} // namespace

TLineResult MarchAccurate(const TLine& line, const std::vector<TReportPoint>& points, const TAccurateGrid& grid,
                          bool keepPath, const std::atomic<bool>* cancel)
{
    return DriveFor(line, points, grid, keepPath, cancel, false);
}

namespace {

// The error control's grids. The pilot: cheap, yet each part of it holds
// steps enough for a third difference, each step two implicit half-steps
// (on such coarse steps Crank-Nicolson's stiff modes would ring). A
// comparison's coarser run: at least these layers, and these steps in each
// part (so that the reported run's path has a few points in each).
constexpr int PilotLayers = 8;
constexpr std::int64_t PilotSteps = 3;
constexpr int LeastControlLayers = 4;
constexpr std::int64_t LeastControlSteps = 2;
// What the predicted grid aims at, of the tolerance: a prediction a little
// short then still ends within it.
constexpr double PredictedShare = 0.7;
// How far the error along the path that the pilot's third differences
// bound lies above the error measured, at the least, on the example lines
// and the exact-series table (7 to 50 times): the first comparison's steps
// take the bound at that much more than the budget, and the comparison
// corrects the guess either way.
constexpr double AxialBoundExcess = 8.0;
// A zone's first interval is cut towards its start into at most this many
// parts, each a quarter of the one after.
constexpr int MaxStartParts = 5;
constexpr int StartRatioLog2 = 2;

} // namespace

TMarchPoints MarchPoints(const TLine& line)
{
    const std::vector<TReportPoint> rows = ReportPoints(line);
    const Physics p = PhysicsOf(line);
    // No part shorter than a thousandth of the time heat takes to cross the
    // radius or, where the zone's coefficient is high, the depth k / h below
    // the surface in which the jump is felt first: shorter parts would only
    // hold the fewest steps. A correlation's coefficient, that of air, is
    // taken as low.
    auto shortest = [&](const TZone& zone) {
        double h = 0.0;
        if (zone.CoefficientModel == TCoefficientModel::Constant)
            h = zone.HeatTransferCoefficient.Si;
        else if (zone.CoefficientModel == TCoefficientModel::SurfaceTable)
            h = *std::max_element(zone.CoefficientTable.Values.begin(), zone.CoefficientTable.Values.end());
        const double depth = h > 0.0 ? std::min(p.Radius, p.Conductivity / h) : p.Radius;
        return 1e-3 * depth * depth / p.Diffusivity * p.Speed;
    };
    TMarchPoints marchPoints;
    marchPoints.Points.push_back(rows.front());
    marchPoints.Rows.push_back(0);
    for (std::size_t s = 0; s + 1 < rows.size(); ++s) {
        const TReportPoint& from = rows[s];
        const TReportPoint& to = rows[s + 1];
        if (s == 0 || from.Zone != to.Zone) {
            const double length = to.Z - from.Z;
            int parts = 0;
            const double least = shortest(line.Zones[static_cast<std::size_t>(to.Zone)]);
            while (parts < MaxStartParts && std::ldexp(length, -StartRatioLog2 * (parts + 1)) >= least)
                ++parts;
            for (int j = parts; j >= 1; --j)
                marchPoints.Points.push_back({from.Z + std::ldexp(length, -StartRatioLog2 * j), to.Zone});
        }
        marchPoints.Points.push_back(to);
        marchPoints.Rows.push_back(marchPoints.Points.size() - 1);
    }
    return marchPoints;
}

namespace {

// The table's rows of a march on the control's points.
void KeepRows(TLineResult& result, const TMarchPoints& marchPoints)
{
    std::vector<TLineRow> rows;
    rows.reserve(marchPoints.Rows.size());
    for (const std::size_t index : marchPoints.Rows)
        rows.push_back(std::move(result.Rows[index]));
    result.Rows = std::move(rows);
}

// Crank-Nicolson's error in one step of length h is h³ y'''/12, and on equal
// steps the third difference of consecutive values is about h³ y''': from
// the damped pilot's path (which follows the solution without ringing), the
// error each part's steps would make, as the weight w of w / S², the error
// of the part on S steps. The axis, the surface and the mean at their
// largest.
std::vector<double> AxialWeights(const TLineResult& run, const TAccurateGrid& grid)
{
    std::vector<double> weights;
    weights.reserve(grid.Steps.size());
    std::size_t first = 0;
    for (const std::int64_t count : grid.Steps) {
        const auto steps = static_cast<std::size_t>(count);
        double largest = 0.0;
        for (const std::vector<double>* values : {&run.Path.Axis, &run.Path.Surface, &run.Path.Mean}) {
            const std::vector<double>& v = *values;
            for (std::size_t k = first; k + 3 <= first + steps; ++k)
                largest = std::max(largest, std::fabs(v[k + 3] - 3.0 * v[k + 2] + 3.0 * v[k + 1] - v[k]));
        }
        const double s = static_cast<double>(count);
        weights.push_back(s * largest / 12.0 * s * s);
        first += steps;
    }
    return weights;
}

std::int64_t EvenAbove(double value, std::int64_t least)
{
    const double capped = std::min(value, 1e15);
    return std::max(least, 2 * static_cast<std::int64_t>(std::ceil(capped / 2.0)));
}

// The layers of the first comparison's finer run: the pilot's radial error
// falls as 1 / N², and the budget is split evenly between r and z, which
// makes the work least for two second-order errors.
int PredictedLayers(double radialConstant, double budget)
{
    return static_cast<int>(std::min<std::int64_t>(
        MaxAccurateLayers, EvenAbove(std::sqrt(radialConstant / (budget / 2.0)), 2 * LeastControlLayers)));
}

// How the steps are shared among the parts: were the parts' errors w / S²
// and their sum the error, the fewest steps for a given sum give each part
// steps in proportion to the cube root of its weight. Both are bounds (the
// third differences of a coarse run, and an error that in fact decays as it
// travels): the sum shapes the grid, its level is a guess (AxialBoundExcess)
// that the comparison then checks.
std::vector<double> StepShape(const std::vector<double>& weights, double budget)
{
    double cubeRoots = 0.0;
    for (const double w : weights)
        cubeRoots += std::cbrt(w);
    const double scale = std::sqrt(cubeRoots / (budget / 2.0));
    std::vector<double> shape;
    for (const double w : weights)
        shape.push_back(std::cbrt(w) * scale);
    return shape;
}

TAccurateGrid Halved(const TAccurateGrid& grid)
{
    TAccurateGrid halved{grid.Layers / 2, {}};
    for (const std::int64_t steps : grid.Steps)
        halved.Steps.push_back(std::max<std::int64_t>(1, steps / 2));
    return halved;
}

double LargestDifference(const TLineResult& a, const TLineResult& b, const std::vector<std::size_t>& rows)
{
    double largest = 0.0;
    for (const std::size_t r : rows) {
        const TLineRow& x = a.Rows[r];
        const TLineRow& y = b.Rows[r];
        largest = std::max({largest, std::fabs(x.Axis() - y.Axis()), std::fabs(x.Surface() - y.Surface()),
                            std::fabs(x.Mean - y.Mean)});
    }
    return largest;
}

} // namespace

TLineResult MarchLine(const TLine& line, const std::atomic<bool>* cancel)
{
    if (line.Solver.Scheme == TScheme::Classic)
        return MarchClassic(line);

    const TMarchPoints marchPoints = MarchPoints(line);
    const std::vector<TReportPoint>& points = marchPoints.Points;
    const double tolerance = line.Solver.Tolerance;
    const double budget = PredictedShare * tolerance;
    int marches = 0;
    auto run = [&](const TAccurateGrid& grid, bool keepPath, bool damped) {
        ++marches;
        return DriveFor(line, points, grid, keepPath, cancel, damped);
    };

    // A cheap grid, damped, and the same steps on half its layers: their
    // difference is three times the finer's radial error (second order),
    // and the finer's path says where along the line the steps are needed.
    const TAccurateGrid pilotGrid{PilotLayers, std::vector<std::int64_t>(points.size() - 1, PilotSteps)};
    const TLineResult pilot = run(pilotGrid, true, true);
    if (pilot.Outcome == TLineOutcome::Cancelled)
        return pilot;
    const TLineResult pilotRadial = run({PilotLayers / 2, pilotGrid.Steps}, false, true);
    if (pilotRadial.Outcome == TLineOutcome::Cancelled)
        return pilotRadial;
    const double radialConstant =
        LargestDifference(pilot, pilotRadial, marchPoints.Rows) / 3.0 * PilotLayers * PilotLayers;
    const std::vector<double> shape = StepShape(AxialWeights(pilot, pilotGrid), AxialBoundExcess * budget);

    TAccurateGrid predicted{PredictedLayers(radialConstant, budget), {}};
    for (const double steps : shape)
        predicted.Steps.push_back(EvenAbove(steps, 2 * LeastControlSteps));
    // Within the bounded work: the comparison then says how far the answer
    // falls short.
    const double work = Work(predicted);
    if (work > MaxAccurateWork)
        for (std::int64_t& steps : predicted.Steps)
            steps = EvenAbove(static_cast<double>(steps) * MaxAccurateWork / work - 2.0, 2);
    TAccurateGrid grid = Halved(predicted);

    TLineResult coarse = run(grid, false, false);
    for (;;) {
        if (coarse.Outcome == TLineOutcome::Cancelled)
            return coarse;
        const TAccurateGrid fineGrid = Doubled(grid);
        TLineResult fine = run(fineGrid, true, false);
        if (fine.Outcome == TLineOutcome::Cancelled)
            return fine;
        double largest = 0.0;
        for (const std::size_t r : marchPoints.Rows) {
            if (r == 0)
                continue;
            TLineRow& row = fine.Rows[r];
            const TLineRow& rough = coarse.Rows[r];
            row.Error = {FinerError(row.Axis(), rough.Axis()), FinerError(row.Surface(), rough.Surface()),
                         FinerError(row.Mean, rough.Mean)};
            for (const double error : row.Error)
                largest = std::max(largest, error);
        }
        fine.LargestError = largest;
        fine.Marches = marches;
        if (largest <= tolerance) {
            fine.Outcome = TLineOutcome::WithinTolerance;
            KeepRows(fine, marchPoints);
            return fine;
        }
        // Each resolution refined by its own factor, from a third run with
        // the coarser's layers and the finer's steps: its difference from
        // the finer is three times the finer's radial error, from the coarser
        // three times its error along the path (second order in each). A
        // part above its half of the aim, half the tolerance (so that a
        // prediction a little short still ends within it), is refined by the
        // square root of its ratio to it; never by less than half again nor,
        // where the runs are not yet in their asymptotic range, by more than
        // eight times.
        auto beyondWork = [](const TAccurateGrid& coarser) {
            const TAccurateGrid finer = Doubled(coarser);
            return finer.Layers > MaxAccurateLayers || Work(finer) > MaxAccurateWork;
        };
        if (beyondWork(Scaled(grid, 1.5, 1.0)) && beyondWork(Scaled(grid, 1.0, 1.5))) {
            fine.Outcome = TLineOutcome::WorkLimit;
            fine.Marches = marches;
            KeepRows(fine, marchPoints);
            return fine;
        }
        const TLineResult between = run({grid.Layers, fineGrid.Steps}, false, false);
        if (between.Outcome == TLineOutcome::Cancelled)
            return between;
        const double radialPart = LargestDifference(between, fine, marchPoints.Rows) / 3.0;
        const double axialPart = LargestDifference(coarse, between, marchPoints.Rows) / 3.0;
        auto reuseFine = [](double radialFactor, double axialFactor) {
            return radialFactor > 1.0 && radialFactor <= 2.0 && axialFactor > 1.0 && axialFactor <= 2.0;
        };
        const double share = tolerance / 4.0;
        auto factorFor = [share](double part) {
            return part > share ? std::clamp(std::sqrt(part / share), 1.5, 8.0) : 1.0;
        };
        double radialFactor = factorFor(radialPart);
        double axialFactor = factorFor(axialPart);
        if (radialFactor == 1.0 && axialFactor == 1.0)
            radialFactor = axialFactor = 1.5;
        // Within the bounds, as far as they let: the layers first, then the
        // steps within the work the layers leave.
        if (beyondWork(Scaled(grid, radialFactor, axialFactor))) {
            const double layersLeft = (MaxAccurateLayers / 2 - 0.5) / grid.Layers;
            radialFactor = std::max(1.0, std::min(radialFactor, layersLeft));
            const double workLeft = 0.99 * MaxAccurateWork / Work(Doubled(Scaled(grid, radialFactor, 1.0)));
            axialFactor = std::max(1.0, std::min(axialFactor, workLeft));
        }
        const TAccurateGrid next =
            reuseFine(radialFactor, axialFactor) ? fineGrid : Scaled(grid, radialFactor, axialFactor);
        if ((radialFactor < 1.5 && axialFactor < 1.5) || beyondWork(next)) {
            fine.Outcome = TLineOutcome::WorkLimit;
            fine.Marches = marches;
            KeepRows(fine, marchPoints);
            return fine;
        }
        const bool reused = reuseFine(radialFactor, axialFactor);
        grid = next;
        if (reused) {
            coarse = std::move(fine);
        } else {
            coarse = run(grid, false, false);
        }
    }
}

TLineResult MarchClassic(const TLine& line)
{
    // The window's units, taken as written where the line was written in
    // them, so that a line in those units marches as the window does.
    const TUnit& centimetre = UnitOf(TQuantityKind::Length, "cm");
    TInputConditions c;
    c.Density = ValueIn(line.Material.Density, UnitOf(TQuantityKind::Density, "g/cm3"));
    c.SpecificHeat = ValueIn(line.Material.SpecificHeat, UnitOf(TQuantityKind::SpecificHeat, "cal/(g \xC2\xB0" "C)"));
    c.Conductivity =
        ValueIn(line.Material.Conductivity, UnitOf(TQuantityKind::Conductivity, "cal/(s cm \xC2\xB0" "C)"));
    c.Diameter = ValueIn(line.Wire.Diameter, centimetre);
    c.Speed = ValueIn(line.Wire.Speed, UnitOf(TQuantityKind::Speed, "m/min"));
    c.InitialTemperature = Celsius(line.Wire.InitialTemperature);
    c.Increment = ValueIn(line.Solver.Increment, centimetre);
    c.Layers = line.Solver.Layers;

    const TUnit& coefficient = UnitOf(TQuantityKind::HeatTransferCoefficient, "cal/(cm2 s \xC2\xB0" "C)");
    std::vector<TSurroundingsZone> zones;
    double end = 0.0;
    for (const TZone& zone : line.Zones) {
        end += ValueIn(zone.Length, centimetre);
        zones.push_back({end, ValueIn(zone.HeatTransferCoefficient, coefficient), Celsius(zone.AmbientTemperature)});
    }
    c.Length = end;
    c.HeatTransferCoeff = zones.front().HeatTransferCoeff;
    c.OuterTemperature = zones.front().OuterTemperature;

    TLineResult result;
    result.Scheme = TScheme::Classic;
    result.Outcome = TLineOutcome::Unestimated;
    result.Layers = c.Layers;
    result.Marches = 1;
    result.LargestError = std::numeric_limits<double>::quiet_NaN();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MarchAlongZones(c, zones, MaxClassicRows, [&](const TMarchRow& row) {
        TLineRow lineRow;
        lineRow.Z = row.Z / 100.0;
        // A row on a zone's end belongs to the zone it ends.
        std::size_t zone = 0;
        while (zone + 1 < zones.size() && row.Z > zones[zone].End)
            ++zone;
        lineRow.Zone = static_cast<int>(zone);
        lineRow.Nodes.assign(row.Nodes.begin(), row.Nodes.end());
        lineRow.Mean = row.Mean;
        lineRow.Error = {nan, nan, nan};
        result.Path.Z.push_back(lineRow.Z);
        result.Path.Zone.push_back(lineRow.Zone);
        result.Path.Axis.push_back(lineRow.Axis());
        result.Path.Surface.push_back(lineRow.Surface());
        result.Path.Mean.push_back(lineRow.Mean);
        result.Rows.push_back(std::move(lineRow));
    });
    result.Steps = static_cast<std::int64_t>(result.Rows.size()) - 1;
    return result;
}
