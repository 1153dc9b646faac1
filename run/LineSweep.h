#pragma once
// Sweeps over a line: any of its quantities (by dotted key) over a range,
// every combination an answered march on a pool of threads, delivered in
// grid order. Nothing is written anywhere.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line/Line.h"
#include "line/LineAnswers.h"
#include "line/LineKeys.h"
#include "line/LineMarch.h"

// More combinations than this are refused before anything runs.
inline constexpr std::size_t MaxLineSweepRuns = 10000;

struct TLineSweepAxis {
    std::string Key; // a dotted key of the line (FindLineKey)
    TQuantityKind Kind = TQuantityKind::Length;
    std::vector<TQuantity> Values; // in the unit FROM and TO were written in
    // The unit bare FROM and TO were taken in; nullptr when they had units.
    const TUnit* BareUnit = nullptr;
};

// "KEY=FROM:TO:COUNT" or "KEY=log:FROM:TO:COUNT" against a line: KEY one of
// its quantities, FROM and TO each a number and its unit ("60 m/min") or a
// bare number in the unit the line writes KEY in (BareUnit says which; its
// number unit where the line gives KEY none), COUNT from 1 to
// MaxLineSweepRuns. Nothing, with the reason in error, when it cannot be
// used.
std::optional<TLineSweepAxis> ReadLineSweep(std::string_view text, const TLine& line, std::string& error);

// Whether a sweep may vary key where the line uses it: a quantity, but not
// the latent heat and its band, nor the accurate scheme's report interval.
bool SweepVaries(const TLineKey& key);

// The keys a sweep varies as its messages list them, a zone's as
// "zone.NAME.KEY".
std::string LineSweepKeyList();

struct TLineSweepRequest {
    TLine Base;
    std::vector<TLineSweepAxis> Axes; // the first varies slowest
    std::optional<double> Target;     // C
    TLineQuantity Quantity = TLineQuantity::Mean;
    unsigned Threads = 0; // 0: one per core
    // Solves at each point as well (its target and quantity the request's).
    std::optional<TLineSolveRequest> Solve;
    // Any named temperature of the line in place of Quantity, when given.
    std::optional<TNamedKey> Named = std::nullopt;
};

// The temperature whose crossing a sweep finds: Named, else Quantity's.
TNamedKey TemperatureOf(const TLineSweepRequest& request);

struct TLineSweepPoint {
    bool Refused = false;
    std::string Message; // why: the line's problem with these values
    TLineOutcome Outcome = TLineOutcome::WithinTolerance;
    int Layers = 0;
    std::int64_t Steps = 0;
    double LargestError = 0.0; // C; NaN for the classic scheme
    double Axis = 0.0;         // C, at the line's end (the innermost: a hollow section's bore)
    double Surface = 0.0;
    double Mean = 0.0;
    TLineCrossing Crossing;           // of the request's quantity, when a target is given
    std::vector<double> ZoneEndMeans; // C, at each zone's end
    std::optional<TLineSolve> Solved; // when the request solves
};

// What a colour map of the sweep shows at each point.
enum class TLineSweepAnswer {
    ExitMean,
    ZoneEndMean,    // of Zone
    TargetPosition, // z where the request's quantity reaches the target
    Solved          // the request's solved speed or length
};

struct TLineSweepMapping {
    TLineSweepAnswer Answer = TLineSweepAnswer::ExitMean;
    int Zone = 0; // for ZoneEndMean
};

// The answer of a delivered point that was not refused, as its title's unit
// gives it: °C, m, the speed in the line's own unit; NaN where the point has
// none (the target not reached, nothing solved).
double LineSweepAnswerValue(const TLineSweepRequest& request, const TLineSweepPoint& point,
                            const TLineSweepMapping& mapping);

// The answer as a map names it, with its unit: "Mean at the end of zone 2
// \"trough\" (°C)".
std::string LineSweepAnswerTitle(const TLineSweepRequest& request, const TLineSweepMapping& mapping);

// Why the request cannot give the answer (no target, no such zone, no
// solve), if it cannot.
std::optional<std::string> LineSweepAnswerMissing(const TLineSweepRequest& request, const TLineSweepMapping& mapping);

// The unit a solved speed is given in: the line's own speed unit (m/min for
// a line whose speed has none).
const TUnit& LineSpeedUnit(const TLine& line);
// A speed in m/s in unit (one of Units::Speeds): per minute bit for bit as
// Units::PerMinute gives it.
double SpeedIn(double metresPerSecond, const TUnit& unit);

// The product of the axes' lengths, saturating above MaxLineSweepRuns.
std::size_t LineSweepSize(const TLineSweepRequest& request);

// The line of combination index (the last axis varying fastest).
TLine LineSweepLine(const TLineSweepRequest& request, std::size_t index);

// The values of combination index, one per axis.
std::vector<TQuantity> LineSweepValues(const TLineSweepRequest& request, std::size_t index);

// Runs every combination as RunInOrder does: done on the calling thread in
// grid order, progress as runs complete, stop lets the runs under way
// finish. Returns the number of points delivered.
std::size_t RunLineSweep(const TLineSweepRequest& request,
                         const std::function<void(std::size_t, const TLineSweepPoint&)>& done,
                         const std::function<void(std::size_t, std::size_t)>& progress = {},
                         const std::atomic<bool>* stop = nullptr);

// The sweep as comma-separated values: a header naming each key with its
// unit, then one row per point with the shortest texts that read back to the
// same doubles ('.' always) and a note; a refused point's row gives its
// reason. Quoted the CSV way where a field needs it.
std::string LineSweepCsvHeader(const TLineSweepRequest& request);
std::string LineSweepCsvRow(const TLineSweepRequest& request, std::size_t index, const TLineSweepPoint& point);
// The last row of a sweep stopped before its end: its fields empty, its
// note "cancelled: 20 of 21 points".
std::string LineSweepCsvCancelled(const TLineSweepRequest& request, std::size_t delivered);
