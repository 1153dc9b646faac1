/*
 * Detects faults through the C floating-point environment: callers clear the status, compute, then
 * call RaiseFloatingPointFaults, which throws for the first flag in priority order. Underflow and
 * inexact results are outside FaultFlags, so they never throw.
 */
#include "platform/FloatingPoint.h"

#include <cfenv>

namespace {
constexpr int FaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

const char* FaultText(FaultKind kind)
{
    switch (kind) {
    case FaultKind::DivisionByZero:
        return "Floating point division by zero";
    case FaultKind::Overflow:
        return "Floating point overflow";
    case FaultKind::InvalidOperation:
        return "Invalid floating point operation";
    }
    // Reached only for a value outside the enumerators.
    return "Invalid floating point operation";
}

FloatingPointFault::FloatingPointFault(FaultKind kind) : std::runtime_error(FaultText(kind)), kind_(kind) {}

void ClearFloatingPointStatus() { std::feclearexcept(FE_ALL_EXCEPT); }

bool FloatingPointFaultRaised() { return std::fetestexcept(FaultFlags) != 0; }

FaultKind RaisedFaultKind()
{
    const int raised = std::fetestexcept(FaultFlags);
    if (raised & FE_INVALID)
        return FaultKind::InvalidOperation;
    if (raised & FE_DIVBYZERO)
        return FaultKind::DivisionByZero;
    // Overflow is the remaining case, and is also returned when no flag is up.
    return FaultKind::Overflow;
}

void RaiseFloatingPointFaults()
{
    if (FloatingPointFaultRaised())
        throw FloatingPointFault(RaisedFaultKind());
}
