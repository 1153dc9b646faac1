/*
 * Advances a section's node temperatures through time on SectionGridOf's grid, in one of two ways
 * fixed at construction. A linear section takes Crank-Nicolson or an implicit half-step on a
 * matrix that BeginInterval factorises. Any other section marches enthalpy by TR-BDF2 or implicit
 * Euler: each stage is solved by linearised solves that fall back to Newton's method, and steps
 * are halved where those fail. EnterZone must precede BeginInterval, and BeginInterval must
 * precede Step. Each step's integrated losses go into the zone's balance per unit mass.
 */
#include "line/SectionStepper.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "line/Correlations.h"

namespace {

constexpr double StefanBoltzmann = 5.670374419e-8; // W/(m² K⁴)
// Newton's method has converged when no node moves by more than this share
// of the tolerance; a stage takes at most so many iterations, each backing
// off at most so many times, and a step that fails is halved so often.
constexpr double NewtonShare = 1e-6;
// As the solid's: a linearised stage's node may miss the temperature of its
// enthalpy by a share of its change and a share of the tolerance, and is
// solved again from there at most so many times.
constexpr double LinearisedShare = 0.1;
constexpr double LinearisedToleranceShare = 1e-3;
constexpr int MostLinearisedIterations = 6;
constexpr int MostIterations = 40;
constexpr int MostBackoffs = 10;
constexpr int MostSplits = 8;

// SectionOf's problem becomes an invalid_argument reading Key: Message, so construction fails
// before any grid is built.
TSection SectionOrThrow(const TLine& line)
{
    auto section = SectionOf(line);
    if (const auto* problem = std::get_if<TLineProblem>(&section))
        throw std::invalid_argument(problem->Key + ": " + problem->Message);
    return std::get<TSection>(section);
}

} // namespace

// Lengths are perimeters over pi: 2 R at the surface and 2 r at the bore, the latter zero when the
// first layer starts at the axis.
TSectionStepper::TSectionStepper(const TLine& line, int layers)
    : line_(line)
    , section_(SectionOrThrow(line))
    , grid_(SectionGridOf(section_, layers))
    , linear_(SectionLinear(section_, line))
    , massOverPi_(MassOverPi(section_))
    , surfaceLength_(2.0 * section_.OuterRadius())
    , boreLength_(2.0 * section_.Layers.front().Inner)
    , temperature_(grid_.Start)
    , newtonLimit_(NewtonShare * line.Solver.Tolerance)
    , linearisedLimit_(LinearisedToleranceShare * line.Solver.Tolerance)
{
    // line_ is the copy handed to ZoneCoefficient, so the correlations read the section's outer
    // diameter.
    line_.Wire.Diameter = QuantityFromSi(2.0 * section_.OuterRadius(), TQuantityKind::Length);
    for (const TSectionLayer& layer : section_.Layers)
        models_.emplace_back(layer.Material);
    if (section_.Hollow() && section_.BoreCoefficient) {
        boreCoefficient_ = *section_.BoreCoefficient;
        // A hollow section without a bore ambient reads 0 K there.
        boreAmbient_ = section_.BoreAmbientTemperature.value_or(0.0);
    }
    const std::size_t count = temperature_.size();
    auto sideWeight = [this](int layer, double volume) {
        if (layer < 0)
            return 0.0;
        const auto k = static_cast<std::size_t>(layer);
        return volume * models_[k].Capacity(section_.Layers[k].InitialTemperature);
    };
    weight_.assign(count, 0.0);
    innerWeight_.assign(count, 0.0);
    outerWeight_.assign(count, 0.0);
    for (std::size_t j = 0; j < count; ++j) {
        innerWeight_[j] = sideWeight(grid_.InnerLayer[j], grid_.InnerVolume[j]);
        outerWeight_[j] = sideWeight(grid_.OuterLayer[j], grid_.OuterVolume[j]);
        weight_[j] = innerWeight_[j] + outerWeight_[j];
    }
    // capacity_ is what the linear matrix and Enthalpy read; weight_ stays the weight of Mean and
    // LayerMeans. Both hold capacities at the layers' start.
    capacity_ = weight_;
    conductance_.assign(grid_.Face.size(), 0.0);
    for (std::size_t f = 0; f < grid_.Face.size(); ++f) {
        const int layer = grid_.FaceLayer[f];
        // A face within a layer is 2 r / d times k at the layer's start; a contact face is already
        // 2 r G and stays as it is.
        conductance_[f] = grid_.Face[f];
        if (layer >= 0) {
            const auto k = static_cast<std::size_t>(layer);
            conductance_[f] *= models_[k].Conductivity(section_.Layers[k].InitialTemperature);
        }
    }
    for (auto* v : {&lower_, &diagonal_, &upper_, &multiplier_, &inversePivot_, &innerPhi_, &outerPhi_, &innerK_,
                    &outerK_, &nodeCapacity_, &flux_, &startFlux_, &residual_, &right_, &old_, &base_, &trial_,
                    &enthalpy_, &matrixCapacity_})
        v->assign(count, 0.0);
    // enthalpy_ must match temperature_ from the start, since the nonlinear stages move each from
    // the other.
    for (std::size_t j = 0; j < count; ++j)
        enthalpy_[j] = NodeEnthalpy(j, temperature_[j]);
}

void TSectionStepper::EnterZone(int zone)
{
    zone_ = &line_.Zones[static_cast<std::size_t>(zone)];
    ambient_ = zone_->AmbientTemperature.Si;
    surroundings_ = zone_->SurroundingsTemperature ? zone_->SurroundingsTemperature->Si : ambient_;
    emissivity_ = zone_->Emissivity.Si;
    // Only the linear march caches the coefficient; the nonlinear one evaluates ZoneCoefficient at
    // each surface temperature.
    if (linear_)
        coefficient_ = ConstantCoefficient(*zone_);
}

double TSectionStepper::Coefficient(double surface) const
{
    return linear_ ? coefficient_ : ZoneCoefficient(line_, *zone_, surface);
}

double TSectionStepper::SurfaceConvection(double surface) const
{
    return surfaceLength_ * Coefficient(surface) * (surface - ambient_);
}

double TSectionStepper::Radiation(double surface) const
{
    const double t2 = surface * surface, s2 = surroundings_ * surroundings_;
    // The perimeter 2 R times eps sigma (T⁴ - Ts⁴), where Ts is the surroundings, which default to
    // the ambient.
    return surfaceLength_ * emissivity_ * StefanBoltzmann * (t2 * t2 - s2 * s2);
}

double TSectionStepper::BoreLoss(double bore) const { return boreLength_ * boreCoefficient_ * (bore - boreAmbient_); }

double TSectionStepper::NodeEnthalpy(std::size_t j, double temperature) const
{
    double e = 0.0;
    if (grid_.InnerLayer[j] >= 0)
        e += grid_.InnerVolume[j] * models_[static_cast<std::size_t>(grid_.InnerLayer[j])].Enthalpy(temperature);
    if (grid_.OuterLayer[j] >= 0)
        e += grid_.OuterVolume[j] * models_[static_cast<std::size_t>(grid_.OuterLayer[j])].Enthalpy(temperature);
    return e;
}

double TSectionStepper::NodeCapacity(std::size_t j, double temperature) const
{
    double c = 0.0;
    if (grid_.InnerLayer[j] >= 0)
        c += grid_.InnerVolume[j] * models_[static_cast<std::size_t>(grid_.InnerLayer[j])].Capacity(temperature);
    if (grid_.OuterLayer[j] >= 0)
        c += grid_.OuterVolume[j] * models_[static_cast<std::size_t>(grid_.OuterLayer[j])].Capacity(temperature);
    return c;
}

// The node's temperature of its enthalpy by Newton's method from the one
// given: a node on an interface holds two materials, each a share of it.
bool TSectionStepper::NodeTemperature(std::size_t j, double enthalpy, double& temperature) const
{
    double t = temperature;
    for (int iteration = 0; iteration < MostIterations; ++iteration) {
        // Each move is the enthalpy's miss over the node's capacity, the slope of NodeEnthalpy. It
        // settles within 1e-13 of the temperature in K, and a failure still writes back the last
        // iterate.
        const double change = (enthalpy - NodeEnthalpy(j, t)) / NodeCapacity(j, t);
        t += change;
        if (!std::isfinite(t))
            return false;
        if (std::fabs(change) <= 1e-13 * t) {
            temperature = t;
            return true;
        }
    }
    temperature = t;
    return false;
}

double TSectionStepper::Enthalpy() const
{
    double sum = 0.0;
    for (std::size_t j = 0; j < temperature_.size(); ++j)
        sum += linear_ ? capacity_[j] * temperature_[j] : enthalpy_[j];
    return sum / massOverPi_;
}

double TSectionStepper::Mean() const
{
    double sum = 0.0, total = 0.0;
    for (std::size_t j = 0; j < temperature_.size(); ++j) {
        sum += weight_[j] * temperature_[j];
        total += weight_[j];
    }
    return sum / total - KelvinAtZeroCelsius;
}

void TSectionStepper::LayerMeans(std::vector<double>& means) const
{
    const std::size_t layers = section_.Layers.size();
    std::vector<double> totals(layers, 0.0);
    means.assign(layers, 0.0);
    for (std::size_t j = 0; j < temperature_.size(); ++j) {
        for (const auto& [layer, weight] :
             {std::pair{grid_.InnerLayer[j], innerWeight_[j]}, std::pair{grid_.OuterLayer[j], outerWeight_[j]}})
            if (layer >= 0) {
                means[static_cast<std::size_t>(layer)] += weight * temperature_[j];
                totals[static_cast<std::size_t>(layer)] += weight;
            }
    }
    // Every layer has at least one interval, so each total is positive.
    for (std::size_t k = 0; k < layers; ++k)
        means[k] = means[k] / totals[k] - KelvinAtZeroCelsius;
}

void TSectionStepper::Nodes(std::vector<double>& nodes) const
{
    nodes.resize(temperature_.size());
    for (std::size_t j = 0; j < temperature_.size(); ++j)
        nodes[j] = temperature_[j] - KelvinAtZeroCelsius;
}

// The tridiagonal matrix in lower_, diagonal_, upper_ factorised, then
// right solved in place.
void TSectionStepper::Solve(std::vector<double>& right) const
{
    // Forward elimination and back substitution on FactoriseTridiagonal's multipliers and inverse
    // pivots; upper_ must still be the matrix that was factorised. The reverse loop runs j from
    // last - 1 down to 0.
    const std::size_t last = right.size() - 1;
    for (std::size_t j = 1; j <= last; ++j)
        right[j] -= multiplier_[j] * right[j - 1];
    right[last] *= inversePivot_[last];
    for (std::size_t j = last; j-- > 0;)
        right[j] = (right[j] - upper_[j] * right[j + 1]) * inversePivot_[j];
}

namespace {

void FactoriseTridiagonal(const std::vector<double>& lower, const std::vector<double>& diagonal,
                          const std::vector<double>& upper, std::vector<double>& multiplier,
                          std::vector<double>& inversePivot)
{
    // No pivoting is done. In the matrices built here, each column's off-diagonals are
    // conductances that its diagonal also holds, with the capacity term and the losses' slopes
    // added.
    inversePivot[0] = 1.0 / diagonal[0];
    for (std::size_t j = 1; j < diagonal.size(); ++j) {
        multiplier[j] = lower[j] * inversePivot[j - 1];
        inversePivot[j] = 1.0 / (diagonal[j] - multiplier[j] * upper[j - 1]);
    }
}

} // namespace

// Linear: C / dt + A / 2, A the conduction and the losses' conductances;
// Crank-Nicolson's matrix, and over two that of an implicit Euler half-step.
void TSectionStepper::BeginInterval(double timeStep)
{
    timeStep_ = timeStep;
    if (!linear_)
        return;
    // Crank-Nicolson, (C/dt + A/2) T1 = (C/dt - A/2) T0 + b, and implicit Euler over dt/2, (2C/dt
    // + A) T1 = 2C/dt T0 + b halved, share this left side. One factorisation therefore serves the
    // interval whichever step is taken; a nonlinear section only keeps timeStep.
    const std::size_t last = temperature_.size() - 1;
    for (std::size_t j = 0; j <= last; ++j) {
        double a = (j > 0 ? conductance_[j - 1] : 0.0) + (j < last ? conductance_[j] : 0.0);
        if (j == 0)
            a += boreLength_ * boreCoefficient_;
        if (j == last)
            a += surfaceLength_ * coefficient_;
        diagonal_[j] = capacity_[j] / timeStep + a / 2.0;
        lower_[j] = j > 0 ? -conductance_[j - 1] / 2.0 : 0.0;
        upper_[j] = j < last ? -conductance_[j] / 2.0 : 0.0;
    }
    FactoriseTridiagonal(lower_, diagonal_, upper_, multiplier_, inversePivot_);
}

void TSectionStepper::LinearStep(bool crankNicolson, TLosses& losses)
{
    const std::size_t last = temperature_.size() - 1;
    const double before = SurfaceConvection(temperature_[last]) + BoreLoss(temperature_[0]);
    const double dt = timeStep_;
    for (std::size_t j = 0; j <= last; ++j) {
        const double t = temperature_[j];
        // 2C/dt - diagonal is C/dt - a/2, and subtracting the off-diagonals adds half of each
        // neighbour's conductance times its temperature: the right side (C/dt - A/2) T0.
        right_[j] = crankNicolson ? (2.0 * capacity_[j] / dt - diagonal_[j]) * t -
                                        (j > 0 ? lower_[j] * temperature_[j - 1] : 0.0) -
                                        (j < last ? upper_[j] * temperature_[j + 1] : 0.0)
                                  : capacity_[j] / dt * t;
    }
    // The ambient terms enter whole in Crank-Nicolson, being the same at both ends, and halved in
    // the half-step, whose equation was halved.
    const double share = crankNicolson ? 1.0 : 0.5;
    right_[0] += share * boreLength_ * boreCoefficient_ * boreAmbient_;
    right_[last] += share * surfaceLength_ * coefficient_ * ambient_;
    Solve(right_);
    // right_ then holds the old temperatures; it is scratch, rewritten every step.
    temperature_.swap(right_);
    const double after = SurfaceConvection(temperature_[last]) + BoreLoss(temperature_[0]);
    // The losses are trapezoidal for Crank-Nicolson; the half-step takes its end losses over dt/2,
    // the time it covers.
    losses.Convection += crankNicolson ? dt * (before + after) / 2.0 : dt / 2.0 * after;
}

// Each side's properties at the temperatures.
void TSectionStepper::Properties(const std::vector<double>& temperature)
{
    // Only the sides a node has are written. A missing side's Kirchhoff value and k are stale but
    // never read, since faces only join sides that exist.
    for (std::size_t j = 0; j < temperature.size(); ++j) {
        nodeCapacity_[j] = 0.0;
        if (grid_.InnerLayer[j] >= 0) {
            const TPropertiesAt p = models_[static_cast<std::size_t>(grid_.InnerLayer[j])].At(temperature[j]);
            innerPhi_[j] = p.Kirchhoff;
            innerK_[j] = p.Conductivity;
            nodeCapacity_[j] += grid_.InnerVolume[j] * p.Capacity;
        }
        if (grid_.OuterLayer[j] >= 0) {
            const TPropertiesAt p = models_[static_cast<std::size_t>(grid_.OuterLayer[j])].At(temperature[j]);
            outerPhi_[j] = p.Kirchhoff;
            outerK_[j] = p.Conductivity;
            nodeCapacity_[j] += grid_.OuterVolume[j] * p.Capacity;
        }
    }
}

// The net heat into each node per unit time over pi, at the temperatures
// whose properties Properties last took.
void TSectionStepper::Fluxes(const std::vector<double>& temperature, std::vector<double>& flux)
{
    const std::size_t last = temperature.size() - 1;
    double inner = 0.0;
    for (std::size_t j = 0; j < last; ++j) {
        // Both sides of a face within a layer belong to that layer, so the difference of its
        // Kirchhoff variable times 2 r / d is the conducted heat even where k varies. face is the
        // heat into node j from node j + 1.
        const double face = grid_.FaceLayer[j] >= 0 ? grid_.Face[j] * (innerPhi_[j + 1] - outerPhi_[j])
                                                    : grid_.Face[j] * (temperature[j + 1] - temperature[j]);
        // Each node takes what comes from above less what it passes below.
        flux[j] = face - inner;
        inner = face;
    }
    flux[last] = -inner - SurfaceConvection(temperature[last]) - Radiation(temperature[last]);
    // Applied after the loop, so node 0 keeps its share of the first face as well.
    flux[0] -= BoreLoss(temperature[0]);
}

// The Jacobian of the stage's equations over the weight of the fluxes,
// C scale / weight - dG/dT, at the temperatures Properties last took: the
// capacities, the faces' k and the surface's slopes (h' by a central
// difference, the radiation's 4 eps sigma T³), factorised.
void TSectionStepper::FactoriseStage(double scale, double weight)
{
    const std::size_t last = temperature_.size() - 1;
    const double ts = temperature_[last];
    double hSlope = 0.0;
    if (zone_->CoefficientModel != TCoefficientModel::Constant) {
        // The central difference spans 1 mK either side of the surface. d/dT of h(T)(T - Ta) is h
        // + h'(T - Ta).
        const double delta = 1e-3;
        hSlope = (Coefficient(ts + delta) - Coefficient(ts - delta)) / (2.0 * delta);
    }
    slopes_ = {surfaceLength_ * (Coefficient(ts) + hSlope * (ts - ambient_)),
               surfaceLength_ * 4.0 * emissivity_ * StefanBoltzmann * ts * ts * ts};
    // The matrix's capacity is kept apart because Properties overwrites nodeCapacity_ before a
    // shared factorisation is used again, and LinearisedSolve must move each enthalpy by this
    // capacity.
    matrixCapacity_ = nodeCapacity_;
    for (std::size_t j = 0; j <= last; ++j) {
        const double up = j < last ? grid_.Face[j] : 0.0;
        const double down = j > 0 ? grid_.Face[j - 1] : 0.0;
        const bool upLayer = j < last && grid_.FaceLayer[j] >= 0;
        const bool downLayer = j > 0 && grid_.FaceLayer[j - 1] >= 0;
        // d phi / dT is k, so a node's slope on each face is the face times k on its own side of
        // it; a contact face conducts temperature, so its slope is the face alone.
        double slope = up * (upLayer ? outerK_[j] : 1.0) + down * (downLayer ? innerK_[j] : 1.0);
        if (j == 0)
            slope += boreLength_ * boreCoefficient_;
        if (j == last)
            slope += slopes_.Convection + slopes_.Radiation;
        // With gamma = 2 - sqrt 2, the first stage's 1/(0.5 gamma dt) and the second's (2 -
        // gamma)/((1 - gamma) dt) both come to about 3.414/dt, which is why Stage may reuse this
        // factorisation.
        diagonal_[j] = nodeCapacity_[j] * scale / weight + slope;
        upper_[j] = j < last ? -up * (upLayer ? innerK_[j + 1] : 1.0) : 0.0;
        lower_[j] = j > 0 ? -down * (downLayer ? outerK_[j - 1] : 1.0) : 0.0;
    }
    FactoriseTridiagonal(lower_, diagonal_, upper_, multiplier_, inversePivot_);
    factorised_ = true;
}

// One linearised solve of the stage from the temperatures and enthalpies
// now, whose properties and fluxes (flux_) Properties and Fluxes took: the
// enthalpy moved by the factorisation's capacity times the change, so that
// the surface's linearised loss (into losses, per unit time) is its whole
// change; each node's temperature its enthalpy's. True where a node misses
// the linearised answer by more than the share.
bool TSectionStepper::LinearisedSolve(const TStage& stage, TLosses& losses)
{
    const std::size_t last = temperature_.size() - 1;
    const std::vector<double>& base = *stage.Base;
    // Minus the stage's residual over its weight, matching the Jacobian that FactoriseStage
    // divided by that weight; startFlux_ counts only where Known is not zero.
    for (std::size_t j = 0; j <= last; ++j)
        right_[j] = -((enthalpy_[j] - base[j]) / stage.Span - stage.Weight * flux_[j] - stage.Known * startFlux_[j]) /
                    stage.Weight;
    Solve(right_);
    // Read before the loop overwrites temperature_.
    const double surface = temperature_[last], bore = temperature_[0];
    bool missed = false;
    for (std::size_t j = 0; j <= last; ++j) {
        const double linearised = temperature_[j] + right_[j];
        // The enthalpy moves by matrix capacity times the change, which is the change the solved
        // equations assumed, so the stage's balance holds even where the temperature found from it
        // differs.
        enthalpy_[j] += matrixCapacity_[j] * right_[j];
        double t = linearised;
        const bool found = NodeTemperature(j, enthalpy_[j], t);
        missed =
            missed || !found || std::fabs(t - linearised) > linearisedLimit_ + LinearisedShare * std::fabs(right_[j]);
        temperature_[j] = t;
    }
    // The bore's loss is linear in its temperature.
    losses = {SurfaceConvection(surface) + slopes_.Convection * right_[last] + BoreLoss(bore + right_[0]),
              Radiation(surface) + slopes_.Radiation * right_[last]};
    return missed;
}

// The stage by one linearised solve where it does not miss, again from its
// answer with the Jacobian there, and by Newton's method where that does
// not settle. The losses per unit time at the stage's end.
bool TSectionStepper::Stage(const TStage& stage, TLosses& losses)
{
    const double scale = 1.0 / stage.Span;
    Properties(temperature_);
    Fluxes(temperature_, flux_);
    // Only the trapezoidal stage has a nonzero Known. Its start flux is taken here, before any
    // solve moves the temperatures.
    if (stage.Known != 0.0)
        startFlux_ = flux_;
    // TR-BDF2's two stages share their matrix: one factorisation a step.
    if (!factorised_)
        FactoriseStage(scale, stage.Weight);
    bool missed = LinearisedSolve(stage, losses);
    // A retry refactorises at its latest answer, and factorised_ stays true, so that factorisation
    // is the one the next stage reuses.
    for (int iteration = 0; missed && iteration < MostLinearisedIterations; ++iteration) {
        Properties(temperature_);
        Fluxes(temperature_, flux_);
        FactoriseStage(scale, stage.Weight);
        missed = LinearisedSolve(stage, losses);
    }
    if (!missed)
        return true;
    const std::size_t last = temperature_.size() - 1;
    const bool converged = NewtonStage(stage);
    // Newton leaves its own matrices in the arrays, so the next stage must factorise afresh.
    // Enthalpies are recomputed because Newton moves only temperatures.
    factorised_ = false;
    for (std::size_t j = 0; j <= last; ++j)
        enthalpy_[j] = NodeEnthalpy(j, temperature_[j]);
    losses = {SurfaceConvection(temperature_[last]) + BoreLoss(temperature_[0]), Radiation(temperature_[last])};
    return converged;
}

// Newton's method on (E(T) - Base) / Span = Weight G(T) + Known G(start),
// from the temperatures now, backing off where the residual grows; false
// where it does not converge.
bool TSectionStepper::NewtonStage(const TStage& stage)
{
    const std::size_t last = temperature_.size() - 1;
    const std::vector<double>& base = *stage.Base;
    const double w = stage.Weight;
    // residualOf takes properties at t, so after a trial the arrays hold that trial's values; the
    // next iteration's Jacobian reads them once the trial is accepted.
    auto residualOf = [&](const std::vector<double>& t) {
        Properties(t);
        Fluxes(t, flux_);
        double largest = 0.0;
        for (std::size_t j = 0; j <= last; ++j) {
            residual_[j] = (NodeEnthalpy(j, t[j]) - base[j]) / stage.Span - w * flux_[j] - stage.Known * startFlux_[j];
            largest = std::max(largest, std::fabs(residual_[j]));
        }
        return largest;
    };
    double norm = residualOf(temperature_);
    for (int iteration = 0; iteration < MostIterations; ++iteration) {
        const double ts = temperature_[last];
        double hSlope = 0.0;
        if (zone_->CoefficientModel != TCoefficientModel::Constant) {
            const double delta = 1e-3;
            hSlope = (Coefficient(ts + delta) - Coefficient(ts - delta)) / (2.0 * delta);
        }
        const double surfaceSlope = surfaceLength_ * (Coefficient(ts) + hSlope * (ts - ambient_) +
                                                      4.0 * emissivity_ * StefanBoltzmann * ts * ts * ts);
        for (std::size_t j = 0; j <= last; ++j) {
            const double up = j < last ? grid_.Face[j] : 0.0;
            const double down = j > 0 ? grid_.Face[j - 1] : 0.0;
            const bool upLayer = j < last && grid_.FaceLayer[j] >= 0;
            const bool downLayer = j > 0 && grid_.FaceLayer[j - 1] >= 0;
            double slope = up * (upLayer ? outerK_[j] : 1.0) + down * (downLayer ? innerK_[j] : 1.0);
            if (j == 0)
                slope += boreLength_ * boreCoefficient_;
            if (j == last)
                slope += surfaceSlope;
            // Unlike FactoriseStage's matrix, this one is not divided by the weight, matching a
            // right side that is the residual itself.
            diagonal_[j] = nodeCapacity_[j] / stage.Span + w * slope;
            upper_[j] = j < last ? -w * up * (upLayer ? innerK_[j + 1] : 1.0) : 0.0;
            lower_[j] = j > 0 ? -w * down * (downLayer ? outerK_[j - 1] : 1.0) : 0.0;
            right_[j] = -residual_[j];
        }
        FactoriseTridiagonal(lower_, diagonal_, upper_, multiplier_, inversePivot_);
        Solve(right_);
        double largestChange = 0.0;
        for (const double c : right_)
            largestChange = std::max(largestChange, std::fabs(c));
        double fraction = 1.0, trialNorm = 0.0;
        for (int backoff = 0; backoff < MostBackoffs; ++backoff) {
            for (std::size_t j = 0; j <= last; ++j)
                trial_[j] = temperature_[j] + fraction * right_[j];
            trialNorm = residualOf(trial_);
            // When the backoffs run out, the last trial is taken even if its residual grew.
            if (trialNorm <= norm || fraction * largestChange <= newtonLimit_)
                break;
            fraction /= 2.0;
        }
        temperature_.swap(trial_);
        norm = trialNorm;
        // Converged when the applied move is within newtonLimit_, a millionth of the tolerance;
        // the residual itself is not tested.
        if (fraction * largestChange <= newtonLimit_)
            return true;
    }
    return false;
}

// Implicit Euler over half the step at a zone's start; elsewhere TR-BDF2,
// as the solid's nonlinear march. The heat lost is the stages' losses in the
// weights that make the enthalpy's change.
bool TSectionStepper::TryStep(bool secondOrder, double timeStep, TLosses& losses)
{
    const std::size_t count = temperature_.size();
    const std::size_t last = count - 1;
    // old_ keeps the enthalpies at the step's start, the base of the first stage and part of the
    // second's.
    old_ = enthalpy_;
    factorised_ = false;
    TLosses stage;
    if (!secondOrder) {
        const double span = timeStep / 2.0;
        // (E - old)/(dt/2) = G(T): implicit Euler over half the step.
        if (!Stage({&old_, span, 1.0, 0.0}, stage))
            return false;
        losses.Convection += span * stage.Convection;
        losses.Radiation += span * stage.Radiation;
        return true;
    }
    const double startConvection = SurfaceConvection(temperature_[last]) + BoreLoss(temperature_[0]);
    const double startRadiation = Radiation(temperature_[last]);
    const double gamma = 2.0 - std::sqrt(2.0);
    // Trapezoidal stage to gamma dt: (E - old)/(gamma dt) = (G(T) + G(start))/2.
    if (!Stage({&old_, gamma * timeStep, 0.5, 0.5}, stage))
        return false;
    const double ratio = 1.0 / (gamma * (2.0 - gamma));
    // BDF2 base from the stage and the start. ratio - oldWeight is exactly 1, so without flux a
    // uniform enthalpy stays put.
    const double oldWeight = (1.0 - gamma) * (1.0 - gamma) * ratio;
    for (std::size_t j = 0; j < count; ++j)
        base_[j] = ratio * enthalpy_[j] - oldWeight * old_[j];
    const double span = (1.0 - gamma) / (2.0 - gamma) * timeStep;
    TLosses end;
    if (!Stage({&base_, span, 1.0, 0.0}, end))
        return false;
    // The weights come to about 0.3536 dt on each trapezoid end and 0.2929 dt on the end losses, 1
    // dt in all. This is the combination that gives the enthalpy's change over the step.
    const double trapezoid = ratio * gamma * timeStep / 2.0;
    losses.Convection += trapezoid * (startConvection + stage.Convection) + span * end.Convection;
    losses.Radiation += trapezoid * (startRadiation + stage.Radiation) + span * end.Radiation;
    return true;
}

bool TSectionStepper::SplitStep(bool secondOrder, double timeStep, int depth, TLosses& losses)
{
    // The copies let a failed attempt be undone. Losses go in only from accepted attempts, since a
    // failed attempt's copy is dropped.
    const std::vector<double> start = temperature_, startEnthalpy = enthalpy_;
    TLosses trial = losses;
    const bool solved = TryStep(secondOrder, timeStep, trial);
    // At depth 0 the unconverged result is kept and reported as false; from MostSplits the
    // smallest step is timeStep / 256.
    if (solved || depth == 0) {
        losses = trial;
        return solved;
    }
    temperature_ = start;
    enthalpy_ = startEnthalpy;
    // Both halves always run, so time still advances by timeStep when the first half fails.
    const bool first = SplitStep(secondOrder, timeStep / 2.0, depth - 1, losses);
    const bool second = SplitStep(secondOrder, timeStep / 2.0, depth - 1, losses);
    return first && second;
}

void TSectionStepper::Step(bool secondOrder, TZoneBalance& balance)
{
    TLosses losses;
    if (linear_)
        LinearStep(secondOrder, losses);
    else
        converged_ = SplitStep(secondOrder, timeStep_, MostSplits, losses) && converged_;
    // Dividing by the mass per unit length over pi gives the losses per kilogram, as Enthalpy
    // reports them.
    balance.Convection += losses.Convection / massOverPi_;
    balance.Radiation += losses.Radiation / massOverPi_;
    const double h = Coefficient(temperature_.back());
    // A balance whose range is still zero at both ends takes this coefficient as its first value.
    if (balance.CoefficientHigh == 0.0 && balance.CoefficientLow == 0.0)
        balance.CoefficientLow = balance.CoefficientHigh = h;
    balance.CoefficientLow = std::min(balance.CoefficientLow, h);
    balance.CoefficientHigh = std::max(balance.CoefficientHigh, h);
}
