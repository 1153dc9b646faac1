#pragma once
// Sweeps: many runs over a grid of input values, each through the same input
// checks as a single run, spread over a fixed pool of threads and delivered in
// grid order. No file is written.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/Target.h"
#include "run/InputChecks.h"

// More combinations than this are refused before anything runs.
inline constexpr std::size_t MaxSweepRuns = 100000;

// count values from..to, evenly spaced or, when logarithmic (both ends
// positive), evenly spaced in the logarithm; the ends are exactly from and to.
std::vector<double> SweepValues(double from, double to, int count, bool logarithmic);

// The texts a field is given for values, with the decimal symbol: each value
// to the fewest significant digits (six at least) that keep neighbours apart;
// the layer count rounded to the nearest whole number. The runs use the texts.
std::vector<std::string> SweepFieldTexts(int field, const std::vector<double>& values, char decimalSymbol);

struct TSweepAxis {
    int Field = DensityField;       // the input varied along this axis
    std::vector<std::string> Texts; // the texts it takes, in order
};

struct TSweepRequest {
    TFieldTexts Base;             // the texts of every input not varied
    std::vector<TSweepAxis> Axes; // the first varies slowest
    std::optional<double> Target;
    TargetQuantity Quantity = TargetQuantity::Mean;
    unsigned Threads = 0; // 0: one per core
};

struct TSweepLine {
    bool Refused = false;
    std::string Message;  // why: the check's message, or the error that ended the march
    double Axis = 0.0;    // C, the last row's node 1
    double Surface = 0.0; // C, the last row's node Layers + 1
    double Mean = 0.0;    // C, the last row's TAV
    bool TargetInRange = true;
    TTargetCrossing Crossing; // of the request's quantity, when a target is given
};

// The number of combinations: the product of the axes' lengths.
std::size_t SweepSize(const TSweepRequest& request);

// Index into each axis for combination index (grid order, the last axis
// varying fastest).
std::vector<std::size_t> SweepPosition(const TSweepRequest& request, std::size_t index);

// The twelve texts of combination index.
TFieldTexts SweepTexts(const TSweepRequest& request, std::size_t index);

// The threads RunSweep uses: the request's count, or one per core, never more
// than there are combinations.
unsigned SweepThreads(const TSweepRequest& request);

// Runs every combination. lineDone receives each line on the calling thread in
// grid order, within about 20 ms of it and every line before it being done;
// progress is called on the calling thread as often with the number of runs
// done. Setting stop (from a signal handler, say) lets the runs under way
// finish, starts no more, delivers the lines done in order so far and
// returns. A refused combination gives a refused line and the sweep goes on.
// The checks' messages go into the lines; nothing is shown. Returns the number of lines delivered.
std::size_t RunSweep(const TSweepRequest& request, const std::function<void(std::size_t, const TSweepLine&)>& lineDone,
                     const std::function<void(std::size_t, std::size_t)>& progress = {},
                     const std::atomic<bool>* stop = nullptr);
