#pragma once
// The exact solution of the line's model: the wire's section, uniform at
// entry, cools (or warms) through each zone's surface in turn. In each zone
// the excess over that zone's ambient is a series in J0(lambda_n r / R) with
// lambda_n the zone's own roots of lambda J1(lambda) = Bi J0(lambda); at a
// zone's end the profile is projected onto the next zone's roots. Everything
// is SI: z in m, temperatures in K.

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "line/Line.h"

// Beyond this many products of an incoming and an outgoing term a zone's
// projection stops adding outgoing terms: 1e8 long double products take
// about as long (under a second) as finding the ExactSeriesMaxTerms roots
// they would be projected onto, so the projection never costs more than the
// roots. It bites only after a zone so short that the profile leaving it
// needs thousands of terms.
inline constexpr long long LineExactMaxProjectionProducts = 100000000;

struct TLineExactValues {
    double Axis = 0.0;    // K
    double Surface = 0.0; // K
    double Mean = 0.0;    // K, over the area
    int Terms = 0;        // the most any of the three sums took
    // False when a sum did not settle within its zone's terms, or a profile
    // carried into the zone could not be represented to double precision.
    bool Converged = true;
};

// The solution for one line: a line that CheckLine accepts (else
// std::invalid_argument), of constant properties, cooled by convection only
// (it reads the constants and each zone's constant coefficient). A zone's
// series has at most ExactSeriesMaxTerms terms, the single-zone cap for the
// single-zone reason: within about Fo = 4e-9 of the zone's start a sum
// would need more, and is reported unsettled. It computes roots and
// projected coefficients as sums need them and keeps them, so one object is
// meant for one thread. Once cancel is set (from any thread) no more roots
// or projections are worked out: every sum from then on is unsettled, and
// the object is good for nothing but to be dropped.
class TLineExact {
public:
    explicit TLineExact(const TLine& line, const std::atomic<bool>* cancel = nullptr);

    bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

    double Length() const; // m, the last zone's end
    // The Biot number h R / k of zone index (from 0).
    double Biot(std::size_t zone) const;
    // The zone that z (m) belongs to: a zone's end belongs to the zone that
    // ends there, z = 0 to the first.
    std::size_t ZoneAt(double z) const;

    // At z (m, 0 <= z <= Length(), else std::out_of_range). At z = 0 the
    // initial temperature; at a zone's end that zone's final profile.
    TLineExactValues At(double z);
    // The temperature (K) at radiusFraction * R (0 the axis, 1 the surface;
    // else std::out_of_range), nullopt when it is not converged (as
    // Converged tells).
    std::optional<double> TemperatureAtRadius(double z, double radiusFraction);

private:
    struct Term {
        long double Lambda;
        long double J0;           // at the root, in the form that keeps its digits
        long double J1OverLambda; // J1(lambda) / lambda; 1/2 for the constant mode
        long double Norm;         // the integral of J0(lambda x)^2 x over 0..1
        long double Coefficient;  // K
    };
    struct Zone {
        double Start = 0.0; // m
        double End = 0.0;   // m
        double Biot = 0.0;
        long double Ambient = 0;      // K
        long double FourierAtEnd = 0; // the zone's dimensionless time, end to start
        // What the profile entering the zone has over this zone's ambient
        // beyond Incoming: the previous ambient minus this one, or for the
        // first zone the initial temperature minus its ambient.
        long double AmbientStep = 0;
        double PreviousBiot = 0.0; // of the zone before; its own for the first
        // The previous zone's terms as they reach its end, Coefficient the
        // term's weight there.
        std::vector<Term> Incoming;
        bool Carried = true; // every profile carried so far is complete to double precision
        bool Finite = false; // the zone's series is Incoming itself (same roots, same ambient)
        int MaxTerms = 0;
        std::vector<Term> Terms;
    };
    struct Sum {
        long double Theta;
        int Terms;
        bool Converged;
    };
    static Term MakeTerm(double biot, double root);
    template <std::size_t Count, class Weights>
    std::array<Sum, Count> SumSeries(Zone& zone, long double fourier, Weights weights);
    bool EnsureTerms(Zone& zone, int count);
    void ReserveFor(Zone& zone, long double fourier);
    static long double Coefficient(const Zone& zone, std::size_t index, const Term& term);
    void CarryInto(std::size_t next);
    long double FourierIn(const Zone& zone, double z) const;
    TLineExactValues ValuesAt(Zone& zone, double z, bool* settled);

    friend std::vector<TLineExactValues> LineExactAlongPath(std::span<const double> z, TLineExact& exact);

    double initial_;              // K
    long double fourierPerMetre_; // k / (rho c v R^2), 1/m
    std::vector<Zone> zones_;
    const std::atomic<bool>* cancel_;
};

// The exact values at each z of a path (m, each within the line), each
// zone's rows summed from the zone's end towards its start: a sum needs more
// terms the nearer it is to the zone's start, so once one does not settle
// none nearer in that zone does, and those are returned unsettled (Converged
// false, Terms the zone's cap, temperatures 0) without being tried. That
// bounds the work of a whole table to one failed sum per zone. Once exact is
// cancelled the rows not yet summed are returned unsettled.
std::vector<TLineExactValues> LineExactAlongPath(std::span<const double> z, TLineExact& exact);
