#!/usr/bin/python3
"""The pipe and the cable of bench/SectionBench.cpp by a general stiff
solver: the same finite volumes as line/SectionGrid.cpp (each layer in its own
equal intervals, a node on each end, a shared node where the contact is
perfect and a node each side of a contact conductance), integrated in time by
SciPy's LSODA with the banded Jacobian. Prints the best time of a few runs and
the answer at each zone end; --out writes them for vorelda-bench
(bench/peer/section_compare.sh).

The time error of the answer is checked against the same grid integrated
exactly in time (the eigen-decomposition of the symmetrised operator), so that
the peer is seen to reach the tolerance on the grid it shares with the march.
"""

import argparse
import math
import sys
import time

import numpy as np
import scipy
from scipy.integrate import solve_ivp
from scipy.linalg import eigh_tridiagonal

from line_peer import JACOBIAN_ROWS


class Layer:
    def __init__(self, inner, outer, conductivity, density, specific_heat, contact=math.inf, initial=200.0):
        self.inner, self.outer = inner, outer
        self.conductivity = conductivity
        self.capacity = density * specific_heat
        self.contact = contact  # W/(m2 K) across the interface at inner; inf for perfect contact
        self.initial = initial  # C


# SectionBench.cpp's lines: speed (m/s), layers, bore (coefficient, ambient C)
# or None, zones (length m, coefficient W/(m2 K), ambient C), tolerance K.
PE = (0.4, 950.0, 2000.0)
CASES = {
    "pipe": (0.1, [Layer(0.040, 0.055, *PE)], (5.0, 60.0), [(60.0, 1000.0, 20.0)], 0.01),
    "cable": (1.0, [Layer(0.0, 0.001, 400.0, 8900.0, 385.0), Layer(0.001, 0.002, *PE),
                    Layer(0.002, 0.0026, 0.17, 1400.0, 1000.0)], None,
              [(10.0, 500.0, 20.0), (10.0, 10.0, 25.0)], 0.01),
}


def layer_intervals(layers, total):
    """LayerIntervals: in proportion to thickness / sqrt(diffusivity), at
    least one each, the rest to the largest remainders."""
    times = [(layer.outer - layer.inner) / math.sqrt(layer.conductivity / layer.capacity) for layer in layers]
    whole, remainders = [], []
    for t in times:
        share = total * t / sum(times)
        whole.append(max(1, math.floor(share)))
        remainders.append(share - whole[-1])
    while sum(whole) < total:
        k = remainders.index(max(remainders))
        whole[k] += 1
        remainders[k] -= 1.0
    return whole


def section_grid(layers, total):
    """SectionGridOf: each node's capacity and start, the faces' conductances
    and, for the means, each node's capacity in each layer (all over pi)."""
    capacity, start, faces, parts = [], [], [], []
    for k, (layer, n) in enumerate(zip(layers, layer_intervals(layers, total))):
        d = (layer.outer - layer.inner) / n
        shared = k > 0 and math.isinf(layer.contact)
        if not shared:
            if k > 0:
                faces.append(2.0 * layer.inner * layer.contact)
            capacity.append(0.0)
            start.append(layer.initial)
            parts.append({})
        for i in range(n + 1):
            r = layer.outer if i == n else layer.inner + d * i
            if i > 0:
                faces.append(2.0 * (r - d / 2.0) / d * layer.conductivity)
                inner = (r * r - (r - d / 2.0) ** 2) * layer.capacity
                capacity.append(inner)
                start.append(layer.initial)
                parts.append({k: inner})
            if i < n:
                outer = ((r + d / 2.0) ** 2 - r * r) * layer.capacity
                if i == 0 and shared:
                    below = capacity[-1]
                    start[-1] = (below * start[-1] + outer * layer.initial) / (below + outer)
                capacity[-1] += outer
                parts[-1][k] = parts[-1].get(k, 0.0) + outer
    return np.array(capacity), np.array(start), np.array(faces), parts


def zone_operator(capacity, faces, outer, inner, bore, coefficient, ambient):
    """C dT/dt = -K T + b as dT/dt = lower T[j-1] + diagonal T + upper T[j+1] + source."""
    count = capacity.size
    stiffness = np.zeros(count)
    stiffness[:-1] += faces
    stiffness[1:] += faces
    load = np.zeros(count)
    stiffness[-1] += 2.0 * outer * coefficient
    load[-1] += 2.0 * outer * coefficient * ambient
    if bore:
        stiffness[0] += 2.0 * inner * bore[0]
        load[0] += 2.0 * inner * bore[0] * bore[1]
    lower = np.zeros(count)
    upper = np.zeros(count)
    lower[1:] = faces / capacity[1:]
    upper[:-1] = faces / capacity[:-1]
    return lower, -stiffness / capacity, upper, load / capacity, stiffness, load


def answers(temperature, capacity, parts, layers):
    means = []
    for k in range(len(layers)):
        weights = np.array([p.get(k, 0.0) for p in parts])
        means.append(float(weights @ temperature / weights.sum()))
    return temperature[0], temperature[-1], float(capacity @ temperature / capacity.sum()), means


def march(case, total, rtol, atol):
    speed, layers, bore, zones, _ = case
    capacity, temperature, faces, parts = section_grid(layers, total)
    outer, inner = layers[-1].outer, layers[0].inner
    ends, evaluations, jacobians, z = [], 0, 0, 0.0
    for length, coefficient, ambient in zones:
        lower, diagonal, upper, source, _, _ = zone_operator(capacity, faces, outer, inner, bore, coefficient,
                                                             ambient)

        def slope(_, t, lower=lower, upper=upper, diagonal=diagonal, source=source):
            d = diagonal * t + source
            d[1:] += lower[1:] * t[:-1]
            d[:-1] += upper[:-1] * t[1:]
            return d

        banded = np.zeros((JACOBIAN_ROWS, capacity.size))
        banded[0, 1:] = upper[:-1]
        banded[1] = diagonal
        banded[2, :-1] = lower[1:]
        solution = solve_ivp(slope, (0.0, length / speed), temperature, method="LSODA",
                             jac=lambda _t, _y, banded=banded: banded, lband=1, uband=1, rtol=rtol, atol=atol)
        if not solution.success:
            sys.exit("LSODA: " + solution.message)
        evaluations += solution.nfev
        jacobians += solution.njev
        temperature = solution.y[:, -1].copy()
        z += length
        ends.append((z, *answers(temperature, capacity, parts, layers)))
    return ends, evaluations, jacobians


def exact_in_time(case, total):
    """Each zone by the modes of C^(-1/2) K C^(-1/2) about its steady profile."""
    speed, layers, bore, zones, _ = case
    capacity, temperature, faces, parts = section_grid(layers, total)
    outer, inner = layers[-1].outer, layers[0].inner
    root = np.sqrt(capacity)
    ends, z = [], 0.0
    for length, coefficient, ambient in zones:
        *_, stiffness, load = zone_operator(capacity, faces, outer, inner, bore, coefficient, ambient)
        full = np.diag(stiffness) - np.diag(faces, 1) - np.diag(faces, -1)
        steady = np.linalg.solve(full, load)
        values, vectors = eigh_tridiagonal(stiffness / capacity, -faces / (root[:-1] * root[1:]))
        modes = vectors.T @ (root * (temperature - steady))
        temperature = steady + (vectors @ (modes * np.exp(-values * length / speed))) / root
        z += length
        ends.append((z, *answers(temperature, capacity, parts, layers)))
    return ends


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("case", choices=sorted(CASES), help="SectionBench's line")
    parser.add_argument("--layers", type=int, required=True, help="the march's final layers (the benchmark's counter)")
    parser.add_argument("--runs", type=int, default=7, help="the best of this many is the time")
    parser.add_argument("--out", help="write the time and the zone ends here for vorelda-bench")
    arguments = parser.parse_args()
    case = CASES[arguments.case]
    tolerance = case[-1]
    # As the fibre's peer: the tolerance absolute and a thousandth of it relative.
    atol, rtol = tolerance, tolerance * 1e-3
    best = float("inf")
    for _ in range(arguments.runs):
        began = time.perf_counter()
        ends, evaluations, jacobians = march(case, arguments.layers, rtol, atol)
        best = min(best, time.perf_counter() - began)

    exact = exact_in_time(case, arguments.layers)
    nodes = section_grid(case[1], arguments.layers)[0].size
    solver = f"SciPy {scipy.__version__} solve_ivp LSODA, banded Jacobian, rtol {rtol:g}, atol {atol:g} K"
    print(f"peer, {arguments.case}: {solver}")
    print(f"{arguments.layers} layers ({nodes} nodes), best of {arguments.runs}: {best * 1e3:.3f} ms "
          f"({evaluations} evaluations, {jacobians} Jacobians)")
    largest = 0.0
    for (z, bore, surface, mean, means), (_, *exactly) in zip(ends, exact):
        ours = (bore, surface, mean, *means)
        wanted = (*exactly[:3], *exactly[3])
        time_error = max(abs(a - b) for a, b in zip(ours, wanted))
        largest = max(largest, time_error)
        print(f"z = {z:.2f} m: bore {bore:.4f} C, surface {surface:.4f} C, mean {mean:.4f} C, layer means "
              + ", ".join(f"{m:.4f}" for m in means) + f" C; from exact in time {time_error:.1e} K")
    print(f"largest time error {largest:.1e} K (tolerance {tolerance:g} K)")
    if arguments.out:
        with open(arguments.out, "a", encoding="utf-8") as out:
            out.write(f"case {arguments.case} seconds {best!r} layers {arguments.layers}\n")
            for z, bore, surface, mean, _ in ends:
                out.write(f"end {arguments.case} {z!r} {bore!r} {surface!r} {mean!r}\n")


if __name__ == "__main__":
    main()
