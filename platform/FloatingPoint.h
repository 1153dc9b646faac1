#pragma once
// Floating-point faults. Invalid operation, division by zero and overflow end
// a computation; underflow, denormal operands and inexact results pass
// silently. Faults are detected from the floating-point status flags (x87 and
// SSE alike): clear them before a computation, test them before its result is
// used.

#include <cfloat>
#include <stdexcept>
#include <string>

// The arithmetic model: extended precision with a 64-bit significand.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended format");

enum class FaultKind { DivisionByZero, Overflow, InvalidOperation };

// "Floating point division by zero", "Floating point overflow",
// "Invalid floating point operation".
const char* FaultText(FaultKind kind);

class FloatingPointFault : public std::runtime_error {
public:
    explicit FloatingPointFault(FaultKind kind);
    FaultKind Kind() const { return kind_; }

private:
    FaultKind kind_;
};

// The compiler does not model the floating-point status, so it may move
// arithmetic whose result stays in a local past a test of the flags. Passing
// the result's address here forces every computation stored in it to be done
// before the next statement.
template <class Object>
inline void CompleteBeforeStatusTest(Object& object)
{
    asm volatile("" : : "r"(&object) : "memory");
}

void ClearFloatingPointStatus();

// True when any of the three fault flags is raised.
bool FloatingPointFaultRaised();

// The kind of the raised fault, when FloatingPointFaultRaised(). Where several
// flags are up the first in the order invalid operation, division by zero,
// overflow names the fault: an invalid operation or a division by zero is
// the origin, an overflow the typical consequence.
FaultKind RaisedFaultKind();

// Throws FloatingPointFault of RaisedFaultKind() when a fault flag is raised.
void RaiseFloatingPointFaults();
