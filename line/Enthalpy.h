#pragma once
// The material as the march sees it, each property a function of the one
// temperature: the enthalpy per unit volume E(T) = the integral of rho c
// from a reference temperature, with the latent heat released evenly over
// the solidus-liquidus band; the Kirchhoff variable Phi(T) = the integral of
// k, whose difference across a face is its conduction exactly where k
// varies with T; rho c and k. Tables interpolated linearly give pieces on
// which rho c is quadratic and k linear, the library's formula materials
// the pieces of their formulas, a pole held as cubics over short spans
// whose heat is the pole's exactly: each piece is integrated exactly, so a
// march that keeps E conserves energy exactly, and E is a polynomial in T
// everywhere. A uniform grid over the pieces finds a temperature's piece in
// O(1). Temperatures in K, E in J/m³, Phi in W/m.

#include <cmath>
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
    // One Halley step from guess within the piece the node held before
    // (piece): false where its answer leaves that piece or may be off by
    // more than the inversion's error, for Temperature to settle. Inline and
    // without a call, so that a loop over the nodes overlaps their steps.
    [[gnu::always_inline]] bool TemperatureNear(double enthalpy, double guess, std::uint32_t& piece,
                                                double& temperature, TPropertiesAt& at) const
    {
        if (!(guess >= pieces_[piece].Low && guess < pieces_[piece].High))
            piece = static_cast<std::uint32_t>(PieceAt(guess));
        const Piece& p = pieces_[piece];
        const TPropertyPiece& f = p.Form;
        const double u = guess - f.From;
        const double u2 = u * u;
        // The enthalpy and the capacity each in two halves joined by u², the
        // enthalpy's offset taken from the node's before: shorter chains
        // before the division and the step.
        const double e = u * (p.Integral[0] + u * p.Integral[1]) + u2 * u * (p.Integral[2] + u * p.Integral[3]);
        const double c = (f.Capacity[0] + u * f.Capacity[1]) + u2 * (f.Capacity[2] + u * f.Capacity[3]);
        const double slope = f.Capacity[1] + u * (2.0 * f.Capacity[2] + u * 3.0 * f.Capacity[3]);
        const double inverseCapacity = 1.0 / c;
        double change = ((enthalpy - p.Enthalpy) - e) * inverseCapacity;
        change -= 0.5 * slope * inverseCapacity * change * change;
        const double t = guess + change;
        const double left = change * change * std::fabs(change) * p.HalleyError;
        const double v = u + change;
        temperature = t;
        at = {c + slope * change, p.Kirchhoff + v * (f.Conductivity[0] + v * p.HalfSlope),
              f.Conductivity[0] + v * f.Conductivity[1]};
        return t >= p.Low && t < p.High && (std::fabs(change) <= 1e-3 || left <= NearErrorLeft);
    }
    // The density at temperature, kg/m³.
    double Density(double temperature) const;
    // Whether every property is a constant and no latent heat is released.
    bool Constant() const { return constant_; }

private:
    // K: the inversion's error accepted after one Halley step.
    static constexpr double NearErrorLeft = 1e-10;
    struct Piece {
        TPropertyPiece Form;
        double Enthalpy;  // E at From
        double Kirchhoff; // Phi at From
        // The integrals' coefficients: Capacity[i] / (i + 1), Conductivity[1] / 2.
        double Integral[4];
        double HalfSlope;
        double Low, High; // the temperatures it holds, Low included
        // At most c'² / 2c² + |c''| / 6c over the piece, 1/K²: Halley's
        // error over a change's cube.
        double HalleyError;
    };
    std::vector<Piece> pieces_; // pieces_[0] lies below the first breakpoint, held there
    double lowest_ = 0.0;       // the first breakpoint
    double cellWidth_ = 1.0, inverseCell_ = 1.0;
    std::vector<std::uint32_t> cells_; // the piece at the start of each cell of the grid
    TPropertyTable density_;
    double constantDensity_;
    bool constant_;
    void Build(const std::vector<TPropertyPiece>& forms, double belowCapacity);
    std::size_t PieceAt(double temperature) const
    {
        if (!(temperature >= lowest_))
            return 0;
        const double cell = (temperature - lowest_) * inverseCell_;
        const std::size_t last = cells_.size() - 1;
        std::size_t piece = cells_[cell < static_cast<double>(last) ? static_cast<std::size_t>(cell) : last];
        while (piece + 1 < pieces_.size() && temperature >= pieces_[piece + 1].Form.From)
            ++piece;
        return piece;
    }
    double EnthalpyIn(const Piece& piece, double temperature) const;
    double CapacityIn(const Piece& piece, double temperature) const;
    double CapacitySlopeIn(const Piece& piece, double temperature) const;
    TPropertiesAt AtIn(const Piece& piece, double temperature) const;
    bool Bracketed(double enthalpy, double& temperature) const;
    double HalleyErrorOver(const Piece& piece) const;
};
