#pragma once
// The material as the march sees it, each property a function of the one
// temperature: the enthalpy per unit volume E(T) = the integral of rho c
// from a reference temperature, with the latent heat released evenly over
// the solidus-liquidus band; the Kirchhoff variable Phi(T) = the integral of
// k, whose difference across a face is its conduction exactly where k
// varies with T; rho c and k. Tables interpolated linearly give pieces on
// which rho c is quadratic and k linear, the library's formula materials
// the pieces of their formulas: each property is integrated exactly, so a
// march that keeps E conserves energy exactly. A uniform grid over the
// pieces finds a temperature's piece in O(1). Temperatures in K, E in J/m³,
// Phi in W/m.

#include <cstdint>
#include <vector>

#include "line/Line.h"
#include "line/PropertyPieces.h"

// What a linearisation at one temperature takes.
struct TPropertiesAt {
    double Capacity;     // dE/dT
    double Kirchhoff;    // Phi
    double Conductivity; // dPhi/dT
};

class TMaterialModel {
public:
    explicit TMaterialModel(const TMaterial& material);

    // E(T) from the reference temperature (the first breakpoint).
    double Enthalpy(double temperature) const;
    // dE/dT: rho c, with the latent heat spread over its band.
    double Capacity(double temperature) const;
    double Conductivity(double temperature) const;
    // Phi(T) from the same reference.
    double Kirchhoff(double temperature) const;
    TPropertiesAt At(double temperature) const;
    // The T of E(T) = enthalpy, by Newton's method from guess; false where
    // it does not converge. With the properties there, for the next
    // linearisation.
    bool Temperature(double enthalpy, double guess, double& temperature) const;
    bool Temperature(double enthalpy, double guess, double& temperature, TPropertiesAt& at) const;
    // piece: the index of the piece the last answer lay in, as a hint.
    bool Temperature(double enthalpy, double guess, double& temperature, TPropertiesAt& at, std::uint32_t& piece) const;
    // The density at temperature, kg/m³.
    double Density(double temperature) const;
    // Whether every property is a constant and no latent heat is released.
    bool Constant() const { return constant_; }

private:
    struct Piece {
        TPropertyPiece Form;
        double Enthalpy;  // E at From
        double Kirchhoff; // Phi at From
        // The integrals' coefficients: Capacity[i] / (i + 1), Conductivity[1] / 2.
        double Integral[4];
        double HalfSlope;
        double InversePoleOffset; // 1 / (From - Pole.At)
    };
    std::vector<Piece> pieces_; // pieces_[0] lies below the first breakpoint, held there
    double lowest_ = 0.0;       // the first breakpoint
    double cellWidth_ = 1.0, inverseCell_ = 1.0;
    std::vector<std::uint32_t> cells_; // the piece at the start of each cell of the grid
    TPropertyTable density_;
    double constantDensity_;
    bool constant_;
    void Build(const std::vector<TPropertyPiece>& forms, double belowCapacity);
    std::size_t PieceAt(double temperature) const;
    double EnthalpyIn(const Piece& piece, double temperature) const;
    double CapacityIn(const Piece& piece, double temperature) const;
    double CapacitySlopeIn(const Piece& piece, double temperature) const;
    TPropertiesAt AtIn(const Piece& piece, double temperature) const;
    bool Bracketed(double enthalpy, double& temperature) const;
};
