#pragma once
// A line's measured temperatures, as a plant's spreadsheet exports them: a
// CSV file, a header naming the columns with their units, one measurement a
// row.
//
//     z (m),temperature (°C),of,sigma (K)
//     0.25,181.38,mean,0.5
//
// The place is z along the line (a length unit Units knows) or t (s), the
// time after entry; the temperature in °C or K; "of" which temperature of
// the section (mean where the column is absent): mean, axis, surface or any
// other named temperature of the line it is fitted to ("bore",
// "conductor/insulation"), resolved against that line by the fit; sigma the measurement's
// standard deviation (a temperature difference), for every row or none.
// A file is read whole or refused at its first bad line, with the reason.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t MaxMeasurementFileBytes = std::size_t{1} << 20;

// Which temperature of the section a measurement gives. A new one is a new
// value here and a row of MeasuredTemperatureNames().
enum class TMeasuredTemperature { Mean, Axis, Surface };

struct TMeasuredTemperatureName {
    const char* Name; // as the "of" column writes it
    TMeasuredTemperature Temperature;
};

// Every name the "of" column takes.
std::span<const TMeasuredTemperatureName> MeasuredTemperatureNames();
const char* MeasuredTemperatureName(TMeasuredTemperature temperature);

enum class TMeasurementPlace {
    Position, // z, m from the line's start
    Time      // t, s after entry
};

struct TMeasurement {
    int Line = 0;             // in the file, from 1
    double Place = 0.0;       // m or s, SI, as TMeasurements::Place says
    double Temperature = 0.0; // K
    // One of the three every line has; Mean for any other name.
    TMeasuredTemperature Of = TMeasuredTemperature::Mean;
    double Sigma = 0.0; // K; 0 where the file gives none
    // The "of" cell as written, "mean" where the column is absent: the name
    // the fit resolves against its line (line/NamedTemperatures).
    std::string OfName = "mean";
};

// The name the measurement's temperature goes by: Of's where it is axis or
// surface, else OfName (so that a measurement made with Of alone reads alike).
std::string MeasuredNameOf(const TMeasurement& measurement);

struct TMeasurements {
    TMeasurementPlace Place = TMeasurementPlace::Position;
    bool SigmaGiven = false; // every row has its sigma, else none has
    std::vector<TMeasurement> Rows;
};

struct TMeasurementProblem {
    int Line = 0; // from 1; 0 for a problem of the whole file
    std::string Message;
};

struct TMeasurementReading {
    std::optional<TMeasurements> Measurements; // only when there was no problem
    TMeasurementProblem Problem;
};

// Never throws.
TMeasurementReading ReadMeasurementText(std::string_view text);
// At most MaxMeasurementFileBytes of a file; "cannot read FILE: reason".
TMeasurementReading ReadMeasurementFile(const std::string& path);

// "plant.csv:4: why", or "plant.csv: why" for a problem of no line.
std::string MeasurementProblemText(const std::string& source, const TMeasurementProblem& problem);
