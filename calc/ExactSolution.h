#pragma once
// The exact solution of the march's model: an infinite cylinder of uniform
// initial temperature cooled or heated through a convective surface, as the
// classical series in Bessel functions. It shows how far the march's finite
// steps are from the model they discretise.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "calc/InputConditions.h"
#include "calc/ResultTable.h"
#include "calc/Target.h"

// Beyond this many terms a sum is given up as not converged: at dimensionless
// times below about 4e-9 the series would need more.
inline constexpr int ExactSeriesMaxTerms = 100000;

// The first count positive roots of lambda * J1(lambda) = biot * J0(lambda),
// each bracketed between a zero of J1 and the next zero of J0 and refined to
// double precision.
std::vector<double> ConvectiveCylinderEigenvalues(double biot, int count);

struct TExactValues {
    double Axis = 0.0;    // C
    double Surface = 0.0; // C
    double Mean = 0.0;    // C, over the area
    int Terms = 0;        // the most any of the three sums took
    bool Converged = true;
};

// The solution for one set of conditions. It computes eigenvalues as sums need
// them and keeps them, so one object is meant for one thread.
class TExactSolution {
public:
    explicit TExactSolution(const TInputConditions& conditions);

    double Biot() const { return biot_; }
    // a * z / R^2 with a the march's diffusivity over speed: the dimensionless
    // time the section has spent in the surroundings at z.
    double FourierNumber(double z) const;

    // At z = 0 the bar has its initial temperature by definition (the series
    // converges ever more slowly as z shrinks and says nothing new there).
    TExactValues At(double z);
    // Finds at once, spread over the cores, about the terms a sum at z will
    // need, which the sum would find in batches of growing size, the first
    // ones on one core. The terms are the same either way.
    void ReserveTermsFor(double z);

    // A solution of the same conditions that reads this one's terms, as
    // long as they suffice, instead of copying them: this one must outlive
    // it and find no terms meanwhile. It copies them once it needs more.
    TExactSolution ReadingTermsOf() const;

    // The temperature at radiusFraction * R (0 the axis, 1 the surface).
    std::optional<double> TemperatureAtRadius(double z, double radiusFraction);

    // The dimensionless time at which quantity reaches target, refined to
    // double precision; 0 for the initial temperature, nullopt when it is never
    // reached (the surroundings' temperature, or outside the range) or the
    // series does not converge that close to z = 0, which converged (when
    // given) then tells.
    std::optional<double> FourierNumberToReach(TargetQuantity quantity, double target, bool* converged = nullptr);

    // The exact crossing within the conditions' length; Reached is false when
    // the target lies beyond it or cannot be found (converged false).
    TTargetCrossing Crossing(TargetQuantity quantity, double target, bool* converged = nullptr);

    // The largest speed, m/min, at which quantity reaches target within the
    // length: the crossing's dimensionless time fixes it in closed form.
    // nullopt when no finite speed answers (the target is the initial or the
    // surroundings' temperature) or it cannot be found (converged false).
    std::optional<double> FastestSpeed(TargetQuantity quantity, double target, bool* converged = nullptr);

private:
    struct Term {
        long double Lambda;
        long double LambdaSquared; // as the exponent of each factor forms it
        long double AxisCoefficient;
        long double SurfaceCoefficient;
        long double MeanCoefficient;
    };
    struct Sum {
        long double Theta;
        int Terms;
        bool Converged;
    };
    template <class Coefficient>
    Sum SumSeries(long double fourier, Coefficient coefficient);
    Sum Theta(TargetQuantity quantity, long double fourier);
    const Term& TermAt(int n);
    double Temperature(long double theta) const;

    TInputConditions conditions_;
    double biot_;
    double a_;      // cm, as the march forms it
    double radius_; // cm
    std::vector<Term> terms_;
    const std::vector<Term>* borrowed_ = nullptr; // the terms read in place of terms_

    struct WithoutTerms {};
    TExactSolution(const TExactSolution& other, WithoutTerms)
        : conditions_(other.conditions_)
        , biot_(other.biot_)
        , a_(other.a_)
        , radius_(other.radius_)
    {}
};

// The exact values at each z of a path (ascending), summed from the far end
// towards z = 0: a sum needs more terms the smaller z is, so once one does
// not settle none nearer does, and those are returned unsettled (Converged
// false, Terms ExactSeriesMaxTerms) without being tried. That bounds the work
// of a whole table to one failed sum. z = 0 is the initial temperature.
std::vector<TExactValues> ExactAlongPath(std::span<const double> z, TExactSolution& exact);

struct TLargestDeviation {
    double Deviation = 0.0; // march minus exact, C, the largest in magnitude
    double Z = 0.0;         // cm
    std::int32_t Row = 0;   // 0 when no row could be compared
};

// March minus exact, as stored.
double ExactDeviation(double march, double exact);

// The exact value of one quantity.
double ExactValueOf(const TExactValues& values, TargetQuantity quantity);

// Where march (one value per row of the path z) strays furthest from the
// exact values of the same rows, after the first row (the initial
// temperature in both) and among the rows whose sums settled.
TLargestDeviation LargestDeviation(std::span<const double> z, std::span<const double> march,
                                   const std::vector<TExactValues>& exact, TargetQuantity quantity);

struct TExactComparison {
    std::vector<TExactValues> Rows; // Rows[i - 1] belongs to table row i
    TLargestDeviation Axis;
    TLargestDeviation Surface;
    TLargestDeviation Mean;
    bool Complete = true; // every row's sums converged
};

// The exact values at every row's z of a table marched from conditions (as
// ExactAlongPath), and where the march strays furthest from them after the
// first row (which is the initial temperature in both).
TExactComparison CompareWithExact(const TResultTable& table, const TInputConditions& conditions, TExactSolution& exact);
