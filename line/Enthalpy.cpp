#include "line/Enthalpy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "line/MaterialLibrary.h"

namespace {

double ValueAt(const TPropertyTable& table, double constant, double temperature)
{
    return table.Empty() ? constant : table.At(temperature);
}

// The grid's cells: as wide as the narrowest piece, so that a cell's start
// and one step on find any temperature's piece, yet no more cells than this.
constexpr double MostCells = 65536.0;

// rho, c and k linear between the tables' points and the latent release
// constant over its band: the pieces between every temperature where one of
// them changes its form, the last held from its start on.
std::vector<TPropertyPiece> TablePieces(const TMaterial& material)
{
    std::vector<double> breaks;
    for (const TPropertyTable* table :
         {&material.DensityTable, &material.SpecificHeatTable, &material.ConductivityTable})
        breaks.insert(breaks.end(), table->Temperatures.begin(), table->Temperatures.end());
    const bool latent = material.LatentHeat && material.LatentHeat->Si > 0.0;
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
    auto k = [&](double t) { return ValueAt(material.ConductivityTable, material.Conductivity.Si, t); };
    // Per kilogram the band releases L evenly over its width; per unit
    // volume that is rho L / width, and rho is linear within a piece.
    const double release = latent ? material.LatentHeat->Si / (liquidus - solidus) : 0.0;
    std::vector<TPropertyPiece> pieces;
    for (std::size_t p = 0; p < breaks.size(); ++p) {
        const double from = breaks[p];
        TPropertyPiece piece;
        piece.From = from;
        const double r0 = rho(from), c0 = c(from), k0 = k(from);
        piece.Conductivity[0] = k0;
        if (p + 1 == breaks.size()) {
            piece.Capacity[0] = r0 * c0;
        } else {
            const double to = breaks[p + 1];
            const double width = to - from;
            const double rhoSlope = (rho(to) - r0) / width;
            const double cSlope = (c(to) - c0) / width;
            const double extra = latent && from >= solidus && to <= liquidus ? release : 0.0;
            piece.Capacity[0] = r0 * (c0 + extra);
            piece.Capacity[1] = r0 * cSlope + rhoSlope * (c0 + extra);
            piece.Capacity[2] = rhoSlope * cSlope;
            piece.Conductivity[1] = (k(to) - k0) / width;
        }
        pieces.push_back(piece);
    }
    return pieces;
}

} // namespace

TMaterialModel::TMaterialModel(const TMaterial& material)
    : density_(material.DensityTable)
    , constantDensity_(material.Density.Si)
{
    const bool latent = material.LatentHeat && material.LatentHeat->Si > 0.0;
    constant_ = material.DensityTable.Empty() && material.SpecificHeatTable.Empty() &&
                material.ConductivityTable.Empty() && !latent;
    const std::vector<TPropertyPiece> formulas = FormulaPieces(material);
    if (!formulas.empty()) {
        const TPropertyPiece& first = formulas.front();
        Build(formulas, first.Capacity[0] + first.Pole.Weight / (first.From - first.Pole.At));
        return;
    }
    const std::vector<TPropertyPiece> pieces = TablePieces(material);
    // Below the band the latent heat is released no more.
    const double first = pieces.front().From;
    Build(pieces, ValueAt(material.DensityTable, material.Density.Si, first) *
                      ValueAt(material.SpecificHeatTable, material.SpecificHeat.Si, first));
}

void TMaterialModel::Build(const std::vector<TPropertyPiece>& forms, double belowCapacity)
{
    lowest_ = forms.front().From;
    // Below the first breakpoint the properties are held at their values there.
    Piece below{};
    below.Form.From = lowest_;
    below.Form.Capacity[0] = belowCapacity;
    below.Integral[0] = below.Form.Capacity[0];
    below.Form.Conductivity[0] = forms.front().Conductivity[0];
    pieces_.push_back(below);
    double enthalpy = 0.0, kirchhoff = 0.0;
    for (std::size_t p = 0; p < forms.size(); ++p) {
        Piece piece{};
        piece.Form = forms[p];
        const TPropertyPiece& f = piece.Form;
        piece.Enthalpy = enthalpy;
        piece.Kirchhoff = kirchhoff;
        for (int i = 0; i < 4; ++i)
            piece.Integral[i] = f.Capacity[i] / (i + 1.0);
        piece.HalfSlope = f.Conductivity[1] / 2.0;
        piece.InversePoleOffset = 1.0 / (f.From - f.Pole.At);
        pieces_.push_back(piece);
        if (p + 1 < forms.size()) {
            const double to = forms[p + 1].From;
            enthalpy = EnthalpyIn(pieces_.back(), to);
            const double u = to - f.From;
            kirchhoff += u * (f.Conductivity[0] + u * piece.HalfSlope);
        }
    }
    const double highest = pieces_.back().Form.From;
    double narrowest = highest - lowest_;
    for (std::size_t p = 2; p < pieces_.size(); ++p)
        narrowest = std::min(narrowest, pieces_[p].Form.From - pieces_[p - 1].Form.From);
    const double range = highest - lowest_;
    cellWidth_ = range > 0.0 ? std::max(narrowest, range / MostCells) : 1.0;
    inverseCell_ = 1.0 / cellWidth_;
    const auto count = static_cast<std::size_t>(range * inverseCell_) + 1;
    cells_.resize(count);
    std::uint32_t piece = 1;
    for (std::size_t c = 0; c < count; ++c) {
        const double start = lowest_ + static_cast<double>(c) * cellWidth_;
        while (piece + 1 < pieces_.size() && start >= pieces_[piece + 1].Form.From)
            ++piece;
        cells_[c] = piece;
    }
}

std::size_t TMaterialModel::PieceAt(double temperature) const
{
    if (!(temperature >= lowest_))
        return 0;
    const double cell = (temperature - lowest_) * inverseCell_;
    const std::size_t last = cells_.size() - 1;
    std::size_t piece = cells_[cell < static_cast<double>(last) ? static_cast<std::size_t>(cell) : last];
    while (piece + 1 < pieces_.size() && temperature >= pieces_[piece + 1].Form.From)
        ++piece;
    return piece;
}

double TMaterialModel::EnthalpyIn(const Piece& piece, double temperature) const
{
    const TPropertyPiece& f = piece.Form;
    const double u = temperature - f.From;
    double e = piece.Enthalpy +
               u * (piece.Integral[0] + u * (piece.Integral[1] + u * (piece.Integral[2] + u * piece.Integral[3])));
    if (f.Pole.Weight != 0.0)
        e += f.Pole.Weight * std::log((temperature - f.Pole.At) * piece.InversePoleOffset);
    return e;
}

double TMaterialModel::CapacityIn(const Piece& piece, double temperature) const
{
    const TPropertyPiece& f = piece.Form;
    const double u = temperature - f.From;
    double c = f.Capacity[0] + u * (f.Capacity[1] + u * (f.Capacity[2] + u * f.Capacity[3]));
    if (f.Pole.Weight != 0.0)
        c += f.Pole.Weight / (temperature - f.Pole.At);
    return c;
}

double TMaterialModel::Enthalpy(double temperature) const
{
    return EnthalpyIn(pieces_[PieceAt(temperature)], temperature);
}

double TMaterialModel::Capacity(double temperature) const
{
    return CapacityIn(pieces_[PieceAt(temperature)], temperature);
}

double TMaterialModel::Conductivity(double temperature) const
{
    const TPropertyPiece& f = pieces_[PieceAt(temperature)].Form;
    return f.Conductivity[0] + (temperature - f.From) * f.Conductivity[1];
}

double TMaterialModel::Kirchhoff(double temperature) const
{
    const Piece& piece = pieces_[PieceAt(temperature)];
    const double u = temperature - piece.Form.From;
    return piece.Kirchhoff + u * (piece.Form.Conductivity[0] + u * piece.HalfSlope);
}

TPropertiesAt TMaterialModel::At(double temperature) const { return AtIn(pieces_[PieceAt(temperature)], temperature); }

double TMaterialModel::CapacitySlopeIn(const Piece& piece, double temperature) const
{
    const TPropertyPiece& f = piece.Form;
    const double u = temperature - f.From;
    double slope = f.Capacity[1] + u * (2.0 * f.Capacity[2] + u * 3.0 * f.Capacity[3]);
    if (f.Pole.Weight != 0.0) {
        const double distance = temperature - f.Pole.At;
        slope -= f.Pole.Weight / (distance * distance);
    }
    return slope;
}

TPropertiesAt TMaterialModel::AtIn(const Piece& piece, double temperature) const
{
    const double u = temperature - piece.Form.From;
    return {CapacityIn(piece, temperature), piece.Kirchhoff + u * (piece.Form.Conductivity[0] + u * piece.HalfSlope),
            piece.Form.Conductivity[0] + u * piece.Form.Conductivity[1]};
}

bool TMaterialModel::Temperature(double enthalpy, double guess, double& temperature) const
{
    TPropertiesAt at;
    return Temperature(enthalpy, guess, temperature, at);
}

bool TMaterialModel::Temperature(double enthalpy, double guess, double& temperature, TPropertiesAt& at) const
{
    std::uint32_t hint = 0;
    return Temperature(enthalpy, guess, temperature, at, hint);
}

bool TMaterialModel::Temperature(double enthalpy, double guess, double& temperature, TPropertiesAt& at,
                                 std::uint32_t& hint) const
{
    // From a guess close by (the march's linearised step), Newton's method
    // with the capacity's slope (Halley's second-order term): within a
    // piece the error left after a change below 1e-3 K is about
    // (c'² / 2c² - c'' / 6c) change³, below 1e-10 K where c' / c stays below
    // 0.3/K (the steel's peak reaches that a kelvin from 735 C).
    double t = guess;
    std::size_t index = hint < pieces_.size() && t >= pieces_[hint].Form.From &&
                                (hint + 1u == pieces_.size() || t < pieces_[hint + 1u].Form.From)
                            ? hint
                            : PieceAt(t);
    for (int iteration = 0; iteration < 8; ++iteration) {
        const Piece& piece = pieces_[index];
        const TPropertyPiece& f = piece.Form;
        const double u = t - f.From;
        double e = piece.Enthalpy +
                   u * (piece.Integral[0] + u * (piece.Integral[1] + u * (piece.Integral[2] + u * piece.Integral[3])));
        double c = f.Capacity[0] + u * (f.Capacity[1] + u * (f.Capacity[2] + u * f.Capacity[3]));
        double slope = f.Capacity[1] + u * (2.0 * f.Capacity[2] + u * 3.0 * f.Capacity[3]);
        if (f.Pole.Weight != 0.0) {
            const double distance = t - f.Pole.At;
            const double inverse = 1.0 / distance;
            e += f.Pole.Weight * std::log(distance * piece.InversePoleOffset);
            c += f.Pole.Weight * inverse;
            slope -= f.Pole.Weight * inverse * inverse;
        }
        const double inverseCapacity = 1.0 / c;
        double change = (enthalpy - e) * inverseCapacity;
        change -= 0.5 * slope * inverseCapacity * change * change;
        t += change;
        if (!std::isfinite(t))
            break;
        const bool within = t >= f.From && (index + 1 == pieces_.size() || t < pieces_[index + 1].Form.From);
        if (within && std::fabs(change) <= 1e-3) {
            // The capacity there to first order: the next stage's matrix
            // needs no more.
            const double v = t - f.From;
            temperature = t;
            hint = static_cast<std::uint32_t>(index);
            at = {c + slope * change, piece.Kirchhoff + v * (f.Conductivity[0] + v * piece.HalfSlope),
                  f.Conductivity[0] + v * f.Conductivity[1]};
            return true;
        }
        if (!within)
            index = PieceAt(t);
    }
    const bool found = Bracketed(enthalpy, t);
    temperature = t;
    at = At(t);
    return found;
}

// Bracketed by the piece that holds the enthalpy: Newton's method, and
// bisection where its step leaves the piece.
bool TMaterialModel::Bracketed(double enthalpy, double& temperature) const
{
    const auto above = std::upper_bound(pieces_.begin() + 1, pieces_.end(), enthalpy,
                                        [](double e, const Piece& piece) { return e < piece.Enthalpy; });
    const std::size_t index = static_cast<std::size_t>(above - pieces_.begin()) - 1;
    const Piece& piece = pieces_[index];
    double low = index == 0 ? -std::numeric_limits<double>::infinity() : piece.Form.From;
    double high = index + 1 < pieces_.size() ? pieces_[index + 1].Form.From : std::numeric_limits<double>::infinity();
    double t = index == 0 ? lowest_ + enthalpy / piece.Form.Capacity[0] : piece.Form.From;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double residual = EnthalpyIn(piece, t) - enthalpy;
        if (residual > 0.0)
            high = t;
        else
            low = t;
        double next = t - residual / CapacityIn(piece, t);
        if (!(next > low && next < high))
            next = std::isfinite(high) && std::isfinite(low) ? (low + high) / 2.0 : next;
        if (std::fabs(next - t) <= 1e-13 * std::fabs(next)) {
            temperature = next;
            return true;
        }
        t = next;
    }
    temperature = t;
    return false;
}

double TMaterialModel::Density(double temperature) const { return ValueAt(density_, constantDensity_, temperature); }
