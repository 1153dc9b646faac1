#include "line/Correlations.h"

#include <cmath>

// Sources:
// air: Incropera and DeWitt, Fundamentals of Heat and Mass Transfer,
//   Table A.4, air at atmospheric pressure: k, ν and Pr every 50 K from 250
//   to 600 K, then every 100 K to 1000 K (the table's 650, 750, 850 and
//   950 K rows are left out and bridged linearly).
// S. W. Churchill and H. H. S. Chu, Correlating equations for laminar and
//   turbulent free convection from a horizontal cylinder, Int. J. Heat Mass
//   Transfer 18 (1975) 1049-1053.
// S. W. Churchill and M. Bernstein, A correlating equation for forced
//   convection from gases and liquids to a circular cylinder in crossflow,
//   J. Heat Transfer 99 (1977) 300-306.
// S. Kase and T. Matsuo, Studies on melt spinning. I. Fundamental equations
//   on the dynamics of melt spinning, J. Polym. Sci. A 3 (1965) 2541:
//   Nu = 0.42 Re^0.334 for a filament in still air, without the factor
//   [1 + (8 v_cross / v)²]^(1/6) quoted with it for air blown across.

namespace {

struct TAirRow {
    double Temperature;        // K
    double Conductivity;       // 10⁻³ W/(m·K)
    double KinematicViscosity; // 10⁻⁶ m²/s
    double Prandtl;
};

constexpr TAirRow AirRows[] = {{250.0, 22.3, 11.44, 0.720}, {300.0, 26.3, 15.89, 0.707}, {350.0, 30.0, 20.92, 0.700},
                               {400.0, 33.8, 26.41, 0.690}, {450.0, 37.3, 32.39, 0.686}, {500.0, 40.7, 38.79, 0.684},
                               {550.0, 43.9, 45.57, 0.683}, {600.0, 46.9, 52.69, 0.685}, {700.0, 52.4, 68.10, 0.695},
                               {800.0, 57.3, 84.93, 0.709}, {900.0, 62.0, 102.9, 0.720}, {1000.0, 66.7, 121.9, 0.726}};

struct TAirTables {
    TPropertyTable Conductivity, KinematicViscosity, Prandtl;
};

const TAirTables& AirTables()
{
    static const TAirTables tables = [] {
        TAirTables made;
        for (const TAirRow& row : AirRows) {
            for (TPropertyTable* table : {&made.Conductivity, &made.KinematicViscosity, &made.Prandtl})
                table->Temperatures.push_back(row.Temperature);
            made.Conductivity.Values.push_back(row.Conductivity * 1e-3);
            made.KinematicViscosity.Values.push_back(row.KinematicViscosity * 1e-6);
            made.Prandtl.Values.push_back(row.Prandtl);
        }
        return made;
    }();
    return tables;
}

} // namespace

TAirProperties AirProperties(double temperature)
{
    const TAirTables& tables = AirTables();
    return {tables.Conductivity.At(temperature), tables.KinematicViscosity.At(temperature),
            tables.Prandtl.At(temperature), 1.0 / temperature};
}

double FilmTemperature(double surfaceTemperature, double ambientTemperature)
{
    return 0.5 * (surfaceTemperature + ambientTemperature);
}

double ChurchillChuNusselt(double rayleigh, double prandtl)
{
    const double root = 0.60 + 0.387 * std::pow(rayleigh, 1.0 / 6.0) /
                                   std::pow(1.0 + std::pow(0.559 / prandtl, 9.0 / 16.0), 8.0 / 27.0);
    return root * root;
}

double ChurchillBernsteinNusselt(double reynolds, double prandtl)
{
    return 0.3 + 0.62 * std::sqrt(reynolds) * std::cbrt(prandtl) /
                     std::pow(1.0 + std::pow(0.4 / prandtl, 2.0 / 3.0), 0.25) *
                     std::pow(1.0 + std::pow(reynolds / 282000.0, 5.0 / 8.0), 4.0 / 5.0);
}

double KaseMatsuoNusselt(double reynolds) { return 0.42 * std::pow(reynolds, 0.334); }

double NaturalConvectionCoefficient(double diameter, double surfaceTemperature, double ambientTemperature)
{
    const TAirProperties air = AirProperties(FilmTemperature(surfaceTemperature, ambientTemperature));
    // ν α = ν² / Pr; the magnitude of the difference, as a wire colder than
    // its air draws a plume downwards alike.
    const double rayleigh = StandardGravity * air.Expansion * std::fabs(surfaceTemperature - ambientTemperature) *
                            diameter * diameter * diameter * air.Prandtl /
                            (air.KinematicViscosity * air.KinematicViscosity);
    return ChurchillChuNusselt(rayleigh, air.Prandtl) * air.Conductivity / diameter;
}

double CrossFlowCoefficient(double diameter, double airSpeed, double surfaceTemperature, double ambientTemperature)
{
    const TAirProperties air = AirProperties(FilmTemperature(surfaceTemperature, ambientTemperature));
    const double reynolds = std::fabs(airSpeed) * diameter / air.KinematicViscosity;
    return ChurchillBernsteinNusselt(reynolds, air.Prandtl) * air.Conductivity / diameter;
}

double AxialFlowCoefficient(double diameter, double lineSpeed, double surfaceTemperature, double ambientTemperature)
{
    const TAirProperties air = AirProperties(FilmTemperature(surfaceTemperature, ambientTemperature));
    const double reynolds = std::fabs(lineSpeed) * diameter / air.KinematicViscosity;
    return KaseMatsuoNusselt(reynolds) * air.Conductivity / diameter;
}

namespace {

double UnfactoredCoefficient(const TLine& line, const TZone& zone, double surfaceTemperature)
{
    const double diameter = line.Wire.Diameter.Si;
    const double ambient = zone.AmbientTemperature.Si;
    switch (zone.CoefficientModel) {
    case TCoefficientModel::Constant:
        break;
    case TCoefficientModel::SurfaceTable:
        // CheckLine refuses the model without points; the constant stands in.
        if (zone.CoefficientTable.Empty())
            break;
        return zone.CoefficientTable.At(surfaceTemperature);
    case TCoefficientModel::NaturalConvection:
        return NaturalConvectionCoefficient(diameter, surfaceTemperature, ambient);
    case TCoefficientModel::CrossFlow:
        // CheckLine refuses the model without an air speed; still air gives
        // the correlation's floor, Nu = 0.3.
        return CrossFlowCoefficient(diameter, zone.AirSpeed ? zone.AirSpeed->Si : 0.0, surfaceTemperature, ambient);
    case TCoefficientModel::AxialFlow:
        return AxialFlowCoefficient(diameter, line.Wire.Speed.Si, surfaceTemperature, ambient);
    }
    return zone.HeatTransferCoefficient.Si;
}

} // namespace

double ZoneCoefficient(const TLine& line, const TZone& zone, double surfaceTemperature)
{
    return UnfactoredCoefficient(line, zone, surfaceTemperature) * zone.CoefficientFactor.Si;
}

const char* CoefficientModelName(TCoefficientModel model)
{
    switch (model) {
    case TCoefficientModel::Constant:
        return "constant";
    case TCoefficientModel::SurfaceTable:
        return "table against the surface temperature";
    case TCoefficientModel::NaturalConvection:
        return "natural convection (Churchill-Chu)";
    case TCoefficientModel::CrossFlow:
        return "cross flow (Churchill-Bernstein)";
    case TCoefficientModel::AxialFlow:
        return "axial flow (Kase-Matsuo)";
    }
    return "constant";
}
