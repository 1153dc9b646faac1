#pragma once
// Dense linear equations: Gauss-Jordan elimination with partial pivoting on
// fixed-capacity arrays numbered from 1.
//
// The solve is split in two. EliminateLinEq does everything that depends on
// the matrix alone (pivot search, normalising and eliminating columns 1..N);
// ReplayLinEq repeats, for one right-hand side, exactly the operations of the
// complete solve on the augmented column N+1, in the same order and with the
// same arithmetic. SolveLinEq is the two in sequence, so a caller that solves
// many right-hand sides with one matrix eliminates once and replays each.

#include <cstdint>

#include "linalg/OneBasedArray.h"
#include "platform/FloatingPoint.h"

constexpr int MaxNodes = 101;

using TVector = OneBasedArray<double, MaxNodes>;
using TMatrix = OneBasedArray<OneBasedArray<double, MaxNodes + 1>, MaxNodes>;

// Where a complete solve meets an operation, in its order of execution: pivot
// step, then phase (0 normalises the pivot row, k >= 1 eliminates the k-th row
// other than the pivot row in the row order of that step), then the matrix
// columns of the phase before its right-hand-side column.
struct TSolvePosition {
    int Step = 0;
    int Phase = 0;
};

// The matrix part of one elimination, reusable for any right-hand side.
struct TElimination {
    // Column p of the working matrix W as step p found it: from then on it is
    // never written again, so it holds the pivot W[P[p]][p] and every
    // multiplier W[r][p] of step p. Columns[p][r] = W[r][p], stored
    // contiguously for the replay.
    OneBasedArray<OneBasedArray<double, MaxNodes>, MaxNodes> Columns;
    // Rows FirstRow[p] .. LastRow[p] hold every multiplier of step p that is
    // not an exact zero (outside the pivot row). With a finite pivot value an
    // update with a zero multiplier can only turn -0 into +0, so the replay
    // leaves out the rows beyond that span while no -0 can be present.
    OneBasedArray<std::uint8_t, MaxNodes> FirstRow;
    OneBasedArray<std::uint8_t, MaxNodes> LastRow;
    // P[p] is the pivot row of step p; Exchange[p] the position it came from.
    OneBasedArray<std::uint8_t, MaxNodes> P;
    OneBasedArray<std::uint8_t, MaxNodes> Exchange;
    int N = 0;
    // The first fault of the matrix part, if any; a replay raises it unless a
    // right-hand-side operation faults earlier in the order of the solve.
    bool Faulted = false;
    TSolvePosition FaultPosition;
    FaultKind FaultKindMet = FaultKind::InvalidOperation;
};

// Eliminates rows and columns 1..N of A. Never raises: a fault is recorded.
void EliminateLinEq(const TMatrix& A, int N, TElimination& elimination);

// Solves for right-hand side B into X[1..N]. Raises FloatingPointFault with the
// kind of the first faulting operation of the complete solve, in which case X
// is not written. X and B may be the same vector.
void ReplayLinEq(const TElimination& elimination, const TVector& B, TVector& X);

// The complete solve of A X = B for N equations, 0 <= N <= MaxNodes. A and B
// are left as they are; X[1..N] is written only after a solve without fault.
void SolveLinEq(const TMatrix& A, TVector& X, const TVector& B, int N);
