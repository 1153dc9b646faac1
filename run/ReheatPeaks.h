#pragma once
// Where a named temperature rises again from the inside while the section
// as a whole cools (the outer wall in air after a tank, a preheated
// conductor under hot insulation): its peak, where and when, in which zone.
// Worked out once for every client.

#include <string>
#include <vector>

#include "line/Line.h"
#include "line/LineMarch.h"
#include "line/NamedTemperatures.h"

struct TReheatPeak {
    TNamedTemperature Named;
    double From = 0.0; // °C: the lowest it fell to before it rose (its start, where it rose at once)
    double Peak = 0.0; // °C
    double Z = 0.0;    // m
    double Time = 0.0; // s from the line's start
    int Zone = 0;
};

// Every interior peak of a named temperature along the path: it rose to it
// by more than the line's tolerance from the lowest before, and falls after
// by more than that again, in a zone where the section as a whole loses
// heat (so that the heat came from inside it, not from the zone). The peak and its
// place from the parabola through the three steps around the highest. In
// the line's order of named temperatures, each one's peaks along the line.
std::vector<TReheatPeak> ReheatPeaks(const TLine& line, const TLineResult& result);

// Those the answers give: a hollow or layered section's. A solid of one
// material answers as it always has (its table, texts and files bit for
// bit), its re-heats by ReheatPeaks alone.
std::vector<TReheatPeak> AnsweredReheats(const TLine& line, const TLineResult& result);

// "surface re-heats from 24.01 °C to 76.20 °C at z = 609.0 m, t = 609.0 s,
// in zone 2 \"air\"".
std::string ReheatText(const TLine& line, const TReheatPeak& peak, char decimalSymbol);
