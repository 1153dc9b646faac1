#pragma once
// The answers read off a line's march, for every client alike: the
// temperatures at each zone's end, where and when a temperature reaches a
// target and in which zone, and the speed or zone length at which it just
// does. Positions in m, times in s, temperatures in degrees Celsius.

#include <array>
#include <atomic>
#include <optional>
#include <span>
#include <vector>

#include "line/Line.h"
#include "line/LineMarch.h"
#include "line/NamedTemperatures.h"

inline constexpr std::array<TLineQuantity, 3> LineQuantities = {TLineQuantity::Mean, TLineQuantity::Axis,
                                                                TLineQuantity::Surface};

// "axis", "surface", "mean".
const char* LineQuantityName(TLineQuantity quantity);

double ValueOf(const TLineRow& row, TLineQuantity quantity);
double ErrorOf(const TLineRow& row, TLineQuantity quantity);
const std::vector<double>& PathValues(const TLinePath& path, TLineQuantity quantity);

struct TLineZoneEnd {
    int Zone = 0;
    double Z = 0.0;    // of the row that stands for the end
    double Time = 0.0; // s from the line's start
    const TLineRow* Row = nullptr;
};

// The row at each zone's end: the accurate scheme has one there; the classic
// scheme's increments need not end on it, so its last row within the zone
// stands for the end (Z says where that is).
std::vector<TLineZoneEnd> ZoneEndsOf(const TLine& line, const TLineResult& result);

struct TLineCrossing {
    bool Reached = false;
    double Z = 0.0;    // m
    double Time = 0.0; // s, Z over the speed
    int Zone = 0;
};

// The first place along the march's path where quantity reaches target,
// coming from the initial temperature (at or below a target below it, at or
// above one above it), interpolated linearly between the path's steps.
TLineCrossing LineCrossing(const TLine& line, const TLineResult& result, const TNamedKey& named, double target);
TLineCrossing LineCrossing(const TLine& line, const TLineResult& result, TLineQuantity quantity, double target);

enum class TLineUnknown { Speed, ZoneLength };

struct TLineSolveRequest {
    TLineUnknown Unknown = TLineUnknown::Speed;
    int Zone = 0; // the zone whose length is sought
    TLineQuantity Quantity = TLineQuantity::Mean;
    double Target = 0.0;              // C
    double RelativeTolerance = 0.001; // of the bracket that ends the bisection
    // Any named temperature of the line in place of Quantity, when given.
    std::optional<TNamedKey> Named = std::nullopt;
};

// The temperature a request is about: Named, else Quantity's.
TNamedKey TemperatureOf(const TLineSolveRequest& request);

enum class TLineSolveOutcome {
    Found,         // Value reaches the target, Other does not, within the tolerance
    AlwaysReached, // the smallest length (or the largest speed) tried still reaches it
    NeverReached,  // the largest length (or the smallest speed) tried does not
    MarchFailed,   // a probe's march could not be brought within the tolerance
    Cancelled
};

struct TLineSolve {
    TLineSolveOutcome Outcome = TLineSolveOutcome::NeverReached;
    double Value = 0.0;        // m/s or m: the probe that reached the target nearest the limit
    double Other = 0.0;        // the probe beyond it that did not
    TLineCrossing Crossing;    // at Value
    double LargestError = 0.0; // of the march at Value, C
    int Runs = 0;              // probes, each one whole answered march
    int Marches = 0;           // marches over all probes, the error control's included
    // The target lies beyond every temperature the wire can take in the
    // zones that count (NeverReached, no probe run): the bound it passes,
    // °C, the lowest of the initial temperature and those zones' ambient and
    // surroundings temperatures for a target below the initial one, the
    // highest for one above.
    std::optional<double> Unreachable;
};

// How far the probes go from the line's own value, up or down: 2^40 either way.
inline constexpr int LineSolveDoublings = 40;

// The speed (zone lengths fixed) at which quantity reaches target within the
// line, or the length of a zone at which it reaches target by that zone's
// end: from the line's own value, doubled or halved until one probe reaches
// and the next does not, then bisected on whole marches. A target that no
// zone up to the one that counts (every zone for the speed) can bring the
// wire to is refused before any march (Unreachable). The line must have
// passed CheckLine.
TLineSolve SolveLine(const TLine& line, const TLineSolveRequest& request, const std::atomic<bool>* cancel = nullptr);

// Whether quantity reaches target as the request asks, by one answered march.
bool ReachesTarget(const TLine& line, const TLineResult& result, const TLineSolveRequest& request,
                   TLineCrossing* crossing = nullptr);
