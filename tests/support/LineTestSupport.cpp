/*
 * Builds lines for the tests on top of In, which turns a number and a unit spelling into a
 * quantity. In throws std::logic_error when the kind has no unit spelt that way, so a misspelt
 * unit stops the test instead of building a wrong line.
 */
#include "tests/support/LineTestSupport.h"

#include <stdexcept>
#include <string>

#include "line/ClassicLine.h"

TQuantity In(double number, TQuantityKind kind, const char* unit)
{
    const TUnit* found = FindUnit(kind, unit);
    if (!found)
        throw std::logic_error(std::string("no unit ") + unit);
    return QuantityIn(number, *found);
}

TLine WindowLine(const TInputConditions& c, TScheme scheme) { return LineOfConditions(c, scheme); }

TLine BiotFourierLine(double biot, double fourier, double tolerance)
{
    TLine line;
    const double radius = 0.005;
    const double conductivity = 45.0, density = 7850.0, specificHeat = 460.0, speed = 1.0 / 60.0;
    const double diffusivity = conductivity / (density * specificHeat);
    line.Wire.Diameter = QuantityFromSi(2 * radius, TQuantityKind::Length);
    line.Wire.InitialTemperature = In(400.0, TQuantityKind::Temperature, "\u00B0C");
    line.Wire.Speed = QuantityFromSi(speed, TQuantityKind::Speed);
    line.Material.Density = QuantityFromSi(density, TQuantityKind::Density);
    line.Material.SpecificHeat = QuantityFromSi(specificHeat, TQuantityKind::SpecificHeat);
    line.Material.Conductivity = QuantityFromSi(conductivity, TQuantityKind::Conductivity);
    // Fourier is diffusivity times time over radius squared, with time = length / speed, so length
    // = Fo r^2 / a * v; Biot is h r / k, so h = Bi k / r. With Bi = 1 and Fo = 1: a =
    // 45/(7850*460) ≈ 1.25e-5 m^2/s, length ≈ 0.0334 m, h = 9000 W/(m^2 K).
    line.Zones.push_back(
        ConvectiveZone("zone 1", QuantityFromSi(fourier * radius * radius / diffusivity * speed, TQuantityKind::Length),
                       QuantityFromSi(biot * conductivity / radius, TQuantityKind::HeatTransferCoefficient),
                       In(20.0, TQuantityKind::Temperature, "\u00B0C")));
    line.Solver.Tolerance = tolerance;
    line.Solver.Increment = In(5.0, TQuantityKind::Length, "cm");
    return line;
}

TLine SplitZone(const TLine& line, double fraction)
{
    TLine split = line;
    TZone first = line.Zones.front();
    TZone second = first;
    // The second part gets the original length less the first, so 2 m at fraction 0.25 gives 0.5 m
    // and 1.5 m.
    first.Length = QuantityFromSi(first.Length.Si * fraction, TQuantityKind::Length);
    second.Length = QuantityFromSi(line.Zones.front().Length.Si - first.Length.Si, TQuantityKind::Length);
    first.Name = "first";
    second.Name = "second";
    split.Zones = {first, second};
    return split;
}

TargetQuantity ExactQuantity(TLineQuantity quantity)
{
    switch (quantity) {
    case TLineQuantity::Axis:
        return TargetQuantity::Axis;
    case TLineQuantity::Surface:
        return TargetQuantity::Surface;
    // Mean, and any value outside the three named cases, falls through to Mean.
    case TLineQuantity::Mean:
        break;
    }
    return TargetQuantity::Mean;
}
