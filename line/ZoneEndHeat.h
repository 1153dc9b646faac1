#pragma once
// What is left at each zone's end of the accurate march: the heat still to
// be removed for the whole section to reach the zone's ambient temperature,
// latent heat included, and for each layer that solidifies the thickness
// still above its solidus; and where along the line the whole section has
// fallen below its solidus. The enthalpy is integrated on the march's own
// finite volumes (line/SectionGrid), so that the difference of two zone
// ends is the march's own change of enthalpy. SI throughout.

#include <optional>
#include <vector>

#include "line/LineMarch.h"
#include "line/Section.h"
#include "line/SectionGrid.h"

struct TZoneEndHeat {
    int Zone = 0;
    double Z = 0.0;           // m
    double Ambient = 0.0;     // K: the zone's, what the heat is counted down to
    double PerKilogram = 0.0; // J/kg, of the mass per metre at the initial temperature
    double PerMetre = 0.0;    // J/m
    // Of each of TZoneEndHeats::LatentLayers in turn: the radial thickness
    // above its solidus, m, the temperature linear between the nodes.
    std::vector<double> Molten;
};

struct TSolidification {
    bool Reached = false; // the whole section lies below its solidus somewhere within the line
    double Z = 0.0;       // m: the first place where it does
    int Zone = 0;
    // m: how far the true place may lie from Z. From the path: the linear
    // interpolation's dz² |T''| / 8 between the two steps about it and the
    // march's tolerance, each over the slope; from the rows: the interval
    // between the two that bracket it, and the tolerance over the slope.
    double Accuracy = 0.0;
    bool FromPath = false; // from every step of the march (else from its rows)
};

struct TZoneEndHeats {
    TSection Section;
    // The section's layers (0 for a solid of one material) that release
    // latent heat, from the inside out.
    std::vector<int> LatentLayers;
    std::vector<TZoneEndHeat> Ends;
    TSolidification Solidification; // with LatentLayers
};

// Of an accurate march of line: nothing for the classic scheme (whose
// finite volumes are the window's own), for a cancelled march or one
// without rows.
std::optional<TZoneEndHeats> ZoneEndHeatsOf(const TLine& line, const TLineResult& result);

// The section's enthalpy above that at ambient, J per metre, of the
// temperatures (K) at the grid's nodes: each node's ring in each layer it
// touches at that layer's enthalpy.
double ResidualHeatPerMetre(const TSection& section, const TSectionGrid& grid, const std::vector<double>& kelvin,
                            double ambient);

// The radial thickness of layer above temperature (K) between the nodes of
// grid, each interval's temperature linear between its nodes.
double ThicknessAbove(const TSectionGrid& grid, const std::vector<double>& kelvin, int layer, double temperature);
