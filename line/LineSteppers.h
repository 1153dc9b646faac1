#pragma once
// The accurate scheme's steppers: the state of one march across the radius
// and its steps along the path. The march driver asks each of them for
//   EnterZone(zone)            the zone's surface condition from now on;
//   BeginInterval(timeStep)    the step of the steps that follow;
//   Step(secondOrder, balance) one second-order step, or an implicit Euler
//                              step over half of one, adding the surface's
//                              losses per kilogram to balance;
//   Enthalpy()                 the wire's, per kilogram;
//   Axis(), Surface(), Mean(), Nodes(nodes)   in degrees Celsius;
//   Converged()                whether every step was solved.

#include <cstdint>
#include <limits>
#include <vector>

#include "line/Enthalpy.h"
#include "line/LineMarch.h"
#include "line/MarchPhysics.h"
#include "line/RadialOperator.h"

struct TConstantProperties {
    double Density, SpecificHeat, Conductivity;
};

// Constant properties and convection at a constant coefficient: the march is
// linear in the excess over the zone's ambient, and each interval's matrix is
// factorised once.
class TLinearStepper {
public:
    TLinearStepper(const TLine& line, int layers);
    void EnterZone(int zone);
    void BeginInterval(double timeStep);
    // One Crank-Nicolson step, or one implicit Euler half-step.
    void Step(bool crankNicolson, TZoneBalance& balance)
    {
        const double before = theta_.back();
        SolveStep(matrix_, theta_, work_, crankNicolson);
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
    bool Converged() const { return true; }

private:
    const TLine& line_;
    TConstantProperties constants_;
    TMarchPhysics physics_;
    TRadialOperator op_;
    double dr_;
    std::vector<double> theta_, work_;
    double ambient_ = 0.0;
    double coefficient_ = 0.0;
    double timeStep_ = 0.0;
    TStepMatrix matrix_;
};

// Properties that change with temperature, latent heat, radiation and a
// coefficient that follows the surface: the same finite volumes, marched in
// the enthalpy per unit volume so that energy is conserved exactly, the
// faces conducting by differences of the Kirchhoff variable. Each stage is
// linearly implicit: one tridiagonal solve with the analytic Jacobian at
// the stage's start, the enthalpy moved by the capacity times the change
// (the linearised fluxes' heat, so that the losses balance the change of E
// exactly), the temperature the enthalpy's. Where that temperature and the
// linearised answer part by more than a small share of the tolerance (a
// node entering the latent band or crossing the specific heat's peak) the
// stage is solved by Newton's method;
// a step whose Newton solve does not converge is split into halves.
class TNonlinearStepper {
public:
    TNonlinearStepper(const TLine& line, int layers);
    void EnterZone(int zone);
    void BeginInterval(double timeStep) { timeStep_ = timeStep; }
    void Step(bool secondOrder, TZoneBalance& balance);
    double Enthalpy() const
    {
        double sum = 0.0;
        for (std::size_t j = 0; j < enthalpy_.size(); ++j)
            sum += op_.Area[j] * enthalpy_[j];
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
    // False once a step could not be solved even split into the most halves.
    bool Converged() const { return converged_; }

private:
    // One stage: a_j dr² (E(T') - Base_j) / Span = Weight G(T') + Known G(T_start).
    struct TStage {
        const std::vector<double>* Base;
        double Span, Weight, Known;
    };
    // The surface's losses per unit area, W/m².
    struct TSurfaceLoss {
        double Convection = 0.0, Radiation = 0.0;
    };
    // The heat the surface lost over a step, times dt.
    struct TLosses {
        double Convection = 0.0, Radiation = 0.0;
    };
    double Coefficient(double surface) const;
    double Convection(double surface) const { return Coefficient(surface) * (surface - ambient_); }
    double Radiation(double surface) const;
    void Fluxes(const std::vector<double>& kirchhoff, double loss, std::vector<double>& flux) const;
    bool Stage(const TStage& stage, TSurfaceLoss& loss);
    bool LinearisedSolve(const TStage& stage, TSurfaceLoss& loss);
    bool NewtonSolve(const TStage& stage);
    void Refresh();
    void Linearise();
    void Factorise(double scale);
    void Substitute(double weight, std::vector<double>& change, const TStage* stage = nullptr);
    bool TryStep(bool secondOrder, double timeStep, TLosses& losses);
    bool SplitStep(bool secondOrder, double timeStep, int depth, TLosses& losses);
    const TLine& line_;
    TMaterialModel material_;
    TMarchPhysics physics_;
    TRadialOperator op_;
    int layers_;
    double dr_;
    std::vector<double> temperature_, enthalpy_;
    double massPerMetre_; // over pi
    // At the nodes' temperatures: the capacity, conductivity and Kirchhoff
    // variable of each node; the fluxes and the surface's losses there.
    std::vector<double> capacity_, conductivity_, kirchhoff_, flux_, startFlux_;
    std::vector<std::uint32_t> piece_; // the material's piece of each node, as a hint
    // Whether its piece's one step found the node's temperature: not a byte,
    // which may alias the vectors' pointers and reload them at every node.
    std::vector<std::uint32_t> settled_;
    TSurfaceLoss surface_;
    // The factorised Jacobian: its capacities, the elimination's
    // multipliers, the inverse pivots, each row's coefficient of its
    // neighbour towards the middle row, the middle row's of the row above
    // it, the surface's slopes; whether it holds this step's.
    std::vector<double> matrixCapacity_, multiplier_, pivot_, towardsMiddle_;
    double middleUpper_ = 0.0;
    TSurfaceLoss slopes_;
    bool factorised_ = false;
    std::vector<double> trial_, change_, oldEnthalpy_, base_, savedT_, savedE_;
    std::vector<double> faceRadius_;
    // The zone's coefficient at the last two surface temperatures asked.
    struct TKnownCoefficient {
        double Surface = std::numeric_limits<double>::quiet_NaN();
        double Coefficient = 0.0;
    };
    mutable TKnownCoefficient known_[2];
    mutable int older_ = 0;
    const TZone* zone_ = nullptr;
    double ambient_ = 0.0, surroundings_ = 0.0, emissivity_ = 0.0;
    double timeStep_ = 0.0;
    double newtonThreshold_; // K: how far the linearised stage may miss
    bool converged_ = true;
};
