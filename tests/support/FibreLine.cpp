/*
 * Builds the fibre line in code. Wire quantities, zone lengths and ambients go through In in
 * display units, and material properties and zone coefficients are given straight in SI.
 */
#include "tests/support/FibreLine.h"

#include "tests/support/LineTestSupport.h"

TLine FibreLine()
{
    const char* const celsius = "\u00B0C";
    TLine line;
    line.Wire.Diameter = In(0.142, TQuantityKind::Length, "mm");
    line.Wire.InitialTemperature = In(190.0, TQuantityKind::Temperature, celsius);
    line.Wire.Speed = In(66.0, TQuantityKind::Speed, "m/min");
    line.Material.Density = QuantityFromSi(1050.0, TQuantityKind::Density);
    line.Material.SpecificHeat = QuantityFromSi(1675.0, TQuantityKind::SpecificHeat);
    line.Material.Conductivity = QuantityFromSi(0.1465, TQuantityKind::Conductivity);
    // Wraps ConvectiveZone so each zone below is written as name, length in metres, coefficient in
    // SI and ambient in degrees Celsius, in that order of arguments.
    auto zone = [&](const char* name, double length, double coefficient, double ambient) {
        return ConvectiveZone(name, In(length, TQuantityKind::Length, "m"),
                              QuantityFromSi(coefficient, TQuantityKind::HeatTransferCoefficient),
                              In(ambient, TQuantityKind::Temperature, celsius));
    };
    line.Zones = {zone("air gap", 0.5, 15.0, 28.0), zone("trough", 1.5, 800.0, 20.0), zone("air", 1.0, 25.0, 25.0)};
    line.Solver.Increment = In(5.0, TQuantityKind::Length, "cm");
    return line;
}
