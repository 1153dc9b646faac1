#include "line/Enthalpy.h"

#include <algorithm>
#include <iterator>

namespace {

double ValueAt(const TPropertyTable& table, double constant, double temperature)
{
    return table.Empty() ? constant : table.At(temperature);
}

double SlopeAt(const TPropertyTable& table, double temperature)
{
    if (table.Temperatures.size() < 2 || temperature <= table.Temperatures.front() ||
        temperature >= table.Temperatures.back())
        return 0.0;
    const auto above = std::upper_bound(table.Temperatures.begin(), table.Temperatures.end(), temperature);
    const auto k = static_cast<std::size_t>(std::distance(table.Temperatures.begin(), above));
    return (table.Values[k] - table.Values[k - 1]) / (table.Temperatures[k] - table.Temperatures[k - 1]);
}

} // namespace

TMaterialModel::TMaterialModel(const TMaterial& material)
    : conductivity_(material.ConductivityTable)
    , constantConductivity_(material.Conductivity.Si)
    , density_(material.DensityTable)
    , constantDensity_(material.Density.Si)
{
    const bool latent = material.LatentHeat && material.LatentHeat->Si > 0.0;
    constant_ = material.DensityTable.Empty() && material.SpecificHeatTable.Empty() &&
                material.ConductivityTable.Empty() && !latent;
    // Every temperature where rho, c or the latent release changes its form.
    std::vector<double> breaks;
    for (const double t : material.DensityTable.Temperatures)
        breaks.push_back(t);
    for (const double t : material.SpecificHeatTable.Temperatures)
        breaks.push_back(t);
    const double solidus = material.SolidusTemperature.Si;
    const double liquidus = material.LiquidusTemperature.Si;
    if (latent) {
        breaks.push_back(solidus);
        breaks.push_back(liquidus);
    }
    if (breaks.empty())
        breaks.push_back(0.0);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

    auto rho = [&](double t) { return ValueAt(material.DensityTable, material.Density.Si, t); };
    auto c = [&](double t) { return ValueAt(material.SpecificHeatTable, material.SpecificHeat.Si, t); };
    // Per kilogram the band releases L evenly over its width; per unit
    // volume that is rho L / width, and rho is linear within a piece.
    const double release = latent ? material.LatentHeat->Si / (liquidus - solidus) : 0.0;
    auto inBand = [&](double from, double to) { return latent && from >= solidus && to <= liquidus; };

    // Below the first breakpoint, and above the last, the properties are
    // held: one constant piece each side.
    double enthalpy = 0.0;
    const double first = breaks.front();
    pieces_.push_back({-1e300, 0.0, rho(first) * c(first), 0.0, 0.0});
    for (std::size_t k = 0; k < breaks.size(); ++k) {
        const double from = breaks[k];
        const bool last = k + 1 == breaks.size();
        const double to = last ? from : breaks[k + 1];
        Piece piece{from, enthalpy, 0.0, 0.0, 0.0};
        const double r0 = rho(from), c0 = c(from);
        if (last) {
            piece.C0 = r0 * c0;
        } else {
            const double width = to - from;
            const double rhoSlope = (rho(to) - r0) / width;
            const double cSlope = (c(to) - c0) / width;
            const double extra = inBand(from, to) ? release : 0.0;
            piece.C0 = r0 * (c0 + extra);
            piece.C1 = r0 * cSlope + rhoSlope * (c0 + extra);
            piece.C2 = rhoSlope * cSlope;
            enthalpy += piece.C0 * width + piece.C1 * width * width / 2.0 + piece.C2 * width * width * width / 3.0;
        }
        pieces_.push_back(piece);
    }
    // The piece below the first breakpoint ends there at E = 0.
    pieces_.front().Enthalpy = 0.0;
}

const TMaterialModel::Piece& TMaterialModel::PieceAt(double temperature) const
{
    // pieces_[0] lies below breaks.front(); the others start at their From.
    auto above = std::upper_bound(pieces_.begin() + 1, pieces_.end(), temperature,
                                  [](double t, const Piece& piece) { return t < piece.From; });
    return *(above - 1);
}

double TMaterialModel::Enthalpy(double temperature) const
{
    if (temperature < pieces_[1].From)
        return pieces_.front().C0 * (temperature - pieces_[1].From);
    const Piece& piece = PieceAt(temperature);
    const double u = temperature - piece.From;
    return piece.Enthalpy + u * (piece.C0 + u * (piece.C1 / 2.0 + u * piece.C2 / 3.0));
}

double TMaterialModel::Capacity(double temperature) const
{
    if (temperature < pieces_[1].From)
        return pieces_.front().C0;
    const Piece& piece = PieceAt(temperature);
    const double u = temperature - piece.From;
    return piece.C0 + u * (piece.C1 + u * piece.C2);
}

double TMaterialModel::Conductivity(double temperature) const
{
    return ValueAt(conductivity_, constantConductivity_, temperature);
}

double TMaterialModel::ConductivitySlope(double temperature) const { return SlopeAt(conductivity_, temperature); }

double TMaterialModel::Density(double temperature) const { return ValueAt(density_, constantDensity_, temperature); }
