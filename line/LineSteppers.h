#pragma once
// The accurate scheme's steppers: the state of one march across the radius
// and its steps along the path. The march driver asks each of them for
//   EnterZone(zone)            the zone's surface condition from now on;
//   BeginInterval(timeStep)    the step of the steps that follow;
//   Step(secondOrder, balance) one second-order step, or an implicit Euler
//                              step over half of one, adding the surface's
//                              losses per kilogram to balance;
//   Enthalpy()                 the wire's, per kilogram;
//   Axis(), Surface(), Mean(), Nodes(nodes)   in degrees Celsius.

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
// the enthalpy per unit volume so that energy is conserved exactly, each
// step's nonlinear equations solved by Newton's method on the tridiagonal
// Jacobian with a backtracking line search.
class TNonlinearStepper {
public:
    TNonlinearStepper(const TLine& line, int layers);
    void EnterZone(int zone);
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
    double Coefficient(double surface) const;
    double Convection(double surface) const { return Coefficient(surface) * (surface - ambient_); }
    double Radiation(double surface) const;
    void Fluxes(const std::vector<double>& t, std::vector<double>& flux) const;
    void Solve(const std::vector<double>& base, const std::vector<double>& known, double span, double weight);
    const TLine& line_;
    TMaterialModel material_;
    TMarchPhysics physics_;
    TRadialOperator op_;
    int layers_;
    double dr_;
    std::vector<double> temperature_;
    double massPerMetre_; // over pi
    std::vector<double> next_, old_, residual_, lower_, diagonal_, upper_, change_, oldFlux_, trial_;
    std::vector<double> oldEnthalpy_, stageEnthalpy_, base_, known_, zero_;
    std::vector<double> faceRadius_;
    const TZone* zone_ = nullptr;
    double ambient_ = 0.0, surroundings_ = 0.0, emissivity_ = 0.0;
    double timeStep_ = 0.0;
};
