// Reading a file of measured temperatures: any bytes either fail with a
// problem that says what was wrong, placed on a line of the text or on
// none, or read into measurements every row of which lies on a line of the
// text, in order, with a place, a temperature above absolute zero and, as
// the file gives them all or none, a positive sigma, and a temperature it
// is of that is named, its name read as written.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "report/MeasurementFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TMeasurementReading reading = ReadMeasurementText(bytes);
    const auto lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;
    if (!reading.Measurements) {
        const std::string shown = MeasurementProblemText("fuzz.csv", reading.Problem);
        Require(!reading.Problem.Message.empty(), "the problem says what was wrong", shown);
        Require(reading.Problem.Line >= 0 && reading.Problem.Line <= lines, "the problem's line is in the text", shown);
        return 0;
    }
    const TMeasurements& measurements = *reading.Measurements;
    Require(!measurements.Rows.empty(), "a file read holds a measurement", bytes);
    int previous = 1; // the header's line at the least
    for (const TMeasurement& row : measurements.Rows) {
        Require(row.Line > previous && row.Line <= lines, "each row on a line of its own after the header", bytes);
        previous = row.Line;
        Require(std::isfinite(row.Place) && row.Place >= 0.0, "a place is finite and not negative", bytes);
        Require(std::isfinite(row.Temperature) && row.Temperature > 0.0, "a temperature above absolute zero", bytes);
        Require(measurements.SigmaGiven ? std::isfinite(row.Sigma) && row.Sigma > 0.0 : row.Sigma == 0.0,
                "every row's sigma or none", bytes);
        Require(!row.OfName.empty(), "each row names the temperature it is of", bytes);
        Require(row.Of == TMeasuredTemperature::Mean || MeasuredTemperatureName(row.Of) == row.OfName,
                "an axis or surface is read as its name", bytes);
    }
    return 0;
}
