#pragma once
// The march along a line. The accurate scheme: finite volumes in r with the
// exact ring areas, Crank-Nicolson along the path started in each zone by two
// implicit half-steps (so the jump of the surface condition does not ring), a
// tridiagonal solve per step, and the error controlled by comparison with a
// run refined twice in r and in z, on a grid predicted from a cheap pilot
// (its layers from the radial error, its steps part by part from the error
// along the path). The classic scheme: the window's own discretisation with
// each zone's coefficient and surroundings.
//
// Positions are in m from the line's start; temperatures are in degrees
// Celsius, as every client shows them (the classic scheme's values are then
// the window's own, bit for bit).

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "line/Line.h"

// A row of the table: the line's start, the rows within each zone and each
// zone's end.
struct TReportPoint {
    double Z = 0.0; // m
    int Zone = 0;   // from 0; a zone's end belongs to the zone it ends, z = 0 to the first
};

// z = 0, then within each zone a row every report interval (or each zone in
// DefaultRowsPerZone equal parts) and its end.
std::vector<TReportPoint> ReportPoints(const TLine& line);

// The index of the quantities in TLineRow::Error and the like.
enum class TLineQuantity { Axis, Surface, Mean };

struct TLineRow {
    double Z = 0.0;
    int Zone = 0;
    // Innermost (the axis, or the bore) to surface: a solid of one material
    // at radius j R / layers, a section at TLineResult::NodeRadii.
    std::vector<double> Nodes;
    double Mean = 0.0; // over the area; a section's weighted by each layer's rho c
    // Each layer's mean, weighted alike, from the inside out; empty for a
    // solid of one material.
    std::vector<double> LayerMeans;
    // The estimated error of axis, surface and mean; zero at z = 0, where the
    // initial temperature is exact; NaN where not estimated (classic scheme).
    std::array<double, 3> Error{};
    // Alike for a section's other named temperatures: each interface's inner
    // and outer node (two per interface, TLineResult::Interfaces' order) and
    // each of LayerMeans; empty where not estimated.
    std::vector<double> InterfaceErrors{};
    std::vector<double> LayerMeanErrors{};
    double Axis() const { return Nodes.front(); }
    double Surface() const { return Nodes.back(); }
};

// The nodes on either side of an interface between layers, as indices into
// TLineRow::Nodes: the same node where the contact is perfect.
struct TInterfaceNodes {
    std::size_t Inner = 0;
    std::size_t Outer = 0;
};

// Every step of the reported run, for crossings and curves.
struct TLinePath {
    std::vector<double> Z;
    std::vector<int> Zone;
    std::vector<double> Axis;
    std::vector<double> Surface;
    std::vector<double> Mean;
    // A section's: per interface (TLineResult::Interfaces) its inner and
    // outer node, and per layer its mean, each along every step.
    std::vector<std::vector<double>> InterfaceInner{};
    std::vector<std::vector<double>> InterfaceOuter{};
    std::vector<std::vector<double>> LayerMeans{};
};

enum class TLineOutcome {
    WithinTolerance, // the accurate scheme's estimate is below the tolerance at every row
    WorkLimit,       // it could not be brought below within the bounded work: the estimate says how far
    Unestimated,     // the classic scheme: no estimate
    Cancelled
};

// Where each zone's heat went, per kilogram of wire (its mass per metre at
// the initial temperature): out by convection and by radiation (negative
// where it came in), the change of the wire's enthalpy, and how closely the
// three balance.
struct TZoneBalance {
    double Convection = 0.0;     // J/kg
    double Radiation = 0.0;      // J/kg
    double EnthalpyChange = 0.0; // J/kg, at the zone's end minus at its start
    double Closure = 0.0;        // |change + convection + radiation| / (|convection| + |radiation|)
    double CoefficientLow = 0.0; // W/(m² K): the range of h used in the zone
    double CoefficientHigh = 0.0;
};

struct TLineResult {
    TScheme Scheme = TScheme::Accurate;
    TLineOutcome Outcome = TLineOutcome::WithinTolerance;
    int Layers = 0;            // of the reported run
    std::int64_t Steps = 0;    // of the reported run
    int Marches = 0;           // whole marches run, the refined comparisons included
    double LargestError = 0.0; // the largest estimate over rows and quantities; NaN when not estimated
    std::vector<TLineRow> Rows;
    TLinePath Path;
    std::vector<TZoneBalance> Zones; // the accurate scheme's, one per zone
    // m: the radius of each of the rows' nodes on a hollow or layered
    // section (two nodes on an interface with a contact conductance, the
    // inner first); empty for a solid of one material.
    std::vector<double> NodeRadii;
    std::vector<TInterfaceNodes> Interfaces; // from the inside out
};

// The largest radial and axial resolution the error control may reach, and
// the most work (layers times steps) it may give one march: about 2 s here.
inline constexpr int MaxAccurateLayers = 4096;
inline constexpr double MaxAccurateWork = 4e8;
// The classic scheme's rows: the window's limit is 1001; a line may have
// more, within this bound.
inline constexpr std::int32_t MaxClassicRows = 200001;

// The line marched by its solver's scheme. The line must have passed
// CheckLine. Setting cancel stops between steps (Outcome Cancelled).
TLineResult MarchLine(const TLine& line, const std::atomic<bool>* cancel = nullptr);

// The accurate scheme on a grid of its own: layers, and the steps of each
// interval between consecutive report points (points.size() - 1 of them).
// Error left 0. For the error control, and for the tests that measure the
// order of each resolution separately.
struct TAccurateGrid {
    int Layers = 0;
    std::vector<std::int64_t> Steps;
};
TLineResult MarchAccurate(const TLine& line, const std::vector<TReportPoint>& points, const TAccurateGrid& grid,
                          bool keepPath, const std::atomic<bool>* cancel = nullptr);

// The points the error control marches on: the table's rows and, in each
// zone's first interval, points that cut it by quarters towards the zone's
// start, so that the steps can grow away from the jump of the surface
// condition. Rows
// gives the index of each report point among Points.
struct TMarchPoints {
    std::vector<TReportPoint> Points;
    std::vector<std::size_t> Rows;
};
TMarchPoints MarchPoints(const TLine& line);

// The classic scheme: the window's march in its own units, each increment in
// the zone that holds its midpoint. Raises FloatingPointFault as the window's
// march does; std::length_error beyond MaxClassicRows. Setting cancel stops
// between rows (Outcome Cancelled, the rows so far kept).
TLineResult MarchClassic(const TLine& line, const std::atomic<bool>* cancel = nullptr);
