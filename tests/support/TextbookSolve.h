#pragma once
// Gauss-Jordan elimination with partial pivoting written the way a textbook
// writes it, independent of the solver under test.

#include "linalg/LinEq.h"
#include "platform/FloatingPoint.h"

// The textbook order: the augmented column is carried along within every
// step, and the status is tested after every operation.
struct TextbookResult {
    bool faulted = false;
    FaultKind kind = FaultKind::InvalidOperation;
    TVector x;
};

// watchFaults tests the status after every operation; without it (systems
// known to be regular) the solve is many times faster.
TextbookResult TextbookSolve(const TMatrix& A, const TVector& B, int N, bool watchFaults = true);
