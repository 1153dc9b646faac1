#include "line/MaterialLibrary.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/NearestName.h"

// Sources of the values below, each repeated in its entry's Source text:
//
// carbon steel: EN 1993-1-2:2005 (Eurocode 3, structural fire design),
//   specific heat c_a(θ) and thermal conductivity λ_a(θ) of carbon steel from
//   20 to 1200 °C (clauses 3.4.1.2 and 3.4.1.3), and its unit mass of
//   7850 kg/m³ independent of temperature.
// copper, aluminium: Incropera and DeWitt, Fundamentals of Heat and Mass
//   Transfer, Table A.1 (pure copper and pure aluminium, ρ at 300 K, c_p and
//   k at 200, 300, 400, 600, 800 K and beyond).
// HDPE, LDPE, PP, PA6, PET, PS, PVC: typical values of the polymer handbooks
//   and producers' data sheets, not checked against one table; the heats of
//   crystallisation of HDPE and PP and the melting peaks of HDPE, LDPE, PP,
//   PA6 and PET as measured by DSC in the NETZSCH polymer database
//   (polymers.netzsch.com), the others typical values.
// PE100: typical values of PE100 pipe compounds' data sheets (density
//   959 kg/m³ of the black compound by ISO 1183), the band and heat of
//   crystallisation as HDPE's, not checked against one table.
// XLPE: the thermal resistivity of 3.5 K·m/W IEC 60287-2-1 (Table 1) takes
//   for cable insulation, k = 0.29 W/(m·K); density and specific heat
//   typical values of the cable compounds' data sheets.
// fused silica: Incropera and DeWitt, Fundamentals of Heat and Mass
//   Transfer, Table A.3 (quartz, fused: ρ at 300 K, c_p and k at 300, 400,
//   600, 800 and 1000 K).
// UV-cured acrylate: typical values of the urethane acrylate coatings of
//   optical fibres, not checked against one table.
// zinc: Incropera and DeWitt, Table A.1 (pure zinc, ρ at 300 K, c_p and k
//   at 200, 300, 400 and 600 K; melting point 693 K).

namespace {

constexpr double Kelvin(double celsius) { return celsius + KelvinAtZeroCelsius; }
constexpr double RoomTemperature = 20.0 + KelvinAtZeroCelsius; // K, where the constants are taken

// A tabulated point: temperature in K, then ρ in kg/m³, c in J/(kg·K)
// and k in W/(m·K); a density of 0 is not tabulated.
struct TPoint {
    double Temperature;
    double Density;
    double SpecificHeat;
    double Conductivity;
};

// Heat of crystallisation released evenly between solidus and liquidus.
struct TCrystallisation {
    double LatentHeat; // J/kg
    double SolidusCelsius;
    double LiquidusCelsius;
};

// The constants at 20 °C from the tables, and the library name.
void SetConstants(TMaterial& material, const char* name)
{
    material.Library = name;
    if (!material.DensityTable.Empty())
        material.Density = QuantityFromSi(material.DensityTable.At(RoomTemperature), TQuantityKind::Density);
    material.SpecificHeat = QuantityFromSi(material.SpecificHeatTable.At(RoomTemperature), TQuantityKind::SpecificHeat);
    material.Conductivity = QuantityFromSi(material.ConductivityTable.At(RoomTemperature), TQuantityKind::Conductivity);
}

// density: the constant when the points tabulate none.
TMaterial Tabulated(const char* name, std::span<const TPoint> points, double density = 0.0,
                    std::optional<TCrystallisation> crystallisation = std::nullopt)
{
    TMaterial material;
    for (const TPoint& point : points) {
        const double temperature = point.Temperature;
        if (point.Density > 0.0) {
            material.DensityTable.Temperatures.push_back(temperature);
            material.DensityTable.Values.push_back(point.Density);
        }
        material.SpecificHeatTable.Temperatures.push_back(temperature);
        material.SpecificHeatTable.Values.push_back(point.SpecificHeat);
        material.ConductivityTable.Temperatures.push_back(temperature);
        material.ConductivityTable.Values.push_back(point.Conductivity);
    }
    if (material.DensityTable.Empty())
        material.Density = QuantityFromSi(density, TQuantityKind::Density);
    if (crystallisation) {
        material.LatentHeat = QuantityFromSi(crystallisation->LatentHeat, TQuantityKind::LatentHeat);
        material.SolidusTemperature =
            QuantityFromSi(Kelvin(crystallisation->SolidusCelsius), TQuantityKind::Temperature);
        material.LiquidusTemperature =
            QuantityFromSi(Kelvin(crystallisation->LiquidusCelsius), TQuantityKind::Temperature);
    }
    SetConstants(material, name);
    return material;
}

// EN 1993-1-2, c_a in J/(kg·K) at θ in °C, each range closed at its lower
// end as the standard writes it. The peak of 5000 at 735 °C stands for the
// heat of the ferrite-austenite transformation, so steel needs no latent heat.
double SteelSpecificHeat(double celsius)
{
    if (celsius < 600.0)
        return 425.0 + 7.73e-1 * celsius - 1.69e-3 * celsius * celsius + 2.22e-6 * celsius * celsius * celsius;
    if (celsius < 735.0)
        return 666.0 + 13002.0 / (738.0 - celsius);
    if (celsius < 900.0)
        return 545.0 + 17820.0 / (celsius - 731.0);
    return 650.0;
}

// EN 1993-1-2, λ_a in W/(m·K).
double SteelConductivity(double celsius) { return celsius < 800.0 ? 54.0 - 3.33e-2 * celsius : 27.3; }

// The formulas every 5 K from 20 to 1200 °C, which holds every breakpoint
// (600, 735, 800, 900 °C), and every 1 K from 700 to 780 °C where c_a rises
// to its peak as 1/(738 - θ) and falls as 1/(θ - 731): there a 5 K step
// would overstate the heat of the peak by 0.7 %. So the linear table's
// integral of c_a from 20 to 900 °C is 632306 J/kg against the formulas'
// 632064, 0.04 % above, well within 0.1 %.
TMaterial CarbonSteel()
{
    std::vector<double> celsius;
    for (int step = 0; 20 + 5 * step <= 1200; ++step) {
        const int degrees = 20 + 5 * step;
        celsius.push_back(degrees);
        if (degrees >= 700 && degrees < 780)
            for (int extra = 1; extra < 5; ++extra)
                celsius.push_back(degrees + extra);
    }
    TMaterial material;
    for (const double theta : celsius) {
        material.SpecificHeatTable.Temperatures.push_back(Kelvin(theta));
        material.SpecificHeatTable.Values.push_back(SteelSpecificHeat(theta));
        material.ConductivityTable.Temperatures.push_back(Kelvin(theta));
        material.ConductivityTable.Values.push_back(SteelConductivity(theta));
    }
    material.Density = QuantityFromSi(7850.0, TQuantityKind::Density);
    SetConstants(material, "carbon steel");
    return material;
}

// The same formulas as closed-form pieces in u = T - From: the cubic
// expanded about 20 °C, the peak's two sides as poles at 738 and 731 °C,
// the conductivity linear to 800 °C.
std::vector<TPropertyPiece> CarbonSteelFormulas()
{
    constexpr double rho = 7850.0;
    constexpr double a1 = 7.73e-1, a2 = -1.69e-3, a3 = 2.22e-6, slope = -3.33e-2;
    auto piece = [&](double celsius) {
        TPropertyPiece p;
        p.From = Kelvin(celsius);
        p.Conductivity[0] = SteelConductivity(celsius);
        p.Conductivity[1] = celsius < 800.0 ? slope : 0.0;
        return p;
    };
    TPropertyPiece cubic = piece(20.0);
    const double t = 20.0;
    cubic.Capacity[0] = rho * SteelSpecificHeat(t);
    cubic.Capacity[1] = rho * (a1 + 2.0 * a2 * t + 3.0 * a3 * t * t);
    cubic.Capacity[2] = rho * (a2 + 3.0 * a3 * t);
    cubic.Capacity[3] = rho * a3;
    TPropertyPiece rising = piece(600.0);
    rising.Capacity[0] = rho * 666.0;
    rising.Pole = {-rho * 13002.0, Kelvin(738.0)};
    TPropertyPiece falling = piece(735.0);
    falling.Capacity[0] = rho * 545.0;
    falling.Pole = {rho * 17820.0, Kelvin(731.0)};
    TPropertyPiece fallingFlat = falling;
    fallingFlat.From = Kelvin(800.0);
    fallingFlat.Conductivity[0] = SteelConductivity(800.0);
    fallingFlat.Conductivity[1] = 0.0;
    TPropertyPiece flat = piece(900.0);
    flat.Capacity[0] = rho * SteelSpecificHeat(900.0);
    return {cubic, rising, falling, fallingFlat, flat};
}

// Table A.1 gives the density at 300 K only; it is held there, as the
// wire's mass per length does not change as it cools.
constexpr TPoint CopperPoints[] = {{200.0, 0.0, 356.0, 413.0}, {300.0, 0.0, 385.0, 401.0}, {400.0, 0.0, 397.0, 393.0},
                                   {600.0, 0.0, 417.0, 379.0}, {800.0, 0.0, 433.0, 366.0}, {1000.0, 0.0, 451.0, 352.0},
                                   {1200.0, 0.0, 480.0, 339.0}};
TMaterial Copper() { return Tabulated("copper", CopperPoints, 8933.0); }

constexpr TPoint AluminiumPoints[] = {{200.0, 0.0, 798.0, 237.0},
                                      {300.0, 0.0, 903.0, 237.0},
                                      {400.0, 0.0, 949.0, 240.0},
                                      {600.0, 0.0, 1033.0, 231.0},
                                      {800.0, 0.0, 1146.0, 218.0}};
TMaterial Aluminium() { return Tabulated("aluminium", AluminiumPoints, 2702.0); }

// The polymers from 20 °C to their processing temperature. The specific
// heats leave out the melting peak, which the latent heat carries between
// the solidus (where crystallisation on cooling at about 10 K/min ends) and
// the liquidus (where melting ends); density and conductivity drop across
// the same band.
constexpr TPoint HdpePoints[] = {{Kelvin(20.0), 955.0, 1900.0, 0.45},  {Kelvin(60.0), 940.0, 2100.0, 0.40},
                                 {Kelvin(100.0), 915.0, 2350.0, 0.35}, {Kelvin(110.0), 905.0, 2400.0, 0.33},
                                 {Kelvin(135.0), 780.0, 2500.0, 0.26}, {Kelvin(200.0), 755.0, 2650.0, 0.25},
                                 {Kelvin(260.0), 735.0, 2750.0, 0.25}};
TMaterial Hdpe() { return Tabulated("HDPE", HdpePoints, 0.0, TCrystallisation{200.0e3, 110.0, 135.0}); }

constexpr TPoint LdpePoints[] = {{Kelvin(20.0), 920.0, 1900.0, 0.33},  {Kelvin(60.0), 905.0, 2150.0, 0.30},
                                 {Kelvin(90.0), 890.0, 2300.0, 0.28},  {Kelvin(115.0), 790.0, 2450.0, 0.25},
                                 {Kelvin(160.0), 775.0, 2550.0, 0.24}, {Kelvin(230.0), 750.0, 2700.0, 0.23}};
TMaterial Ldpe() { return Tabulated("LDPE", LdpePoints, 0.0, TCrystallisation{130.0e3, 90.0, 115.0}); }

constexpr TPoint PolypropylenePoints[] = {{Kelvin(20.0), 905.0, 1700.0, 0.22},  {Kelvin(60.0), 890.0, 1900.0, 0.21},
                                          {Kelvin(100.0), 875.0, 2200.0, 0.20}, {Kelvin(120.0), 865.0, 2300.0, 0.20},
                                          {Kelvin(170.0), 760.0, 2650.0, 0.17}, {Kelvin(200.0), 745.0, 2750.0, 0.17},
                                          {Kelvin(250.0), 725.0, 2900.0, 0.16}};
TMaterial Polypropylene() { return Tabulated("PP", PolypropylenePoints, 0.0, TCrystallisation{100.0e3, 120.0, 170.0}); }

// PA6 and PET pass their glass transition (about 50 and 75 °C) below the
// band, where the specific heat steps up.
constexpr TPoint Polyamide6Points[] = {{Kelvin(20.0), 1130.0, 1600.0, 0.25},  {Kelvin(60.0), 1120.0, 1800.0, 0.25},
                                       {Kelvin(100.0), 1105.0, 2000.0, 0.24}, {Kelvin(185.0), 1075.0, 2400.0, 0.23},
                                       {Kelvin(225.0), 985.0, 2650.0, 0.21},  {Kelvin(280.0), 965.0, 2750.0, 0.21}};
TMaterial Polyamide6() { return Tabulated("PA6", Polyamide6Points, 0.0, TCrystallisation{70.0e3, 185.0, 225.0}); }

constexpr TPoint PolyesterPoints[] = {{Kelvin(20.0), 1380.0, 1150.0, 0.21},  {Kelvin(70.0), 1370.0, 1300.0, 0.21},
                                      {Kelvin(90.0), 1360.0, 1550.0, 0.22},  {Kelvin(190.0), 1330.0, 1800.0, 0.22},
                                      {Kelvin(255.0), 1200.0, 1950.0, 0.21}, {Kelvin(290.0), 1180.0, 2050.0, 0.21}};
TMaterial Polyester() { return Tabulated("PET", PolyesterPoints, 0.0, TCrystallisation{50.0e3, 190.0, 255.0}); }

// Amorphous: no latent heat, a step of the specific heat at the glass
// transition (PS about 100 °C, PVC about 80 °C).
constexpr TPoint PolystyrenePoints[] = {{Kelvin(20.0), 1050.0, 1250.0, 0.16},
                                        {Kelvin(90.0), 1035.0, 1500.0, 0.17},
                                        {Kelvin(110.0), 1030.0, 1750.0, 0.17},
                                        {Kelvin(160.0), 1000.0, 1900.0, 0.16},
                                        {Kelvin(240.0), 960.0, 2050.0, 0.15}};
TMaterial Polystyrene() { return Tabulated("PS", PolystyrenePoints); }

constexpr TPoint PolyvinylChloridePoints[] = {{Kelvin(20.0), 1390.0, 950.0, 0.16},
                                              {Kelvin(70.0), 1380.0, 1100.0, 0.17},
                                              {Kelvin(90.0), 1370.0, 1350.0, 0.17},
                                              {Kelvin(150.0), 1345.0, 1500.0, 0.17},
                                              {Kelvin(200.0), 1320.0, 1600.0, 0.17}};
TMaterial PolyvinylChloride() { return Tabulated("PVC", PolyvinylChloridePoints); }

// PE100 is HDPE of pipe grade: denser, its band a little higher.
constexpr TPoint Pe100Points[] = {{Kelvin(20.0), 959.0, 1900.0, 0.42},  {Kelvin(60.0), 944.0, 2100.0, 0.38},
                                  {Kelvin(100.0), 920.0, 2350.0, 0.34}, {Kelvin(112.0), 910.0, 2400.0, 0.32},
                                  {Kelvin(135.0), 785.0, 2500.0, 0.26}, {Kelvin(200.0), 760.0, 2650.0, 0.25},
                                  {Kelvin(240.0), 745.0, 2700.0, 0.25}};
TMaterial Pe100() { return Tabulated("PE100", Pe100Points, 0.0, TCrystallisation{190.0e3, 112.0, 135.0}); }

// Crosslinked, XLPE melts its crystallites without flowing: the band is kept.
constexpr TPoint CrosslinkedPolyethylenePoints[] = {{Kelvin(20.0), 922.0, 1900.0, 0.29},
                                                    {Kelvin(60.0), 910.0, 2150.0, 0.29},
                                                    {Kelvin(85.0), 900.0, 2300.0, 0.28},
                                                    {Kelvin(110.0), 810.0, 2400.0, 0.26},
                                                    {Kelvin(200.0), 780.0, 2600.0, 0.25}};
TMaterial CrosslinkedPolyethylene()
{
    return Tabulated("XLPE", CrosslinkedPolyethylenePoints, 0.0, TCrystallisation{110.0e3, 85.0, 110.0});
}

constexpr TPoint FusedSilicaPoints[] = {{300.0, 0.0, 745.0, 1.38},
                                        {400.0, 0.0, 905.0, 1.51},
                                        {600.0, 0.0, 1040.0, 1.75},
                                        {800.0, 0.0, 1105.0, 2.17},
                                        {1000.0, 0.0, 1155.0, 2.87}};
TMaterial FusedSilica() { return Tabulated("fused silica", FusedSilicaPoints, 2220.0); }

// Crosslinked too: no latent heat, the specific heat up past the glass transition.
constexpr TPoint AcrylatePoints[] = {
    {Kelvin(20.0), 0.0, 1600.0, 0.20}, {Kelvin(60.0), 0.0, 1800.0, 0.20}, {Kelvin(150.0), 0.0, 1950.0, 0.19}};
TMaterial Acrylate() { return Tabulated("UV-cured acrylate", AcrylatePoints, 1150.0); }

constexpr TPoint ZincPoints[] = {
    {200.0, 0.0, 367.0, 118.0}, {300.0, 0.0, 389.0, 116.0}, {400.0, 0.0, 402.0, 111.0}, {600.0, 0.0, 436.0, 103.0}};
TMaterial Zinc() { return Tabulated("zinc", ZincPoints, 7140.0); }

constexpr TLibraryMaterial Library[] = {
    {"carbon steel",
     "EN 1993-1-2:2005 (Eurocode 3, structural fire design), clauses 3.4.1.2 and 3.4.1.3: the specific heat "
     "c_a(θ) and thermal conductivity λ_a(θ) of carbon steel from 20 to 1200 °C, "
     "tabulated every 5 K (1 K from 700 to 780 °C); density 7850 kg/m³ independent of "
     "temperature as there",
     CarbonSteel, CarbonSteelFormulas},
    {"copper",
     "Incropera and DeWitt, Fundamentals of Heat and Mass Transfer, Table A.1, pure copper: c_p and k from 200 "
     "to 1200 K; density 8933 kg/m³ at 300 K held constant",
     Copper},
    {"aluminium",
     "Incropera and DeWitt, Fundamentals of Heat and Mass Transfer, Table A.1, pure aluminium: c_p and k from "
     "200 to 800 K (melting point 933 K); density 2702 kg/m³ at 300 K held constant",
     Aluminium},
    {"HDPE",
     "typical values, 20 to 260 °C, not checked against one table; heat of crystallisation 200 J/g "
     "(DSC 201 J/g, melting peak 133 °C: NETZSCH polymer database, PE-HD) between 110 and 135 "
     "°C",
     Hdpe},
    {"LDPE",
     "typical values, 20 to 230 °C, not checked against one table; heat of crystallisation 130 J/g "
     "(typical) between 90 and 115 °C (melting peak 112 °C: NETZSCH polymer database, PE-LD)",
     Ldpe},
    {"PP",
     "typical values, 20 to 250 °C, not checked against one table; heat of crystallisation 100 J/g "
     "(DSC 94 and 112 J/g, melting peak 164 to 168 °C: NETZSCH polymer database, PP) between 120 and "
     "170 °C",
     Polypropylene},
    {"PA6",
     "typical values, 20 to 280 °C, not checked against one table; heat of crystallisation 70 J/g "
     "(typical) between 185 and 225 °C (main melting peak 223 °C: NETZSCH polymer "
     "database, PA6)",
     Polyamide6},
    {"PET",
     "typical values, 20 to 290 °C, not checked against one table; heat of crystallisation 50 J/g "
     "(typical) between 190 and 255 °C (melting peak 249 °C: NETZSCH polymer database, PET)",
     Polyester},
    {"PS",
     "typical values, 20 to 240 °C, not checked against one table; amorphous, glass transition "
     "about 100 °C",
     Polystyrene},
    {"PVC",
     "typical values for rigid PVC, 20 to 200 °C, not checked against one table; amorphous, "
     "glass transition about 80 °C",
     PolyvinylChloride},
    {"PE100",
     "typical values of PE100 pipe compounds, 20 to 240 °C, not checked against one table (density 959 kg/m³ "
     "at 20 °C, ISO 1183); heat of crystallisation 190 J/g between 112 and 135 °C as HDPE's",
     Pe100},
    {"XLPE",
     "conductivity 0.29 W/(m·K) from the thermal resistivity 3.5 K·m/W of IEC 60287-2-1, Table 1; density and "
     "specific heat typical values, 20 to 200 °C, not checked against one table; crystallites melting 110 J/g "
     "between 85 and 110 °C",
     CrosslinkedPolyethylene},
    {"fused silica",
     "Incropera and DeWitt, Fundamentals of Heat and Mass Transfer, Table A.3, quartz, fused: c_p and k from 300 "
     "to 1000 K; density 2220 kg/m³ at 300 K held constant",
     FusedSilica},
    {"UV-cured acrylate",
     "typical values of urethane acrylate optical fibre coatings, 20 to 150 °C, not checked against one table; "
     "crosslinked, no latent heat; density 1150 kg/m³ held constant",
     Acrylate},
    {"zinc",
     "Incropera and DeWitt, Fundamentals of Heat and Mass Transfer, Table A.1, pure zinc: c_p and k from 200 to "
     "600 K (melting point 693 K); density 7140 kg/m³ at 300 K held constant",
     Zinc}};

// ASCII only, whatever the C library's locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

} // namespace

std::span<const TLibraryMaterial> MaterialLibrary() { return Library; }

std::optional<TMaterial> LibraryMaterial(std::string_view name)
{
    for (const TLibraryMaterial& entry : Library)
        if (SameLetters(entry.Name, name))
            return entry.Material();
    return std::nullopt;
}

std::vector<TPropertyPiece> FormulaPieces(const TMaterial& material)
{
    if (material.Library.empty() || material.LatentHeat)
        return {};
    for (const TLibraryMaterial& entry : Library) {
        if (!entry.Formulas || !SameLetters(entry.Name, material.Library))
            continue;
        const TMaterial own = entry.Material();
        auto same = [](const TPropertyTable& a, const TPropertyTable& b) {
            return a.Temperatures == b.Temperatures && a.Values == b.Values;
        };
        if (same(own.SpecificHeatTable, material.SpecificHeatTable) &&
            same(own.ConductivityTable, material.ConductivityTable) && same(own.DensityTable, material.DensityTable) &&
            own.Density.Si == material.Density.Si)
            return entry.Formulas();
    }
    return {};
}

std::string NearestMaterialName(std::string_view name)
{
    std::vector<std::string_view> names;
    for (const TLibraryMaterial& entry : Library)
        names.emplace_back(entry.Name);
    return std::string(*NearestName(name, names));
}
