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
// Every march builds its model: near a pole, where the pieces are narrower
// than a cell, the few pieces walked within one cost less than filling more.
constexpr double MostCells = 4096.0;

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

// A pole's share of rho c, W / (T - At), as cubics over spans a small
// share of their distance from it: each cubic matches W / (T - At) and its
// slope at both ends (a relative error below share⁴ / 16 = 1.6e-7), its
// constant moved so that it holds the pole's exact heat
// W ln((t1 - At) / (t0 - At)), so that E is exact at every span's end.
// Polynomials need no logarithm and no division where the march inverts E.
constexpr double PoleShare = 0.04;

// The cubic a_0 + a_1 u + a_2 u² + a_3 u³ in u about From, about From + shift.
void ShiftCubic(const double (&from)[4], double shift, double (&to)[4])
{
    to[0] = from[0] + shift * (from[1] + shift * (from[2] + shift * from[3]));
    to[1] = from[1] + shift * (2.0 * from[2] + shift * 3.0 * from[3]);
    to[2] = from[2] + shift * 3.0 * from[3];
    to[3] = from[3];
}

void AppendPoleSpans(const TPropertyPiece& form, double to, std::vector<TPropertyPiece>& pieces)
{
    const double weight = form.Pole.Weight, at = form.Pole.At;
    double start = form.From;
    while (start < to) {
        const double distance = std::fabs(start - at);
        const double width = PoleShare * distance / (1.0 + PoleShare);
        double end = start + width;
        if (end > to - 0.25 * width)
            end = to;
        const double h = end - start;
        const double p0 = weight / (start - at), p1 = weight / (end - at);
        const double m0 = -p0 / (start - at), m1 = -p1 / (end - at);
        double pole[4] = {p0, m0, (3.0 * (p1 - p0) / h - 2.0 * m0 - m1) / h, (2.0 * (p0 - p1) / h + m0 + m1) / (h * h)};
        const double hermite = h * (p0 + p1) / 2.0 + h * h * (m0 - m1) / 12.0;
        pole[0] += (weight * std::log1p(h / (start - at)) - hermite) / h;
        TPropertyPiece piece;
        piece.From = start;
        ShiftCubic(form.Capacity, start - form.From, piece.Capacity);
        for (int i = 0; i < 4; ++i)
            piece.Capacity[i] += pole[i];
        piece.Conductivity[0] = form.Conductivity[0] + (start - form.From) * form.Conductivity[1];
        piece.Conductivity[1] = form.Conductivity[1];
        pieces.push_back(piece);
        start = end;
    }
}

// The forms with every pole's span replaced by its cubics.
std::vector<TPropertyPiece> WithoutPoles(const std::vector<TPropertyPiece>& forms)
{
    std::vector<TPropertyPiece> pieces;
    for (std::size_t p = 0; p < forms.size(); ++p) {
        if (forms[p].Pole.Weight == 0.0 || p + 1 == forms.size())
            pieces.push_back(forms[p]);
        else
            AppendPoleSpans(forms[p], forms[p + 1].From, pieces);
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
        Build(WithoutPoles(formulas), first.Capacity[0] + first.Pole.Weight / (first.From - first.Pole.At));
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
        pieces_.push_back(piece);
        if (p + 1 < forms.size()) {
            const double to = forms[p + 1].From;
            enthalpy = EnthalpyIn(pieces_.back(), to);
            const double u = to - f.From;
            kirchhoff += u * (f.Conductivity[0] + u * piece.HalfSlope);
        }
    }
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
        Piece& piece = pieces_[p];
        piece.Low = p == 0 ? -std::numeric_limits<double>::infinity() : piece.Form.From;
        piece.High = p + 1 < pieces_.size() ? pieces_[p + 1].Form.From : std::numeric_limits<double>::infinity();
        piece.HalleyError = HalleyErrorOver(piece);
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

// Sampled at the piece's ends and between, doubled for what lies between
// the samples: the cubic's ratios vary slowly over one piece. A piece
// without an end whose capacity varies has no bound.
double TMaterialModel::HalleyErrorOver(const Piece& piece) const
{
    const TPropertyPiece& f = piece.Form;
    const bool varies = f.Capacity[1] != 0.0 || f.Capacity[2] != 0.0 || f.Capacity[3] != 0.0;
    if (!varies)
        return 0.0;
    if (!std::isfinite(piece.High) || !std::isfinite(piece.Low))
        return std::numeric_limits<double>::infinity();
    constexpr int Samples = 8;
    double largest = 0.0;
    for (int i = 0; i <= Samples; ++i) {
        const double t = piece.Low + (piece.High - piece.Low) * i / Samples;
        const double u = t - f.From;
        const double c = CapacityIn(piece, t);
        const double ratio = CapacitySlopeIn(piece, t) / c;
        const double curvature = (2.0 * f.Capacity[2] + 6.0 * f.Capacity[3] * u) / c;
        largest = std::max(largest, 0.5 * ratio * ratio + std::fabs(curvature) / 6.0);
    }
    return 2.0 * largest;
}

double TMaterialModel::EnthalpyIn(const Piece& piece, double temperature) const
{
    const TPropertyPiece& f = piece.Form;
    const double u = temperature - f.From;
    return piece.Enthalpy +
           u * (piece.Integral[0] + u * (piece.Integral[1] + u * (piece.Integral[2] + u * piece.Integral[3])));
}

double TMaterialModel::CapacityIn(const Piece& piece, double temperature) const
{
    const TPropertyPiece& f = piece.Form;
    const double u = temperature - f.From;
    return f.Capacity[0] + u * (f.Capacity[1] + u * (f.Capacity[2] + u * f.Capacity[3]));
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
    return f.Capacity[1] + u * (2.0 * f.Capacity[2] + u * 3.0 * f.Capacity[3]);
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
    // piece the error left after a change is about
    // (c'² / 2c² - c'' / 6c) change³, below 1e-10 K after one below 1e-3 K
    // where c' / c stays below 0.3/K (the steel's peak reaches that a kelvin
    // from 735 C).
    double t = guess;
    std::size_t index = hint < pieces_.size() && t >= pieces_[hint].Low && t < pieces_[hint].High ? hint : PieceAt(t);
    for (int iteration = 0; iteration < 8; ++iteration) {
        const Piece& piece = pieces_[index];
        const TPropertyPiece& f = piece.Form;
        const double u = t - f.From;
        const double e =
            piece.Enthalpy +
            u * (piece.Integral[0] + u * (piece.Integral[1] + u * (piece.Integral[2] + u * piece.Integral[3])));
        const double c = f.Capacity[0] + u * (f.Capacity[1] + u * (f.Capacity[2] + u * f.Capacity[3]));
        const double slope = f.Capacity[1] + u * (2.0 * f.Capacity[2] + u * 3.0 * f.Capacity[3]);
        const double inverseCapacity = 1.0 / c;
        double change = (enthalpy - e) * inverseCapacity;
        const double relativeSlope = slope * inverseCapacity;
        change -= 0.5 * relativeSlope * change * change;
        t += change;
        if (!std::isfinite(t))
            break;
        const bool within = t >= piece.Low && t < piece.High;
        // Halley's error after this change, (c'² / 2c² - c'' / 6c) change³,
        // bounded: where it is below ErrorLeft no second evaluation is needed.
        const double left = change * change * std::fabs(change) * piece.HalleyError;
        if (within && (std::fabs(change) <= 1e-3 || left <= NearErrorLeft)) {
            // The capacity there to first order: the next stage's matrix
            // needs no more.
            const double v = t - f.From;
            temperature = t;
            hint = static_cast<std::uint32_t>(index);
            at = {c + slope * change, piece.Kirchhoff + v * (f.Conductivity[0] + v * piece.HalfSlope),
                  f.Conductivity[0] + v * f.Conductivity[1]};
            return true;
        }
        if (!within) {
            index = PieceAt(t);
            // Two pieces' enthalpies part at their joint by a rounding: an
            // enthalpy between them has its temperature there.
            if (std::fabs(change) <= 1e-12 * std::fabs(t)) {
                temperature = t;
                hint = static_cast<std::uint32_t>(index);
                at = AtIn(pieces_[index], t);
                return true;
            }
        }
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
