#pragma once
// A line: a wire of one material that enters with a uniform temperature and
// runs at one speed through a chain of zones, each with its own surface
// coefficient and ambient temperature. Everything the computation reads is SI
// (m, m/s, K, kg/m³, J/(kg·K), W/(m·K), W/(m²·K)).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "line/LineKeys.h"
#include "line/Units.h"

enum class TScheme { Accurate, Classic };

// A property against temperature: linear between its points, held at the
// end values beyond them. Temperatures strictly increasing. Empty: the
// constant beside it holds.
struct TPropertyTable {
    std::vector<double> Temperatures; // K
    std::vector<double> Values;       // SI
    bool Empty() const { return Temperatures.empty(); }
    double At(double temperature) const;
    friend bool operator==(const TPropertyTable&, const TPropertyTable&) = default;
};

// How a zone's coefficient is found: the constant, a table against the
// surface temperature (a boiling curve), or a correlation of air flow with
// the surface and ambient temperatures (their film temperature fixes the
// air's properties).
enum class TCoefficientModel {
    Constant,
    SurfaceTable,      // CoefficientTable against the surface temperature
    NaturalConvection, // a horizontal cylinder in still air (Churchill-Chu)
    CrossFlow,         // air across the wire at AirSpeed (Churchill-Bernstein)
    AxialFlow          // the wire running along its axis through still air at the line speed (Kase-Matsuo)
};

struct TZone {
    std::string Name;
    TQuantity Length;                  // m
    TQuantity HeatTransferCoefficient; // W/(m²·K), the constant of TCoefficientModel::Constant
    TQuantity AmbientTemperature;      // K
    TCoefficientModel CoefficientModel = TCoefficientModel::Constant;
    TPropertyTable CoefficientTable;   // W/(m²·K) against the surface temperature
    std::optional<TQuantity> AirSpeed; // m/s, for the cross flow
    // Radiation to surroundings at SurroundingsTemperature (the ambient when
    // not given): epsilon sigma (Ts^4 - Tsur^4).
    TQuantity Emissivity;                             // 0 to 1; unset reads as 0
    std::optional<TQuantity> SurroundingsTemperature; // K
    // A pure number above 0 that the coefficient is multiplied by, whatever
    // its model: a correlation's or a table's, fitted or given an
    // uncertainty as a constant is. 1 while unset.
    TQuantity CoefficientFactor{1.0, 1.0, &Units::PureNumber};
};

// A zone of convection alone at a constant coefficient.
TZone ConvectiveZone(std::string name, TQuantity length, TQuantity heatTransferCoefficient,
                     TQuantity ambientTemperature);

struct TWire {
    TQuantity Diameter;           // m; with layers, the outermost layer's outer diameter
    TQuantity InitialTemperature; // K
    TQuantity Speed;              // m/s
    // A hollow section gives at most one of these: the bore's diameter, the
    // wall's thickness, or the standard dimension ratio (outer diameter / wall).
    std::optional<TQuantity> Bore;          // m
    std::optional<TQuantity> WallThickness; // m
    std::optional<TQuantity> Sdr;           // a bare number above 2
};

struct TMaterial {
    // The library material these values came from ("carbon steel"), or empty.
    std::string Library;
    TQuantity Density;      // kg/m³
    TQuantity SpecificHeat; // J/(kg·K)
    TQuantity Conductivity; // W/(m·K)
    // Each property against temperature, where given in place of its constant.
    TPropertyTable DensityTable;
    TPropertyTable SpecificHeatTable;
    TPropertyTable ConductivityTable;
    // Heat released evenly between the solidus and liquidus temperatures as
    // the material solidifies (absorbed as it melts); none while unset.
    std::optional<TQuantity> LatentHeat; // J/kg
    TQuantity SolidusTemperature;        // K
    TQuantity LiquidusTemperature;       // K
};

// The bore's own surface: convection to the air inside (insulated when the
// line has none).
struct TBoreSurface {
    TQuantity HeatTransferCoefficient; // W/(m²·K)
    TQuantity AmbientTemperature;      // K
};

// One layer of a layered section, given from the inside out in place of the
// line's one material.
struct TLayer {
    std::string Name;
    TMaterial Material;
    // Exactly one of the two fixes where the layer ends.
    std::optional<TQuantity> OuterDiameter; // m
    std::optional<TQuantity> Thickness;     // m
    // A layer that enters hotter or colder than the wire (a preheated
    // conductor); the wire's initial temperature when absent.
    std::optional<TQuantity> InitialTemperature; // K
    // Across the interface with the layer inside; perfect contact when absent.
    std::optional<TQuantity> ContactConductance; // W/(m²·K)
};

inline constexpr double DefaultTolerance = 0.01; // K
inline constexpr int DefaultRowsPerZone = 10;

struct TSolver {
    double Tolerance = DefaultTolerance; // K: the largest error an accurate answer may have
    TScheme Scheme = TScheme::Accurate;
    // The classic scheme's layers and increment, as in the window.
    int Layers = 10;
    TQuantity Increment; // m; the reader sets 5 cm when the file gives none
    // The accurate scheme's table: a row every ReportInterval within each zone
    // and at each zone's end; without it, each zone in DefaultRowsPerZone
    // equal parts.
    std::optional<TQuantity> ReportInterval; // m
};

struct TLine {
    TWire Wire;
    TMaterial Material; // the section's one material; unused when Layers are given
    std::vector<TLayer> Layers;
    std::optional<TBoreSurface> BoreSurface;
    std::vector<TZone> Zones;
    TSolver Solver;
};

// The quantity a dotted key names (see FindLineKey: the table, a zone by
// name or by number from 1, then the key); nullptr when none, or when the
// key is no quantity (a name, the scheme). The first makes an optional
// quantity present when it is absent; the second never changes the line
// and gives nullptr for an absent one. kind receives the key's quantity
// whenever the key is one, present or not.
TQuantity* FindQuantity(TLine& line, std::string_view key, TQuantityKind* kind = nullptr);
const TQuantity* FindQuantity(const TLine& line, std::string_view key, TQuantityKind* kind = nullptr);

// Why an SI value is out of its range, or nothing: lengths, diameters,
// speeds, densities, specific heats and conductivities must be positive and
// finite, a heat-transfer coefficient finite and not negative, a
// temperature finite and not below absolute zero. A key's own range is its
// row's; a quantity's alone is RangeOf(kind).
std::optional<std::string> RangeProblem(TRange range, double si);
TRange RangeOf(TQuantityKind kind);
std::optional<std::string> RangeProblem(TQuantityKind kind, double si);

// What the line as a whole must satisfy beyond each value's range, with the
// dotted key it concerns: a section SectionOf can make (each layer's
// material as [material]'s, layer names unique, [bore] only for a hollow
// section), the classic scheme only on a solid section of one material,
// at least one zone, every zone of positive length,
// zone names unique, the tolerance positive and finite, the classic scheme's
// layers within 3..100 and its increment positive.
struct TLineProblem {
    std::string Key; // "zone" for the zones as a whole, else the DottedKey of the key
    std::string Message;
};
std::optional<TLineProblem> CheckLine(const TLine& line);

// The position where each zone ends, m, from the line's start.
std::vector<double> ZoneEnds(const TLine& line);

// Whether the line's physics is the classical one, constant properties and
// a constant coefficient with no radiation: the exact series and the
// classic scheme apply only then. Why not, when not ("zone 2 \"air\"
// radiates (emissivity 0.8)").
// A table that holds one value throughout is a constant: such a line takes
// the constants' path and answers exactly as the constants do.
// A section that is hollow or layered is beyond it too.
std::optional<std::string> BeyondConstantConvection(const TLine& line);

// Why the section is not a solid one of one material ("the section is
// hollow", "the section has 3 layers"), or nothing for one that is.
std::optional<std::string> SectionShape(const TLine& line);

// Whether a table's values differ anywhere.
bool Varies(const TPropertyTable& table);
// The value of a property that does not vary: the table's, or the constant's
// where there is no table.
double ConstantOf(const TPropertyTable& table, const TQuantity& constant);
// The coefficient of a zone whose coefficient does not vary, its factor applied.
double ConstantCoefficient(const TZone& zone);
// The zone's constant coefficient times its factor: the constant itself, bit
// for bit, at a factor of 1, else the product in SI, so that a factor gives
// what the product given as the constant gives.
TQuantity FactoredCoefficient(const TZone& zone);
