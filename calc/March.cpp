#include "calc/March.h"

#include <stdexcept>
#include <vector>
#include <string>

#include "linalg/LinEq.h"
#include "platform/FloatingPoint.h"

namespace {

using Extended = long double;

// Extended constants, the values nearest to these decimals (not doubles).
constexpr Extended EndTolerance = 0.0001L;
constexpr Extended Pi = 3.1415926L;

inline double Store(Extended value) { return static_cast<double>(value); }

// Each quantity is stored, then the status is tested, so that a fault is
// named by the operation that caused it and not by what it went on to spoil.
template <class Compute>
double StoreChecked(Compute compute)
{
    ClearFloatingPointStatus();
    double value = Store(compute());
    CompleteBeforeStatusTest(value);
    RaiseFloatingPointFaults();
    return value;
}

struct DerivedQuantities {
    int n;       // nodes and equations
    double zEnd; // cm
    double v;    // cm/s
    double R;    // cm
    double dr;   // cm
    double a;    // cm, diffusivity over speed
    double Fo;   // mesh Fourier number of one increment
};

DerivedQuantities Derive(const TInputConditions& c)
{
    DerivedQuantities d{};
    d.n = c.Layers + 1;
    d.zEnd = StoreChecked([&] { return Extended(c.Length) + EndTolerance; });
    d.v = StoreChecked([&] { return (Extended(c.Speed) * 100) / 60; });
    d.R = StoreChecked([&] { return Extended(c.Diameter) / 2; });
    d.dr = StoreChecked([&] { return Extended(d.R) / Extended(c.Layers); });
    d.a = StoreChecked([&] { return Extended(c.Conductivity) / ((Extended(c.Density) * c.SpecificHeat) * d.v); });
    d.Fo = StoreChecked([&] { return (Extended(d.a) * c.Increment) / (Extended(d.dr) * d.dr); });
    return d;
}

// Every entry of the matrix can only overflow when stored, so one test after
// the whole matrix names the fault correctly.
void BuildMatrix(const TInputConditions& c, const DerivedQuantities& d, TMatrix& A)
{
    const int N = c.Layers;
    const int n = d.n;
    const Extended Fo = d.Fo;
    ClearFloatingPointStatus();
    for (int m = 1; m <= n; ++m)
        for (int column = 1; column <= n; ++column)
            A[m][column] = 0.0;

    A[1][1] = Store(2 * Fo + 1);
    A[1][2] = Store(-2 * Fo);
    for (int m = 2; m <= N; ++m) {
        const int j = m - 1;
        // B is formed afresh in extended precision for each entry, never stored.
        A[m][m - 1] = Store((1 - 1 / (Extended(j) * 2)) * ((-Fo) / 2));
        A[m][m] = Store(1 + Fo);
        A[m][m + 1] = Store((1 + 1 / (Extended(j) * 2)) * ((-Fo) / 2));
    }
    A[n][n - 1] = -1.0;
    A[n][n] = Store((Extended(c.HeatTransferCoeff) * d.dr) / c.Conductivity + 1);
    CompleteBeforeStatusTest(A);
    RaiseFloatingPointFaults();
}

void BuildRightHandSide(const TInputConditions& c, const DerivedQuantities& d, const TVector& T, TVector& b)
{
    const int N = c.Layers;
    const int n = d.n;
    const Extended Fo = d.Fo;
    ClearFloatingPointStatus();
    b[1] = Store((1 - 2 * Fo) * T[1] + 2 * Fo * T[2]);
    for (int m = 2; m <= N; ++m) {
        const Extended B = 1 / (Extended(m - 1) * 2);
        b[m] = Store(((1 + B) * T[m + 1] - 2 * Extended(T[m]) + (1 - B) * T[m - 1]) * (Fo / 2) + T[m]);
    }
    b[n] = Store(((Extended(c.HeatTransferCoeff) * d.dr) / c.Conductivity) * c.OuterTemperature);
    CompleteBeforeStatusTest(b);
    RaiseFloatingPointFaults();
}

// Area-weighted mean by the ring rule: each ring's temperature is the average
// of its two bounding nodes. Pi is the seven-decimal constant, not M_PI.
double RingMean(int N, const DerivedQuantities& d, const TVector& T)
{
    ClearFloatingPointStatus();
    double sum = 0.0;
    for (int j = 1; j <= N; ++j) {
        const Extended outer = Extended(j) * d.dr;
        const Extended inner = Extended(j - 1) * d.dr;
        sum = Store(((((outer * outer) - (inner * inner)) * Pi) * (Extended(T[j]) + T[j + 1])) / 2 + sum);
    }
    double mean = Store(sum / ((Pi * d.R) * d.R));
    CompleteBeforeStatusTest(mean);
    RaiseFloatingPointFaults();
    return mean;
}

enum class SolvePath { EliminateOnce, SolveEveryIncrement };

// The one-zone march of the window: the conditions' own coefficient and
// surroundings for every increment.
struct OneZone {
    const TInputConditions& conditions;
    int ZoneOf(double, double) const { return 0; }
    const TInputConditions& ConditionsOf(int) const { return conditions; }
};

// The zones of a line: each increment takes the zone that holds its midpoint,
// the conditions differing from the base only in the coefficient and the
// surroundings.
struct Zones {
    std::span<const TInputConditions> conditions;
    std::span<const double> ends; // cm
    int ZoneOf(double z, double increment) const
    {
        const double middle = Store(Extended(z) + Extended(increment) / 2);
        std::size_t zone = 0;
        while (zone + 1 < ends.size() && !(middle < ends[zone]))
            ++zone;
        return static_cast<int>(zone);
    }
    const TInputConditions& ConditionsOf(int zone) const { return conditions[static_cast<std::size_t>(zone)]; }
};

// Records each row through record(i, z, T, TAV) before the increment that
// follows it; the matrix is eliminated afresh whenever the zone changes.
template <SolvePath Path, class Surroundings, class Record>
void March(const TInputConditions& c, const Surroundings& surroundings, Record record)
{
    const DerivedQuantities d = Derive(c);
    const int N = c.Layers;
    const int n = d.n;

    TVector T;
    for (int m = 1; m <= n; ++m)
        T[m] = c.InitialTemperature;
    double TAV = c.InitialTemperature;
    double z = 0.0;
    int i = 1;

    TMatrix A;
    TVector b;
    TVector x;
    TElimination elimination;
    int eliminatedZone = -1;

    for (;;) {
        record(i, z, T, TAV);

        const int zone = surroundings.ZoneOf(z, c.Increment);
        const TInputConditions& here = surroundings.ConditionsOf(zone);
        if constexpr (Path == SolvePath::EliminateOnce) {
            if (zone != eliminatedZone) {
                BuildMatrix(here, d, A);
                EliminateLinEq(A, n, elimination);
                eliminatedZone = zone;
            }
        } else {
            BuildMatrix(here, d, A);
        }
        BuildRightHandSide(here, d, T, b);
        if constexpr (Path == SolvePath::SolveEveryIncrement)
            SolveLinEq(A, x, b, n);
        else
            ReplayLinEq(elimination, b, x);
        for (int m = 1; m <= n; ++m)
            T[m] = x[m];
        TAV = RingMean(N, d, T);

        z = StoreChecked([&] { return Extended(z) + c.Increment; });
        ++i;
        if (!(z <= d.zEnd))
            break;
    }
}

template <SolvePath Path>
void MarchIntoTable(const TInputConditions& c, TResultTable& table)
{
    const int n = c.Layers + 1;
    int rows = 0;
    March<Path>(c, OneZone{c}, [&](int i, double z, const TVector& T, double TAV) {
        if (i > MaxRows)
            throw std::length_error("The result table holds at most " + std::to_string(MaxRows) + " rows");
        table.Z[i] = z;
        for (int m = 1; m <= n; ++m)
            table.T[i][m] = T[m];
        table.TAV[i] = TAV;
        rows = i;
    });
    table.RowCount = rows;
}

} // namespace

std::int32_t CountMarchRows(double length, double increment, std::int32_t limit)
{
    const double zEnd = Store(Extended(length) + EndTolerance);
    double z = 0.0;
    std::int32_t rows = 0;
    while (z <= zEnd && rows <= limit) {
        ++rows;
        z = Store(Extended(z) + increment);
    }
    return rows;
}

void MarchTable(const TInputConditions& conditions, TResultTable& table)
{
    MarchIntoTable<SolvePath::EliminateOnce>(conditions, table);
}

void MarchTableReference(const TInputConditions& conditions, TResultTable& table)
{
    MarchIntoTable<SolvePath::SolveEveryIncrement>(conditions, table);
}

void MarchAlongZones(const TInputConditions& conditions, std::span<const TSurroundingsZone> zones, std::int32_t maxRows,
                     const std::function<void(const TMarchRow&)>& row)
{
    if (zones.empty())
        throw std::invalid_argument("A march along zones needs at least one zone");
    std::vector<TInputConditions> zoneConditions(zones.size(), conditions);
    std::vector<double> ends(zones.size());
    for (std::size_t k = 0; k < zones.size(); ++k) {
        zoneConditions[k].HeatTransferCoeff = zones[k].HeatTransferCoeff;
        zoneConditions[k].OuterTemperature = zones[k].OuterTemperature;
        ends[k] = zones[k].End;
    }
    const Zones surroundings{zoneConditions, ends};
    const int n = conditions.Layers + 1;
    March<SolvePath::EliminateOnce>(conditions, surroundings, [&](int i, double z, const TVector& T, double TAV) {
        if (i > maxRows)
            throw std::length_error("The march holds at most " + std::to_string(maxRows) + " rows");
        row(TMarchRow{z, std::span<const double>(&T[1], static_cast<std::size_t>(n)), TAV});
    });
}
