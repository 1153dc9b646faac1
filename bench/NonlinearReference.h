#pragma once
// The nonlinear march as it was before its stages were linearised: the
// enthalpy found piece by piece by a search among the table's pieces, each
// TR-BDF2 stage solved by Newton's method to convergence with the
// conductivity at the faces' mean temperature. Kept beside the benchmarks
// (no part of the program) so that the ratio to the march the program takes
// stays measurable.

#include <vector>

#include "line/LineMarch.h"
#include "line/MarchPhysics.h"
#include "line/RadialOperator.h"

class TReferenceMaterialModel {
public:
    explicit TReferenceMaterialModel(const TMaterial& material);

    // E(T) from the reference temperature (the first breakpoint).
    double Enthalpy(double temperature) const;
    // dE/dT: rho c, with the latent heat spread over its band.
    double Capacity(double temperature) const;
    double Conductivity(double temperature) const;
    // dk/dT, the slope of the conductivity's table (0 beyond its ends).
    double ConductivitySlope(double temperature) const;
    // The density at temperature, kg/m³.
    double Density(double temperature) const;
    // Whether every property is a constant and no latent heat is released.
    bool Constant() const { return constant_; }

private:
    struct Piece {
        double From;     // K
        double Enthalpy; // E at From
        // rho c + latent = c0 + c1 u + c2 u^2 with u = T - From
        double C0, C1, C2;
    };
    std::vector<Piece> pieces_;
    TPropertyTable conductivity_;
    double constantConductivity_;
    TPropertyTable density_;
    double constantDensity_;
    bool constant_;
    const Piece& PieceAt(double temperature) const;
};

class TReferenceNonlinearStepper {
public:
    TReferenceNonlinearStepper(const TLine& line, int layers);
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
    TReferenceMaterialModel material_;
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

// The answer of line (which must take the nonlinear march) by the error
// control, each march with the stepper above.
TLineResult ReferenceNonlinearAnswer(const TLine& line);

// One march of line on grid with the stepper above, as MarchAccurate.
TLineResult ReferenceNonlinearMarch(const TLine& line, const std::vector<TReportPoint>& points,
                                    const TAccurateGrid& grid, bool keepPath);
