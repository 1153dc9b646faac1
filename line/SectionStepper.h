#pragma once
// The accurate march on a section of layers (line/SectionGrid.h): the same
// steps as line/LineSteppers.h's, for a hollow or layered section. Linear
// where every layer's properties are constant and the zones convect at a
// constant coefficient: Crank-Nicolson in the temperature, each interval's
// matrix factorised once. Otherwise in the enthalpy per unit volume, the
// faces within a layer conducting by differences of its Kirchhoff
// variable, each stage of TR-BDF2 linearly implicit as the solid's
// (line/LineSteppers.h): one tridiagonal solve with the Jacobian at the
// step's start, the enthalpy moved by the capacity times the change, the
// temperature the node's enthalpy's; solved again where that misses the
// linearised answer, by Newton's method where that does not settle, a step
// that does not converge split into halves. The bore's convection and the
// surface's count as the zone's convection.

#include <vector>

#include "line/Enthalpy.h"
#include "line/LineMarch.h"
#include "line/SectionGrid.h"

class TSectionStepper {
public:
    TSectionStepper(const TLine& line, int layers);
    void EnterZone(int zone);
    void BeginInterval(double timeStep);
    void Step(bool secondOrder, TZoneBalance& balance);
    // The section's enthalpy per kilogram.
    double Enthalpy() const;
    // The innermost node (the axis, or the bore), the surface, and the mean
    // weighted by each node's capacity at its layer's start.
    double Axis() const { return temperature_.front() - KelvinAtZeroCelsius; }
    double Surface() const { return temperature_.back() - KelvinAtZeroCelsius; }
    double Mean() const;
    void Nodes(std::vector<double>& nodes) const;
    bool Converged() const { return converged_; }
    const std::vector<double>& Radii() const { return grid_.Radius; }
    const TSectionGrid& Grid() const { return grid_; }
    void LayerMeans(std::vector<double>& means) const;

private:
    struct TStage {
        const std::vector<double>* Base;
        double Span, Weight, Known;
    };
    struct TLosses {
        double Convection = 0.0, Radiation = 0.0;
    };
    double Coefficient(double surface) const;
    double SurfaceConvection(double surface) const;
    double Radiation(double surface) const;
    double BoreLoss(double bore) const;
    double NodeEnthalpy(std::size_t j, double temperature) const;
    double NodeCapacity(std::size_t j, double temperature) const;
    bool NodeTemperature(std::size_t j, double enthalpy, double& temperature) const;
    void Properties(const std::vector<double>& temperature);
    void Fluxes(const std::vector<double>& temperature, std::vector<double>& flux);
    void LinearStep(bool crankNicolson, TLosses& losses);
    void FactoriseStage(double scale, double weight);
    bool LinearisedSolve(const TStage& stage, TLosses& losses);
    bool Stage(const TStage& stage, TLosses& losses);
    bool NewtonStage(const TStage& stage);
    bool TryStep(bool secondOrder, double timeStep, TLosses& losses);
    bool SplitStep(bool secondOrder, double timeStep, int depth, TLosses& losses);
    void Solve(std::vector<double>& right) const;

    // The line with its wire's diameter the outermost layer's, which the
    // coefficient's correlations read.
    TLine line_;
    TSection section_;
    TSectionGrid grid_;
    std::vector<TMaterialModel> models_;
    bool linear_;
    double massOverPi_;
    double surfaceLength_, boreLength_; // 2 R and 2 r of the bore, over pi
    double boreCoefficient_ = 0.0, boreAmbient_ = 0.0;
    // Each node's capacity at its layers' starts, in all and on either side.
    std::vector<double> temperature_, weight_, innerWeight_, outerWeight_;
    // Linear: each node's capacity and the conduction matrix (faces'
    // conductances), the step's factorised matrix.
    std::vector<double> capacity_, conductance_;
    std::vector<double> lower_, diagonal_, upper_, multiplier_, inversePivot_;
    // Nonlinear: each side's Kirchhoff variable and conductivity at the
    // nodes' temperatures, and the stages' work.
    std::vector<double> innerPhi_, outerPhi_, innerK_, outerK_, nodeCapacity_;
    std::vector<double> flux_, startFlux_, residual_, right_, old_, base_, trial_;
    // The nodes' enthalpies, the capacities of the step's factorisation,
    // its surface's slope (convection and radiation); whether it holds.
    std::vector<double> enthalpy_, matrixCapacity_;
    TLosses slopes_;
    bool factorised_ = false;
    const TZone* zone_ = nullptr;
    double ambient_ = 0.0, surroundings_ = 0.0, emissivity_ = 0.0, coefficient_ = 0.0;
    double timeStep_ = 0.0;
    double newtonLimit_;     // K: the change at which Newton's method has converged
    double linearisedLimit_; // K: how far a linearised stage may miss
    bool converged_ = true;
};
