#pragma once
// The line benchmarks' figures side by side, printed at the end of the run.

#include <cstdint>
#include <map>
#include <string>

// The steps of the step benchmarks, over all intervals of their line.
inline constexpr std::int64_t LineStepCount = 2000;

// seconds: the time per iteration of every benchmark that ran, by name.
void PrintLineRatios(const std::map<std::string, double>& seconds);

// The nonlinear march's figures (bench/NonlinearBench.cpp), its time per
// node-step against the fibre line's, in seconds.
void PrintNonlinearRatios(const std::map<std::string, double>& seconds, double fibrePerNodeStep);
