#include "line/LineSteppers.h"

#include <algorithm>
#include <cmath>

#include "line/Correlations.h"

namespace {

constexpr double StefanBoltzmann = 5.670374419e-8; // W/(m² K⁴), CODATA 2018 (exact since the 2019 SI)

// How far a linearised stage's node may miss the temperature of its
// enthalpy before the stage is solved again from there: a share of its
// change (the capacity's curvature over the step, O(dt²) where it is
// smooth) and a share of the tolerance. A node that enters the latent band
// or crosses the specific heat's peak misses by about its whole change.
constexpr double LinearisedShare = 0.1;
constexpr double NewtonShare = 1e-3;
// How many linearised solves a stage takes at most before Newton's method
// with a line search.
constexpr int MostLinearisedIterations = 6;
// How many times a step whose Newton solve fails is halved at most.
constexpr int MostSplits = 8;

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
    , newtonThreshold_(NewtonShare * line.Solver.Tolerance)
{
    std::fill(temperature_.begin(), temperature_.end(), line.Wire.InitialTemperature.Si);
    const std::size_t count = temperature_.size();
    enthalpy_.assign(count, material_.Enthalpy(line.Wire.InitialTemperature.Si));
    for (auto* v : {&capacity_, &conductivity_, &kirchhoff_, &flux_, &startFlux_, &trial_, &change_, &matrixCapacity_,
                    &multiplier_, &pivot_, &towardsMiddle_, &oldEnthalpy_, &base_, &savedT_, &savedE_})
        v->assign(count, 0.0);
    faceRadius_.resize(count);
    for (std::size_t j = 0; j < count; ++j)
        faceRadius_[j] = 2.0 * (static_cast<double>(j) + 0.5); // the outer face of node j, over dr
    piece_.assign(count, 0);
    settled_.assign(count, 0);
    Refresh();
}

void TNonlinearStepper::EnterZone(int zone)
{
    zone_ = &line_.Zones[static_cast<std::size_t>(zone)];
    ambient_ = zone_->AmbientTemperature.Si;
    surroundings_ = zone_->SurroundingsTemperature ? zone_->SurroundingsTemperature->Si : ambient_;
    emissivity_ = zone_->Emissivity.Si;
    known_[0] = known_[1] = {};
}

// The correlations cost a few powers each; a step asks for the same surface
// temperatures several times.
double TNonlinearStepper::Coefficient(double surface) const
{
    for (const TKnownCoefficient& known : known_)
        if (known.Surface == surface)
            return known.Coefficient;
    const double h = ZoneCoefficient(line_, *zone_, surface);
    known_[older_] = {surface, h};
    older_ = 1 - older_;
    return h;
}

double TNonlinearStepper::Radiation(double surface) const
{
    return emissivity_ * StefanBoltzmann *
           (surface * surface * surface * surface - surroundings_ * surroundings_ * surroundings_ * surroundings_);
}

// The net conduction into each node less the surface's loss, per unit
// length over pi: what dE/dt times a_j dr² balances, loss the surface's
// per unit area. A face conducts
// 2 (j + 1/2) (Phi_{j+1} - Phi_j), exact for k(T) between its nodes.
void TNonlinearStepper::Fluxes(const std::vector<double>& kirchhoff, double loss, std::vector<double>& flux) const
{
    const std::size_t last = kirchhoff.size() - 1;
    double inner = 0.0; // through the face below the node (none at the axis)
    for (std::size_t j = 0; j < last; ++j) {
        const double face = faceRadius_[j] * (kirchhoff[j + 1] - kirchhoff[j]);
        flux[j] = face - inner;
        inner = face;
    }
    flux[last] = -inner - 2.0 * physics_.Radius * loss;
}

// The properties at the nodes' temperatures, where no stage left them.
void TNonlinearStepper::Refresh()
{
    for (std::size_t j = 0; j < temperature_.size(); ++j) {
        const TPropertiesAt p = material_.At(temperature_[j]);
        capacity_[j] = p.Capacity;
        conductivity_[j] = p.Conductivity;
        kirchhoff_[j] = p.Kirchhoff;
    }
}

// The fluxes at the nodes' temperatures and the surface's losses there.
void TNonlinearStepper::Linearise()
{
    const double ts = temperature_.back();
    surface_ = {Convection(ts), Radiation(ts)};
    Fluxes(kirchhoff_, surface_.Convection + surface_.Radiation, flux_);
}

// The Jacobian of the stage's equations over the weight of the fluxes,
// a_j dr² scale dE/dT - dG/dT, at the nodes' temperatures, factorised for
// the Thomas algorithm: the capacities, the faces' k and the surface's
// slopes (h' by a central difference, the radiation's 4 eps sigma T³).
void TNonlinearStepper::Factorise(double scale)
{
    const std::size_t count = capacity_.size();
    const std::size_t last = count - 1;
    const double ts = temperature_.back();
    const double h = Coefficient(ts);
    double hSlope = 0.0;
    if (zone_->CoefficientModel != TCoefficientModel::Constant) {
        const double delta = 1e-3;
        hSlope =
            (ZoneCoefficient(line_, *zone_, ts + delta) - ZoneCoefficient(line_, *zone_, ts - delta)) / (2.0 * delta);
    }
    slopes_ = {h + hSlope * (ts - ambient_), 4.0 * emissivity_ * StefanBoltzmann * ts * ts * ts};
    matrixCapacity_ = capacity_;
    const double surface = 2.0 * physics_.Radius * (slopes_.Convection + slopes_.Radiation);
    auto diagonal = [&](std::size_t j) {
        const double inner = j > 0 ? faceRadius_[j - 1] : 0.0;
        const double outer = j < last ? faceRadius_[j] : 0.0;
        return op_.Area[j] * scale * capacity_[j] + (inner + outer) * conductivity_[j] + (j == last ? surface : 0.0);
    };
    auto lower = [&](std::size_t j) { return j > 0 ? -faceRadius_[j - 1] * conductivity_[j - 1] : 0.0; };
    auto upper = [&](std::size_t j) { return j < last ? -faceRadius_[j] * conductivity_[j + 1] : 0.0; };
    // Eliminated from both ends towards the middle row at once: two chains
    // of divisions that the processor overlaps, each half as long. Row j
    // keeps its neighbour away from the middle's multiplier and its
    // neighbour towards the middle's coefficient.
    const std::size_t middle = count / 2;
    double topPivot = 0.0, topUpper = 0.0, bottomPivot = 0.0, bottomLower = 0.0;
    for (std::size_t i = 0; i < middle; ++i) {
        multiplier_[i] = lower(i) * topPivot;
        topPivot = pivot_[i] = 1.0 / (diagonal(i) - multiplier_[i] * topUpper);
        topUpper = towardsMiddle_[i] = upper(i);
        const std::size_t k = last - i;
        if (k > middle) {
            multiplier_[k] = upper(k) * bottomPivot;
            bottomPivot = pivot_[k] = 1.0 / (diagonal(k) - multiplier_[k] * bottomLower);
            bottomLower = towardsMiddle_[k] = lower(k);
        }
    }
    multiplier_[middle] = lower(middle) * topPivot;
    middleUpper_ = upper(middle) * bottomPivot;
    pivot_[middle] = 1.0 / (diagonal(middle) - multiplier_[middle] * topUpper - middleUpper_ * bottomLower);
    factorised_ = true;
}

// The change of the last factorisation's equations for the residual, over
// the weight of the fluxes: eliminated from both ends to the middle,
// substituted from the middle out. The residual is the stage's, formed
// within the elimination whose chains leave the processor room for it, or
// (without a stage) the one in flux_'s place.
void TNonlinearStepper::Substitute(double weight, std::vector<double>& change, const TStage* stage)
{
    const std::size_t count = pivot_.size();
    const std::size_t last = count - 1;
    const std::size_t middle = count / 2;
    const double scale = stage ? dr_ * dr_ / stage->Span : 0.0;
    const double known = stage ? stage->Known : 0.0, fluxWeight = stage ? stage->Weight : 0.0;
    const double* base = stage ? stage->Base->data() : nullptr;
    auto residual = [&](std::size_t j) {
        return stage ? op_.Area[j] * scale * (enthalpy_[j] - base[j]) - fluxWeight * flux_[j] - known * startFlux_[j]
                     : flux_[j];
    };
    double top = 0.0, bottom = 0.0;
    for (std::size_t i = 0; i < middle; ++i) {
        top = flux_[i] = residual(i) - multiplier_[i] * top;
        const std::size_t k = last - i;
        if (k > middle)
            bottom = flux_[k] = residual(k) - multiplier_[k] * bottom;
    }
    flux_[middle] = residual(middle) - (multiplier_[middle] * top + middleUpper_ * bottom);
    const double factor = -1.0 / weight;
    change[middle] = factor * flux_[middle] * pivot_[middle];
    for (std::size_t i = 1; i <= last - middle; ++i) {
        const std::size_t j = middle - i, k = middle + i;
        change[j] = (factor * flux_[j] - towardsMiddle_[j] * change[j + 1]) * pivot_[j];
        change[k] = (factor * flux_[k] - towardsMiddle_[k] * change[k - 1]) * pivot_[k];
    }
    for (std::size_t j = middle - std::min(middle, last - middle); j-- > 0;)
        change[j] = (factor * flux_[j] - towardsMiddle_[j] * change[j + 1]) * pivot_[j];
}

// One linearised solve of the stage from the state in temperature_ and
// enthalpy_: the new enthalpy is the old plus the matrix's capacity times
// the change, the linearised fluxes' heat, so that the faces' heat
// telescopes and the surface's linearised loss (into loss) is the whole
// change of E; the temperature is the enthalpy's. True where a node's
// temperature misses the linearised answer (a capacity that changes within
// the step) by more than the share.
bool TNonlinearStepper::LinearisedSolve(const TStage& stage, TSurfaceLoss& loss)
{
    const std::size_t count = temperature_.size();
    Substitute(stage.Weight, change_, &stage);
    // Each node's temperature by one step within its piece, then the few
    // that leave it or need more settled apart: a loop without calls or
    // early exits whose nodes the processor overlaps.
    bool missed = false, unsettled = false;
    for (std::size_t j = 0; j < count; ++j) {
        const double linearised = temperature_[j] + change_[j];
        trial_[j] = linearised;
        enthalpy_[j] += matrixCapacity_[j] * change_[j];
        TPropertiesAt p;
        const bool near = material_.TemperatureNear(enthalpy_[j], linearised, piece_[j], temperature_[j], p);
        capacity_[j] = p.Capacity;
        conductivity_[j] = p.Conductivity;
        kirchhoff_[j] = p.Kirchhoff;
        settled_[j] = near;
        unsettled = unsettled || !near;
        missed = missed || (near && std::fabs(temperature_[j] - linearised) >
                                        newtonThreshold_ + LinearisedShare * std::fabs(change_[j]));
    }
    for (std::size_t j = 0; unsettled && j < count; ++j) {
        if (settled_[j])
            continue;
        // From the near step's answer where it has one: a piece away at most.
        const double guess = std::isfinite(temperature_[j]) ? temperature_[j] : trial_[j];
        TPropertiesAt p;
        const bool found = material_.Temperature(enthalpy_[j], guess, temperature_[j], p, piece_[j]);
        capacity_[j] = p.Capacity;
        conductivity_[j] = p.Conductivity;
        kirchhoff_[j] = p.Kirchhoff;
        missed = missed || !found ||
                 std::fabs(temperature_[j] - trial_[j]) > newtonThreshold_ + LinearisedShare * std::fabs(change_[j]);
    }
    const double ds = change_[count - 1];
    loss = {surface_.Convection + slopes_.Convection * ds, surface_.Radiation + slopes_.Radiation * ds};
    return missed;
}

// The stage by one linearised solve where it does not miss; else again
// from its answer with the Jacobian there (Newton's method in the
// enthalpy), and by Newton's method with a line search where that does not
// settle.
bool TNonlinearStepper::Stage(const TStage& stage, TSurfaceLoss& loss)
{
    const double scale = dr_ * dr_ / stage.Span;
    Linearise();
    if (stage.Known != 0.0)
        startFlux_ = flux_;
    // TR-BDF2's two stages share their matrix (gamma = 2 - sqrt 2): one
    // factorisation a step, at its start.
    if (!factorised_)
        Factorise(scale / stage.Weight);
    bool missed = LinearisedSolve(stage, loss);
    // Solved again, the last factorisation, nearer the answer, serves the
    // next stage as well.
    for (int iteration = 0; missed && iteration < MostLinearisedIterations; ++iteration) {
        Linearise();
        Factorise(scale / stage.Weight);
        missed = LinearisedSolve(stage, loss);
    }
    if (!missed)
        return true;
    const std::size_t count = temperature_.size();
    const bool converged = NewtonSolve(stage);
    // Unconverged, the last iterate is kept with its enthalpy.
    for (std::size_t j = 0; j < count; ++j)
        enthalpy_[j] = material_.Enthalpy(temperature_[j]);
    Refresh();
    const double ts = temperature_[count - 1];
    loss = {Convection(ts), Radiation(ts)};
    return converged;
}

// Newton's method on the stage's equations from temperature_, with a
// backtracking line search (a step over the latent band's edge may
// overshoot); false where it does not converge.
bool TNonlinearStepper::NewtonSolve(const TStage& stage)
{
    const std::size_t count = temperature_.size();
    const double scale = dr_ * dr_ / stage.Span;
    const std::vector<double>& base = *stage.Base;
    auto residualOf = [&](const std::vector<double>& t) {
        for (std::size_t j = 0; j < count; ++j)
            kirchhoff_[j] = material_.Kirchhoff(t[j]);
        Fluxes(kirchhoff_, Convection(t[count - 1]) + Radiation(t[count - 1]), flux_);
        double largest = 0.0;
        for (std::size_t j = 0; j < count; ++j) {
            flux_[j] = op_.Area[j] * scale * (material_.Enthalpy(t[j]) - base[j]) - stage.Weight * flux_[j] -
                       stage.Known * startFlux_[j];
            largest = std::max(largest, std::fabs(flux_[j]));
        }
        return largest;
    };
    double norm = residualOf(temperature_);
    // The step's factorisation is spent: the next stage makes its own.
    factorised_ = false;
    for (int iteration = 0; iteration < 60; ++iteration) {
        Refresh();
        Linearise();
        Factorise(scale / stage.Weight);
        for (std::size_t j = 0; j < count; ++j)
            flux_[j] = op_.Area[j] * scale * (material_.Enthalpy(temperature_[j]) - base[j]) - stage.Weight * flux_[j] -
                       stage.Known * startFlux_[j];
        Substitute(stage.Weight, change_);
        double largestChange = 0.0;
        for (const double c : change_)
            largestChange = std::max(largestChange, std::fabs(c));
        double fraction = 1.0;
        double trialNorm = 0.0;
        for (int halving = 0; halving < 30; ++halving) {
            for (std::size_t j = 0; j < count; ++j)
                trial_[j] = temperature_[j] + fraction * change_[j];
            trialNorm = residualOf(trial_);
            if (trialNorm <= norm)
                break;
            fraction /= 2.0;
        }
        temperature_.swap(trial_);
        norm = trialNorm;
        if (fraction * largestChange <= 1e-11 * temperature_.back())
            return true;
    }
    return false;
}

// Implicit Euler over half the step at a zone's start; elsewhere TR-BDF2
// (the trapezoid to gamma dt, then the second-order backward formula to dt):
// second order like Crank-Nicolson and L-stable, so that a capacity jumping
// at the latent band's edges sets no stiff mode ringing. The heat lost is
// the stages' surface losses in the weights that make the enthalpy's change.
bool TNonlinearStepper::TryStep(bool secondOrder, double timeStep, TLosses& losses)
{
    const std::size_t count = temperature_.size();
    oldEnthalpy_ = enthalpy_;
    factorised_ = false;
    const double start = temperature_[count - 1];
    TSurfaceLoss stage;
    if (!secondOrder) {
        const double span = timeStep / 2.0;
        if (!Stage({&oldEnthalpy_, span, 1.0, 0.0}, stage))
            return false;
        losses.Convection += span * stage.Convection;
        losses.Radiation += span * stage.Radiation;
        return true;
    }
    const double gamma = 2.0 - std::sqrt(2.0);
    if (!Stage({&oldEnthalpy_, gamma * timeStep, 0.5, 0.5}, stage))
        return false;
    const double ratio = 1.0 / (gamma * (2.0 - gamma));
    const double oldWeight = (1.0 - gamma) * (1.0 - gamma) * ratio;
    for (std::size_t j = 0; j < count; ++j)
        base_[j] = ratio * enthalpy_[j] - oldWeight * oldEnthalpy_[j];
    const double span = (1.0 - gamma) / (2.0 - gamma) * timeStep;
    TSurfaceLoss end;
    if (!Stage({&base_, span, 1.0, 0.0}, end))
        return false;
    // The change of E over the step: ratio times the trapezoid's, plus the
    // backward formula's span times its own end.
    const double trapezoid = ratio * gamma * timeStep / 2.0;
    losses.Convection += trapezoid * (Convection(start) + stage.Convection) + span * end.Convection;
    losses.Radiation += trapezoid * (Radiation(start) + stage.Radiation) + span * end.Radiation;
    return true;
}

// The step in two halves, each split again where it fails, at most depth
// times; the last try is kept where even that fails.
bool TNonlinearStepper::SplitStep(bool secondOrder, double timeStep, int depth, TLosses& losses)
{
    const std::vector<double> t = temperature_, e = enthalpy_;
    TLosses trial = losses;
    const bool solved = TryStep(secondOrder, timeStep, trial);
    if (solved || depth == 0) {
        losses = trial;
        return solved;
    }
    temperature_ = t;
    enthalpy_ = e;
    Refresh();
    const bool first = SplitStep(secondOrder, timeStep / 2.0, depth - 1, losses);
    const bool second = SplitStep(secondOrder, timeStep / 2.0, depth - 1, losses);
    return first && second;
}

void TNonlinearStepper::Step(bool secondOrder, TZoneBalance& balance)
{
    TLosses losses;
    savedT_ = temperature_;
    savedE_ = enthalpy_;
    if (!TryStep(secondOrder, timeStep_, losses)) {
        temperature_ = savedT_;
        enthalpy_ = savedE_;
        Refresh();
        losses = {};
        const bool first = SplitStep(secondOrder, timeStep_ / 2.0, MostSplits, losses);
        const bool second = SplitStep(secondOrder, timeStep_ / 2.0, MostSplits, losses);
        converged_ = converged_ && first && second;
    }
    const double perKilogram = 2.0 * physics_.Radius / massPerMetre_;
    balance.Convection += perKilogram * losses.Convection;
    balance.Radiation += perKilogram * losses.Radiation;
    const double h = Coefficient(temperature_.back());
    if (balance.CoefficientHigh == 0.0 && balance.CoefficientLow == 0.0)
        balance.CoefficientLow = balance.CoefficientHigh = h;
    balance.CoefficientLow = std::min(balance.CoefficientLow, h);
    balance.CoefficientHigh = std::max(balance.CoefficientHigh, h);
}
