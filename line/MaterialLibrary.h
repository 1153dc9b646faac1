#pragma once
// The materials a line may name instead of giving its own values
// (material = "carbon steel"): each with its properties against temperature
// and the source they come from.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "line/Line.h"
#include "line/PropertyPieces.h"

struct TLibraryMaterial {
    const char* Name;   // as a line file names it: "carbon steel", "HDPE"
    const char* Source; // the standard, handbook or paper its values come from
    // The material: density, specific heat and conductivity against
    // temperature (a metal's density is held at its one tabulated value),
    // the latent heat with its solidus and liquidus where the material
    // crystallises, Library set to Name, and the constants set to the
    // values at 20 °C for code that reads constants only.
    TMaterial (*Material)();
    // Where the source gives formulas: their closed-form pieces from the
    // lowest temperature of the table on, the last held beyond; the table
    // stays what clients show, the march takes the formulas.
    std::vector<TPropertyPiece> (*Formulas)() = nullptr;
};

std::span<const TLibraryMaterial> MaterialLibrary();

// The library material of that name, the case of letters aside; nothing
// when there is none.
std::optional<TMaterial> LibraryMaterial(std::string_view name);

// The pieces of the formulas of the library material that material is, its
// tables as the library gives them; empty for any other material.
std::vector<TPropertyPiece> FormulaPieces(const TMaterial& material);

// The library's name nearest to name in edit distance (letters compared
// regardless of case, the first of equals), for "did you mean".
std::string NearestMaterialName(std::string_view name);
