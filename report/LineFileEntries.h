#pragma once
// The entries of the line file, shared by the writer of a fresh file and
// the edit of an opened one: what the line holds for a key as the file
// writes it.

#include <optional>
#include <string>

#include "line/Line.h"

namespace LineFile {

struct TEntry {
    std::string Value;   // as it follows "key = ": 0.5, "\"8 mm\"", { correlation = ... }
    std::string Comment; // after a bare number, the unit it is in ("°C"); else empty
    // Whether a fresh file writes it: false for a value a file without the
    // key reads as well (a default, a zone's own label as its name).
    bool Needed = true;
};

// The entry of a key (zone: the zone's index for a key of a [[zone]]), or
// nothing when the file has no place for it or the line takes it from
// elsewhere: an absent optional quantity, the band without latent heat, a
// library material's value that is the library's own. target: the
// answers' target.
std::optional<TEntry> EntryOf(const TLine& line, const std::optional<TQuantity>& target, const TLineKey& key,
                              std::size_t zone);

// "key = value # unit".
std::string EntryLine(const TLineKey& key, const TEntry& entry);

// A table's header and every needed entry, each on a line of its own.
std::string FreshTable(const TLine& line, const std::optional<TQuantity>& target, TLineTable table,
                       std::size_t zone = 0);

} // namespace LineFile
