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
#include "line/LineMarch.h"

// More combinations than this are refused before anything runs.
inline constexpr std::size_t MaxLineSweepRuns = 10000;

struct TLineSweepAxis {
    std::string Key; // a dotted key of the line (FindLineKey)
    TQuantityKind Kind = TQuantityKind::Length;
    std::vector<TQuantity> Values; // in the unit FROM and TO were written in
};

// "KEY=FROM:TO:COUNT" or "KEY=log:FROM:TO:COUNT" against a line: KEY one of
// its quantities, FROM and TO as the line file writes a quantity (a bare
// number in SI, a temperature in C, or a number and its unit, "60 m/min"),
// COUNT from 1 to MaxLineSweepRuns. Nothing, with the reason in error, when
// it cannot be used.
std::optional<TLineSweepAxis> ReadLineSweep(std::string_view text, const TLine& line, std::string& error);

struct TLineSweepRequest {
    TLine Base;
    std::vector<TLineSweepAxis> Axes; // the first varies slowest
    std::optional<double> Target;     // C
    TLineQuantity Quantity = TLineQuantity::Mean;
    unsigned Threads = 0; // 0: one per core
};

struct TLineSweepPoint {
    bool Refused = false;
    std::string Message; // why: the line's problem with these values
    TLineOutcome Outcome = TLineOutcome::WithinTolerance;
    int Layers = 0;
    std::int64_t Steps = 0;
    double LargestError = 0.0; // C; NaN for the classic scheme
    double Axis = 0.0;         // C, at the line's end
    double Surface = 0.0;
    double Mean = 0.0;
    TLineCrossing Crossing; // of the request's quantity, when a target is given
};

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
