#include "line/LineSteppers.h"

#include <algorithm>
#include <cmath>

#include "line/Correlations.h"

namespace {

constexpr double StefanBoltzmann = 5.670374419e-8; // W/(m² K⁴), CODATA 2018 (exact since the 2019 SI)

TConstantProperties ConstantsOf(const TMaterial& m)
{
    return {ConstantOf(m.DensityTable, m.Density), ConstantOf(m.SpecificHeatTable, m.SpecificHeat),
            ConstantOf(m.ConductivityTable, m.Conductivity)};
}

} // namespace

TLinearStepper::TLinearStepper(const TLine& line, int layers)
    : line_(line)
    , constants_(ConstantsOf(line.Material))
    , physics_(MarchPhysicsOf(line))
    , op_(RadialOperatorOf(layers))
    , dr_(physics_.Radius / layers)
    , theta_(static_cast<std::size_t>(layers) + 1)
    , work_(theta_.size())
{
    ambient_ = Celsius(line.Zones.front().AmbientTemperature);
    std::fill(theta_.begin(), theta_.end(), physics_.Initial - ambient_);
}

void TLinearStepper::EnterZone(int zone)
{
    const TZone& here = line_.Zones[static_cast<std::size_t>(zone)];
    const double next = Celsius(here.AmbientTemperature);
    for (double& value : theta_)
        value += ambient_ - next;
    ambient_ = next;
    coefficient_ = ConstantCoefficient(here);
}

void TLinearStepper::BeginInterval(double timeStep)
{
    timeStep_ = timeStep;
    const double kappa = physics_.Diffusivity * timeStep / (dr_ * dr_);
    Factorise(op_, kappa, coefficient_ * physics_.Radius / constants_.Conductivity, matrix_);
}

TNonlinearStepper::TNonlinearStepper(const TLine& line, int layers)
    : line_(line)
    , material_(line.Material)
    , physics_(MarchPhysicsOf(line))
    , op_(RadialOperatorOf(layers))
    , layers_(layers)
    , dr_(physics_.Radius / layers)
    , temperature_(static_cast<std::size_t>(layers) + 1)
    , massPerMetre_(material_.Density(line.Wire.InitialTemperature.Si) * physics_.Radius * physics_.Radius)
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

void TNonlinearStepper::EnterZone(int zone)
{
    zone_ = &line_.Zones[static_cast<std::size_t>(zone)];
    ambient_ = zone_->AmbientTemperature.Si;
    surroundings_ = zone_->SurroundingsTemperature ? zone_->SurroundingsTemperature->Si : ambient_;
    emissivity_ = zone_->Emissivity.Si;
}

double TNonlinearStepper::Coefficient(double surface) const { return ZoneCoefficient(line_, *zone_, surface); }

double TNonlinearStepper::Radiation(double surface) const
{
    return emissivity_ * StefanBoltzmann *
           (surface * surface * surface * surface - surroundings_ * surroundings_ * surroundings_ * surroundings_);
}

// The net conduction into each node less the surface's loss, per unit
// length over pi: what dE/dt times a_j dr² balances.
void TNonlinearStepper::Fluxes(const std::vector<double>& t, std::vector<double>& flux) const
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

// Per unit length and over pi, node j balances a_j dr² dE/dt against the
// faces' 2 (j ± 1/2) k (T_{j±1} - T_j) and, at the surface, the loss 2 R q.
// Solve finds the T' of a_j dr² (E(T') - base_j) / span = weight G(T') + known_j.
void TNonlinearStepper::Solve(const std::vector<double>& base, const std::vector<double>& known, double span,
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
void TNonlinearStepper::Step(bool secondOrder, TZoneBalance& balance)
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
