#include "run/PathAnswers.h"

#include <algorithm>

const std::vector<double>& TPathColumns::Of(TargetQuantity quantity) const
{
    switch (quantity) {
    case TargetQuantity::Axis:
        return Axis;
    case TargetQuantity::Surface:
        return Surface;
    case TargetQuantity::Mean:
        return Mean;
    }
    return Mean;
}

TPathColumns PathColumnsOf(const TResultTable& table, std::int32_t layers)
{
    TPathColumns path;
    const auto rows = static_cast<std::size_t>(table.RowCount);
    path.Z.reserve(rows);
    path.Axis.reserve(rows);
    path.Surface.reserve(rows);
    path.Mean.reserve(rows);
    for (std::int32_t i = 1; i <= table.RowCount; ++i) {
        path.Z.push_back(table.Z[i]);
        path.Axis.push_back(table.T[i][1]);
        path.Surface.push_back(table.T[i][layers + 1]);
        path.Mean.push_back(table.TAV[i]);
    }
    return path;
}

TTargetAnswers TargetAnswersOf(const TPathColumns& path, const TInputConditions& conditions, double target,
                               TExactSolution* exact)
{
    TTargetAnswers answers;
    answers.Target = target;
    answers.WithExact = exact != nullptr;
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q) {
        const TargetQuantity quantity = TargetQuantities[q];
        answers.March[q] = CrossingAlongPath(path.Z, path.Of(quantity), conditions, target);
        if (exact) {
            bool converged = true;
            answers.Exact[q] = exact->Crossing(quantity, target, &converged);
            answers.ExactConverged[q] = converged;
        }
    }
    return answers;
}

TExactPath ExactPathOf(std::span<const double> z, TExactSolution& exact)
{
    return ExactPathOf(z, ExactAlongPath(z, exact));
}

TExactPath ExactPathOf(std::span<const double> z, const std::vector<TExactValues>& values)
{
    TExactPath path;
    for (std::size_t k = 0; k < z.size() && k < values.size(); ++k) {
        if (!values[k].Converged) {
            ++path.LeftOut;
            continue;
        }
        path.Z.push_back(z[k]);
        path.Axis.push_back(values[k].Axis);
        path.Surface.push_back(values[k].Surface);
        path.Mean.push_back(values[k].Mean);
    }
    return path;
}

TDeviationPath DeviationsOf(const TPathColumns& path, const std::vector<TExactValues>& exact)
{
    TDeviationPath deviations;
    const std::size_t rows = std::min(path.Z.size(), exact.size());
    for (std::size_t k = 1; k < rows; ++k) {
        if (!exact[k].Converged)
            continue;
        deviations.Z.push_back(path.Z[k]);
        for (std::size_t q = 0; q < TargetQuantities.size(); ++q)
            deviations.Deviation[q].push_back(
                ExactDeviation(path.Of(TargetQuantities[q])[k], ExactValueOf(exact[k], TargetQuantities[q])));
    }
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q)
        deviations.Largest[q] = LargestDeviation(path.Z, path.Of(TargetQuantities[q]), exact, TargetQuantities[q]);
    return deviations;
}
