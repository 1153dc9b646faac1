#pragma once
// The exact solution for a section of layers, solid or hollow, with constant
// properties and convection: in each zone the temperature is the zone's
// steady profile (a logarithm in each layer, uniform unless the bore's air
// and the zone's differ) plus a series of the zone's own modes, each layer's
// part of a mode B J0(mu r) + C Y0(mu r) with mu = lambda / sqrt(alpha) of
// the layer, decaying as exp(-lambda^2 t). At a zone's end the profile is
// projected onto the next zone's modes. Everything is SI: z and radii in m,
// temperatures in K, lambda in 1/sqrt(s).

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "line/Line.h"
#include "line/Section.h"

// The most modes a zone's series takes; a row that would need more is
// reported unsettled. Finding n modes costs about n^2 Bessel evaluations.
inline constexpr int SectionExactMaxTerms = 3000;
// What a sum may leave out, K: a tenth of the 1e-9 K its rows promise.
inline constexpr double SectionExactTolerance = 1e-10;
// Beyond this many points of the quadratures that overlap two close modes
// of neighbouring zones, no more coefficients are worked out and the sums
// that need them are unsettled: each point costs four Bessel functions, and
// these take about a second here (a line of four zones of 10 ms through a
// PE pipe took 100 s without), as the solid's projections are bounded.
// It bites only after a zone so short that the profile leaving it needs
// thousands of modes.
inline constexpr long long SectionExactMaxQuadraturePoints = 400000;

struct TSectionExactZone {
    double Length = 0.0;      // m
    double Coefficient = 0.0; // W/(m²·K) at the outer surface
    double Ambient = 0.0;     // K
};

// A line's zones as the series reads them: each zone's constant coefficient.
std::vector<TSectionExactZone> SectionExactZones(const TLine& line);

// One mode of a zone: in layer k, B[k] J0(Mu[k] r) + C[k] Y0(Mu[k] r), with
// its value and its flux k dX/dr at the layer's inner and outer radii.
struct TSectionMode {
    long double Lambda = 0; // 1/sqrt(s); 0 for the uniform mode of a section insulated all round
    std::vector<long double> Mu, B, C;
    std::vector<long double> InnerValue, InnerFlux, OuterValue, OuterFlux;
    long double Norm = 0;  // the integral of rho c r X^2 over the section
    long double Bound = 0; // no |X| anywhere exceeds it
};

// The modes of one section under one outer coefficient (the bore's from the
// section), found in order by a scan whose every step is checked by a Sturm
// count, so that none is missed however close two lie.
class TSectionModes {
public:
    TSectionModes(const TSection& section, double outerCoefficient);
    // F(R) + h X(R) of the solution that meets the bore's (or the axis')
    // condition: zero at the modes.
    long double Characteristic(long double lambda) const;
    // How many modes lie below lambda (> 0): the sign changes of that
    // solution across the section, and one more past the outer condition.
    int CountBelow(long double lambda) const;
    // Finds modes until there are count (or cancel is set); false if not.
    bool Find(int count, const std::atomic<bool>* cancel = nullptr);
    const std::vector<TSectionMode>& Modes() const { return modes_; }
    // The mode's value at radius r within layer (m, the layer's radii).
    long double Value(const TSectionMode& mode, std::size_t layer, long double r) const;
    TSectionMode ModeAt(long double lambda) const;

    // Far out the modes lie about this far apart.
    long double Spacing() const { return 8 * step_; }
    const TSection& Section() const { return section_; }
    double OuterCoefficient() const { return coefficient_; }

private:
    void Shoot(long double lambda, TSectionMode& mode) const;
    static long long ZerosBetween(const TSectionMode& mode, std::size_t layer, long double s, long double b);
    bool Advance(const std::atomic<bool>* cancel);
    void Isolate(long double low, int countLow, long double high, int countHigh, int depth);

    TSection section_;
    double coefficient_;
    long double step_;    // of the scan: an eighth of the modes' spacing far out
    long double scanned_; // every mode below this has been found
    std::vector<TSectionMode> modes_;
};

struct TInterfaceTemperatures {
    double Inside = 0.0;  // K, on the inner layer's side
    double Outside = 0.0; // K, equal to Inside with perfect contact
};

struct TSectionExactValues {
    double Bore = 0.0;                              // K at the innermost radius: the bore's wall, or the axis
    double Surface = 0.0;                           // K
    double Mean = 0.0;                              // K, over the area
    std::vector<double> LayerMeans;                 // K, over each layer's area
    std::vector<TInterfaceTemperatures> Interfaces; // between layer k and k + 1
    int Terms = 0;
    // False when the sum did not settle within the zone's modes, or the
    // profile carried into the zone was not complete: then every
    // temperature is NaN.
    bool Converged = true;
};

// The solution along a line of zones for a section entering with each
// layer's initial temperature. Modes and coefficients are worked out as sums
// need them and kept: one object for one thread. Once cancel is set no more
// are worked out and every sum from then on is unsettled.
class TSectionExact {
public:
    TSectionExact(const TSection& section, std::vector<TSectionExactZone> zones, double speed,
                  const std::atomic<bool>* cancel = nullptr);
    // A line CheckLine and SectionOf accept (else std::invalid_argument),
    // read at its constants and its zones' constant coefficients.
    explicit TSectionExact(const TLine& line, const std::atomic<bool>* cancel = nullptr);

    bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
    double Length() const; // m
    // The zone z belongs to: a zone's end to the zone that ends there.
    std::size_t ZoneAt(double z) const;
    const TSectionModes& ZoneModes(std::size_t zone) const { return zones_.at(zone).Modes; }

    // At z (0 <= z <= Length(), else std::out_of_range); z = 0 the entry.
    TSectionExactValues At(double z);
    // The temperature at radius r (m, within the section, else
    // std::out_of_range; at an interface the inner layer's side), nullopt
    // when the sum does not settle.
    std::optional<double> TemperatureAt(double z, double r);

private:
    struct Steady {
        std::vector<long double> Constant, Logarithm; // per layer: Constant + Logarithm ln r
    };
    struct Zone {
        Zone(double start, double end, TSectionModes modes) : Start(start), End(end), Modes(std::move(modes)) {}
        double Start, End; // m
        TSectionModes Modes;
        Steady Profile;
        std::vector<long double> Coefficients;
        // The profile entering the zone beyond Steady of the zone before.
        std::vector<long double> Incoming;
        bool Carried = true;
    };
    struct Sum {
        std::vector<long double> Values;
        int Terms = 0;
        bool Converged = true;
    };
    Steady SteadyProfile(double coefficient, double ambient) const;
    bool EnsureCoefficients(std::size_t zone, int count);
    long double Coefficient(std::size_t zone, std::size_t n) const;
    long double Overlap(const TSectionModes& from, std::size_t before, const TSectionModes& to,
                        std::size_t after) const;
    long double Projection(const TSectionMode& mode, const Steady& profile) const;
    void CarryInto(std::size_t next);
    template <class Weights>
    Sum SumSeries(std::size_t zone, long double time, std::size_t count, Weights weights);
    TSectionExactValues SteadyValues(const Steady& steady) const;
    TSectionExactValues Unsettled() const;
    friend std::vector<TSectionExactValues> SectionExactAlongPath(std::span<const double> z, TSectionExact& exact);
    long double SteadyAt(const Steady& steady, std::size_t layer, long double r) const;

    TSection section_;
    Steady entry_; // each layer's initial temperature
    double speed_;
    std::vector<Zone> zones_;
    const std::atomic<bool>* cancel_;
    mutable long long quadraturePoints_ = 0; // spent so far by Overlap
};

// The values at each z of a path (m, each within the line), each zone's rows
// summed from its end towards its start: once one does not settle none
// nearer the zone's start is tried, and those come back unsettled. Once
// exact is cancelled the rows not yet summed are unsettled.
std::vector<TSectionExactValues> SectionExactAlongPath(std::span<const double> z, TSectionExact& exact);

// The mean the march reports for a section: each layer's mean weighted by its
// rho c and area (K), where Mean weighs the area alone.
double CapacityWeightedMean(const TSection& section, const TSectionExactValues& values);
