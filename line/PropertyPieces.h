#pragma once
// A material's properties over one span of temperature in closed form, as
// the march evaluates them: rho c a cubic in u = T - From plus a pole term
// (EN 1993-1-2's c_a rises to its peak as 1/(738 - θ)), the conductivity
// linear in u. A table interpolated linearly is a chain of such pieces with
// no pole; a material given by formulas is one where its formulas are.
// Temperatures in K.

struct TPole {
    double Weight = 0.0;
    double At = 0.0;
};

struct TPropertyPiece {
    double From = 0.0;
    // rho c = Capacity[0] + Capacity[1] u + Capacity[2] u² + Capacity[3] u³
    //         + Pole.Weight / (T - Pole.At), J/(m³ K)
    double Capacity[4] = {0.0, 0.0, 0.0, 0.0};
    TPole Pole;
    // k = Conductivity[0] + Conductivity[1] u, W/(m K)
    double Conductivity[2] = {0.0, 0.0};
};
