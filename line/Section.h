#pragma once
// The cross-section as the computation sees it: solid or hollow, of one
// material or of layers, each layer between two radii (SI throughout).

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "line/Line.h"
#include "line/LineKeys.h"

struct TSectionLayer {
    std::string Name; // empty for a section of one material
    TMaterial Material;
    double Inner = 0.0;              // m: 0 for the solid core
    double Outer = 0.0;              // m
    double InitialTemperature = 0.0; // K
    // W/(m²·K) across the interface at Inner with the layer inside; infinite
    // for perfect contact (and for the innermost layer, which has none).
    double ContactConductance = std::numeric_limits<double>::infinity();
};

struct TSection {
    std::vector<TSectionLayer> Layers; // from the inside out, each Inner the previous Outer
    // The bore's convection, for a hollow section whose bore is not insulated.
    std::optional<double> BoreCoefficient;        // W/(m²·K)
    std::optional<double> BoreAmbientTemperature; // K
    bool Hollow() const { return !Layers.empty() && Layers.front().Inner > 0.0; }
    double OuterRadius() const { return Layers.empty() ? 0.0 : Layers.back().Outer; }
    // A solid section of one material: the line as it always was.
    bool Plain() const { return Layers.size() == 1 && !Hollow(); }
};

// The line's section, or why it has none (with the dotted key it concerns):
// a bore that leaves no wall, a layer's diameter not beyond the one inside,
// the wire's diameter not the outermost layer's, more than one of bore,
// wall_thickness and sdr.
// A layered section may be hollow by its bore's diameter alone.
std::variant<TSection, TLineProblem> SectionOf(const TLine& line);

// The outer diameter of a layered section is its outermost layer's: the
// wire's diameter made that, in SI as the file's reader makes it, for every
// client that moves a layer (the window's edits, a sweep's points). Nothing
// for a section of one material, nor for one SectionOf refuses otherwise.
void FitDiameter(TLine& line);

// The wire's optional keys that give a hollow section's bore (its diameter,
// the wall or the ratio), in the order of the file.
std::span<const TLineKey* const> BoreKeys();
