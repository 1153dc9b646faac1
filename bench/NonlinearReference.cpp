/*
 * A reference nonlinear radial heat march along a moving wire. A material model turns tabulated
 * density, specific heat and an optional latent band into a piecewise-quadratic volumetric
 * capacity, and integrates that into an enthalpy. A stepper holds layers + 1 radial nodes and
 * solves the conduction balance in enthalpy form, running a damped Newton iteration for each
 * implicit stage. March walks the report points' intervals and enters each zone as it is reached.
 * It takes paired implicit-Euler half steps at zone starts, or everywhere when damped, and TR-BDF2
 * steps elsewhere. It records the rows, the optional path and each zone's heat balance.
 * ReferenceNonlinearAnswer hands March to ControlledMarch, which chooses the grids against the
 * line's tolerance.
 */
#include "NonlinearReference.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "line/Correlations.h"
#include "line/ErrorControl.h"

namespace {

// An empty table means the property is the material's constant.
double ValueAt(const TPropertyTable& table, double constant, double temperature)
{
    return table.Empty() ? constant : table.At(temperature);
}

// Returns zero at or beyond either end of the table, or for fewer than two entries. Inside,
// upper_bound gives the first temperature above t, so 1 <= k < size. For example, temperatures
// {300, 400, 500} at t = 350 give k = 1 and slope (v1 - v0) / 100.
double SlopeAt(const TPropertyTable& table, double temperature)
{
    if (table.Temperatures.size() < 2 || temperature <= table.Temperatures.front() ||
        temperature >= table.Temperatures.back())
        return 0.0;
    const auto above = std::upper_bound(table.Temperatures.begin(), table.Temperatures.end(), temperature);
    const auto k = static_cast<std::size_t>(std::distance(table.Temperatures.begin(), above));
    return (table.Values[k] - table.Values[k - 1]) / (table.Temperatures[k] - table.Temperatures[k - 1]);
}

} // namespace

TReferenceMaterialModel::TReferenceMaterialModel(const TMaterial& material)
    : conductivity_(material.ConductivityTable)
    , constantConductivity_(material.Conductivity.Si)
    , density_(material.DensityTable)
    , constantDensity_(material.Density.Si)
{
    const bool latent = material.LatentHeat && material.LatentHeat->Si > 0.0;
    // The model is constant only with no tables and no positive latent heat.
    constant_ = material.DensityTable.Empty() && material.SpecificHeatTable.Empty() &&
                material.ConductivityTable.Empty() && !latent;
    // Every temperature where rho, c or the latent release changes its form.
    std::vector<double> breaks;
    for (const double t : material.DensityTable.Temperatures)
        breaks.push_back(t);
    for (const double t : material.SpecificHeatTable.Temperatures)
        breaks.push_back(t);
    const double solidus = material.SolidusTemperature.Si;
    const double liquidus = material.LiquidusTemperature.Si;
    if (latent) {
        breaks.push_back(solidus);
        breaks.push_back(liquidus);
    }
    // With no breakpoints a single one at 0 is added, so pieces_ always has at least two entries
    // and pieces_[1] is valid in Enthalpy and Capacity.
    if (breaks.empty())
        breaks.push_back(0.0);
    std::sort(breaks.begin(), breaks.end());
    // Duplicates are removed so no piece has zero width, which would divide by zero in the slopes
    // below.
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

    auto rho = [&](double t) { return ValueAt(material.DensityTable, material.Density.Si, t); };
    auto c = [&](double t) { return ValueAt(material.SpecificHeatTable, material.SpecificHeat.Si, t); };
    // Per kilogram the band releases L evenly over its width; per unit
    // volume that is rho L / width, and rho is linear within a piece.
    const double release = latent ? material.LatentHeat->Si / (liquidus - solidus) : 0.0;
    // Solidus and liquidus are themselves breakpoints, so every finite piece lies wholly inside or
    // wholly outside the band.
    auto inBand = [&](double from, double to) { return latent && from >= solidus && to <= liquidus; };

    // Below the first breakpoint, and above the last, the properties are
    // held: one constant piece each side.
    double enthalpy = 0.0;
    const double first = breaks.front();
    // This piece covers everything below the first breakpoint, with From at -1e300 and the
    // constant capacity rho c taken at the first breakpoint.
    pieces_.push_back({-1e300, 0.0, rho(first) * c(first), 0.0, 0.0});
    for (std::size_t k = 0; k < breaks.size(); ++k) {
        const double from = breaks[k];
        const bool last = k + 1 == breaks.size();
        // The last breakpoint starts a zero-width piece whose constant capacity carries on upward.
        const double to = last ? from : breaks[k + 1];
        Piece piece{from, enthalpy, 0.0, 0.0, 0.0};
        const double r0 = rho(from), c0 = c(from);
        if (last) {
            piece.C0 = r0 * c0;
        } else {
            const double width = to - from;
            const double rhoSlope = (rho(to) - r0) / width;
            const double cSlope = (c(to) - c0) / width;
            const double extra = inBand(from, to) ? release : 0.0;
            piece.C0 = r0 * (c0 + extra);
            // These come from (r0 + rhoSlope u)(c0 + extra + cSlope u) expanded in u = T - from,
            // which gives C0 + C1 u + C2 u².
            piece.C1 = r0 * cSlope + rhoSlope * (c0 + extra);
            piece.C2 = rhoSlope * cSlope;
            // Adding the exact integral of the capacity over the piece makes each later piece's
            // Enthalpy equal to E at its From, with E = 0 at the first breakpoint.
            enthalpy += piece.C0 * width + piece.C1 * width * width / 2.0 + piece.C2 * width * width * width / 3.0;
        }
        pieces_.push_back(piece);
    }
    // The piece below the first breakpoint ends there at E = 0.
    pieces_.front().Enthalpy = 0.0;
}

const TReferenceMaterialModel::Piece& TReferenceMaterialModel::PieceAt(double temperature) const
{
    // pieces_[0] lies below breaks.front(); the others start at their From.
    auto above = std::upper_bound(pieces_.begin() + 1, pieces_.end(), temperature,
                                  [](double t, const Piece& piece) { return t < piece.From; });
    return *(above - 1);
}

double TReferenceMaterialModel::Enthalpy(double temperature) const
{
    if (temperature < pieces_[1].From)
        return pieces_.front().C0 * (temperature - pieces_[1].From);
    const Piece& piece = PieceAt(temperature);
    const double u = temperature - piece.From;
    // This is Horner's form of the piece's integrated quadratic.
    return piece.Enthalpy + u * (piece.C0 + u * (piece.C1 / 2.0 + u * piece.C2 / 3.0));
}

double TReferenceMaterialModel::Capacity(double temperature) const
{
    if (temperature < pieces_[1].From)
        return pieces_.front().C0;
    const Piece& piece = PieceAt(temperature);
    const double u = temperature - piece.From;
    // The capacity is dE/dT, so it agrees with Enthalpy's derivative within each piece.
    return piece.C0 + u * (piece.C1 + u * piece.C2);
}

double TReferenceMaterialModel::Conductivity(double temperature) const
{
    return ValueAt(conductivity_, constantConductivity_, temperature);
}

double TReferenceMaterialModel::ConductivitySlope(double temperature) const
{
    return SlopeAt(conductivity_, temperature);
}

double TReferenceMaterialModel::Density(double temperature) const
{
    return ValueAt(density_, constantDensity_, temperature);
}

namespace {

constexpr double StefanBoltzmann = 5.670374419e-8; // W/(m² K⁴)

} // namespace

// Node 0 lies on the axis and node layers at the surface, with dr = R / layers. massPerMetre_ is
// rho at the initial temperature times R², which is mass per length over pi.
TReferenceNonlinearStepper::TReferenceNonlinearStepper(const TLine& line, int layers)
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
    // Face j sits at (j + 1/2) dr. It is stored doubled and in units of dr to match the 2 (j ±
    // 1/2) factors of the balance; for example, j = 0 gives 1.
    for (std::size_t j = 0; j < count; ++j)
        faceRadius_[j] = 2.0 * (static_cast<double>(j) + 0.5); // the outer face of node j, over dr
}

void TReferenceNonlinearStepper::EnterZone(int zone)
{
    zone_ = &line_.Zones[static_cast<std::size_t>(zone)];
    ambient_ = zone_->AmbientTemperature.Si;
    // Without their own surroundings temperature, radiation exchanges with the ambient.
    surroundings_ = zone_->SurroundingsTemperature ? zone_->SurroundingsTemperature->Si : ambient_;
    emissivity_ = zone_->Emissivity.Si;
}

double TReferenceNonlinearStepper::Coefficient(double surface) const { return ZoneCoefficient(line_, *zone_, surface); }

double TReferenceNonlinearStepper::Radiation(double surface) const
{
    // This is the net radiative loss per unit area, positive when the surface is hotter than its
    // surroundings.
    return emissivity_ * StefanBoltzmann *
           (surface * surface * surface * surface - surroundings_ * surroundings_ * surroundings_ * surroundings_);
}

// The net conduction into each node less the surface's loss, per unit
// length over pi: what dE/dt times a_j dr² balances.
void TReferenceNonlinearStepper::Fluxes(const std::vector<double>& t, std::vector<double>& flux) const
{
    const std::size_t last = t.size() - 1;
    double inner = 0.0; // through the face below the node (none at the axis)
    for (std::size_t j = 0; j < last; ++j) {
        // The face's conductivity is taken at the mean of its two nodes. Each face adds to node j
        // here and is subtracted from node j + 1 through inner on the next pass.
        const double face = faceRadius_[j] * material_.Conductivity((t[j] + t[j + 1]) / 2.0) * (t[j + 1] - t[j]);
        flux[j] = face - inner;
        inner = face;
    }
    // At the surface node the loss 2R (convection + radiation) leaves.
    flux[last] = -inner - 2.0 * physics_.Radius * (Convection(t[last]) + Radiation(t[last]));
}

// Per unit length and over pi, node j balances a_j dr² dE/dt against the
// faces' 2 (j ± 1/2) k (T_{j±1} - T_j) and, at the surface, the loss 2 R q.
// Solve finds the T' of a_j dr² (E(T') - base_j) / span = weight G(T') + known_j.
void TReferenceNonlinearStepper::Solve(const std::vector<double>& base, const std::vector<double>& known, double span,
                                       double weight)
{
    const std::size_t count = temperature_.size();
    const std::size_t last = count - 1;
    const double scale = dr_ * dr_ / span;
    // The residual and the elimination's right-hand side share residual_, which the forward sweep
    // overwrites in place.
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
    // Newton starts from the current temperatures, which for small spans is already close.
    double norm = residualOf(next_, flux);
    for (int iteration = 0; iteration < 60; ++iteration) {
        // The Jacobian of the residual, tridiagonal.
        for (std::size_t j = 0; j < count; ++j) {
            lower_[j] = upper_[j] = 0.0;
            // The enthalpy term's derivative is the capacity, scaled as in the residual.
            diagonal_[j] = op_.Area[j] * scale * material_.Capacity(next_[j]);
        }
        for (std::size_t j = 0; j < last; ++j) {
            const double middle = (next_[j] + next_[j + 1]) / 2.0;
            const double k = material_.Conductivity(middle);
            // Each face's conductivity depends on both nodes through their mean, hence half the
            // slope times the face's temperature difference.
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
        // The surface loss is differentiated by a central difference of 1e-3 K, because the
        // coefficient may vary with the surface temperature.
        const double dLoss =
            (Convection(ts + delta) + Radiation(ts + delta) - Convection(ts - delta) - Radiation(ts - delta)) /
            (2.0 * delta);
        diagonal_[last] += weight * 2.0 * physics_.Radius * dLoss;
        // This is the Thomas elimination on the tridiagonal Jacobian; the right-hand side is
        // -flux, which back substitution negates.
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
        // The step is halved up to 30 times. If none lowers the residual norm, the last trial at
        // fraction 2^-29 is taken anyway.
        for (int halving = 0; halving < 30; ++halving) {
            for (std::size_t j = 0; j < count; ++j)
                trial_[j] = next_[j] + fraction * change_[j];
            trialNorm = residualOf(trial_, flux);
            if (trialNorm <= norm)
                break;
            fraction /= 2.0;
        }
        // After the swap trial_ holds the old iterate, which is overwritten on the next pass.
        next_.swap(trial_);
        norm = trialNorm;
        // The loop stops once the applied change is at most 1e-11 of the surface temperature; for
        // example, 1000 K stops at 1e-8 K.
        if (fraction * largestChange <= 1e-11 * ts)
            break;
    }
    // The last iterate is kept even when 60 iterations end without meeting the test.
    temperature_ = next_;
}

// Implicit Euler over half the step at a zone's start; elsewhere TR-BDF2
// (the trapezoid to gamma dt, then the second-order backward formula to dt):
// second order like Crank-Nicolson, but it damps the stiff modes that a
// capacity jumping at the latent band's edges would otherwise set ringing.
// Both stages are in conservation form, so the heat lost is the stages'
// surface losses in the weights that make the enthalpy's change.
void TReferenceNonlinearStepper::Step(bool secondOrder, TZoneBalance& balance)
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
        // This is one implicit-Euler half step; March calls it twice to cover dt. Losses are
        // counted at the new surface temperature over dt/2.
        Solve(oldEnthalpy_, zero_, timeStep_ / 2.0, 1.0);
        convection = timeStep_ / 2.0 * Convection(temperature_[last]);
        radiation = timeStep_ / 2.0 * Radiation(temperature_[last]);
    } else {
        // Gamma is about 0.586. The first stage is a trapezoid to gamma dt, with the old flux
        // carried in known_ at weight 0.5 and the new at 0.5.
        const double gamma = 2.0 - std::sqrt(2.0);
        Fluxes(old_, oldFlux_);
        for (std::size_t j = 0; j < count; ++j)
            known_[j] = 0.5 * oldFlux_[j];
        Solve(oldEnthalpy_, known_, gamma * timeStep_, 0.5);
        const double stageConvection = Convection(temperature_[last]);
        const double stageRadiation = Radiation(temperature_[last]);
        const double ratio = 1.0 / (gamma * (2.0 - gamma));
        // The ratio is about 1.207 and oldWeight about 0.207. Since ratio - oldWeight = 1, base_
        // is a weighted enthalpy with weights summing to one, and the second solve's span is about
        // 0.293 dt.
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
    // 2R over R² rho is surface per mass, so the losses become per kilogram using the mass at the
    // initial temperature.
    const double perKilogram = 2.0 * physics_.Radius / massPerMetre_;
    balance.Convection += perKilogram * convection;
    balance.Radiation += perKilogram * radiation;
    const double h = Coefficient(temperature_[last]);
    // A zero range means it has not been set yet, so the first step seeds both ends.
    if (balance.CoefficientHigh == 0.0 && balance.CoefficientLow == 0.0)
        balance.CoefficientLow = balance.CoefficientHigh = h;
    balance.CoefficientLow = std::min(balance.CoefficientLow, h);
    balance.CoefficientHigh = std::max(balance.CoefficientHigh, h);
}

namespace {

// The march driver's steps, rows, path and balances, as the program's.
void Record(const TReferenceNonlinearStepper& stepper, TLineResult& result, double z, int zone)
{
    TLineRow row;
    row.Z = z;
    row.Zone = zone;
    stepper.Nodes(row.Nodes);
    row.Mean = stepper.Mean();
    result.Rows.push_back(std::move(row));
}

void Trace(TLinePath& path, double z, int zone, double axis, double surface, double mean)
{
    path.Z.push_back(z);
    path.Zone.push_back(zone);
    path.Axis.push_back(axis);
    path.Surface.push_back(surface);
    path.Mean.push_back(mean);
}

void CloseBalance(TZoneBalance& balance, double enthalpy, double& zoneStartEnthalpy)
{
    // Closure is the misfit of enthalpy change plus losses, relative to the losses. For example, a
    // change of -100, convection 60 and radiation 39 give 1 / 99 ≈ 0.0101. With no losses it is
    // the absolute change.
    balance.EnthalpyChange = enthalpy - zoneStartEnthalpy;
    zoneStartEnthalpy = enthalpy;
    const double out = std::fabs(balance.Convection) + std::fabs(balance.Radiation);
    balance.Closure = out > 0.0 ? std::fabs(balance.EnthalpyChange + balance.Convection + balance.Radiation) / out
                                : std::fabs(balance.EnthalpyChange);
}

TLineResult March(const TLine& line, const std::vector<TReportPoint>& points, const TAccurateGrid& grid,
                  TMarchKind kind)
{
    TReferenceNonlinearStepper stepper(line, grid.Layers);
    TLineResult result;
    result.Layers = grid.Layers;
    result.Marches = 1;
    result.Steps = TotalSteps(grid);
    result.Zones.assign(line.Zones.size(), TZoneBalance{});
    // The first row's Mean is overwritten with the initial temperature converted by Celsius.
    const double initial = Celsius(line.Wire.InitialTemperature);
    const double speed = MarchPhysicsOf(line).Speed;
    int zone = 0;
    stepper.EnterZone(0);
    Record(stepper, result, 0.0, 0);
    result.Rows.front().Mean = initial;
    if (kind.KeepPath)
        Trace(result.Path, 0.0, 0, stepper.Axis(), stepper.Surface(), initial);
    double zoneStartEnthalpy = stepper.Enthalpy();
    for (std::size_t s = 0; s + 1 < points.size(); ++s) {
        const TReportPoint& from = points[s];
        const TReportPoint& to = points[s + 1];
        // An interval starts a zone when it is the first one or its end lies in a different zone
        // from its start.
        const bool zoneStarts = s == 0 || from.Zone != to.Zone;
        if (to.Zone != zone) {
            zone = to.Zone;
            stepper.EnterZone(zone);
        }
        const std::int64_t steps = grid.Steps[s];
        // The time step is the interval's length over its steps over the line speed.
        stepper.BeginInterval((to.Z - from.Z) / static_cast<double>(steps) / speed);
        TZoneBalance& balance = result.Zones[static_cast<std::size_t>(to.Zone)];
        for (std::int64_t k = 1; k <= steps; ++k) {
            // Two implicit-Euler half steps together cover one time step.
            if (kind.Damped || (k == 1 && zoneStarts)) {
                stepper.Step(false, balance);
                stepper.Step(false, balance);
            } else {
                stepper.Step(true, balance);
            }
            // Only interior steps are traced here; the interval's end is traced from its recorded
            // row below.
            if (kind.KeepPath && k < steps)
                Trace(result.Path, from.Z + (to.Z - from.Z) * static_cast<double>(k) / static_cast<double>(steps),
                      to.Zone, stepper.Axis(), stepper.Surface(), stepper.Mean());
        }
        Record(stepper, result, to.Z, to.Zone);
        if (kind.KeepPath) {
            const TLineRow& row = result.Rows.back();
            Trace(result.Path, row.Z, zone, row.Axis(), row.Surface(), row.Mean);
        }
        // A zone's balance is closed when the next interval belongs to another zone or this is the
        // last interval.
        if (s + 2 == points.size() || points[s + 2].Zone != to.Zone)
            CloseBalance(result.Zones[static_cast<std::size_t>(zone)], stepper.Enthalpy(), zoneStartEnthalpy);
    }
    return result;
}

} // namespace

TLineResult ReferenceNonlinearMarch(const TLine& line, const std::vector<TReportPoint>& points,
                                    const TAccurateGrid& grid, bool keepPath)
{
    return March(line, points, grid, {.KeepPath = keepPath, .Damped = false});
}

TLineResult ReferenceNonlinearAnswer(const TLine& line)
{
    const TMarchPoints marchPoints = MarchPoints(line);
    // ControlledMarch calls this lambda with its grids and kinds; marchPoints stays alive for the
    // whole call.
    return ControlledMarch(marchPoints, line.Solver.Tolerance, [&](const TAccurateGrid& grid, TMarchKind kind) {
        return March(line, marchPoints.Points, grid, kind);
    });
}
