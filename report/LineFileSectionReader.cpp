// The line file's section: [material], or the [[layer]] tables in its
// place, and the bore's [bore].

#include <algorithm>
#include <iterator>

#include "report/LineFileReader.h"

namespace LineFile {

// Reads [material], which is required, unless the section is layered; in that case a [material]
// table is reported against its own node. The [[layer]] array is then read in both cases, followed
// by an optional [bore].
void TLineReader::ReadSection(const toml::table& root, bool layered, TLine& line)
{
    const TSection& material = SectionOf(TLineTable::Material);
    const TSection& layers = SectionOf(TLineTable::Layer);
    if (!layered) {
        if (const toml::table* table = RequiredTable(root, material))
            ReadMaterial(*table, NameOf(material), material.Keys, line, {});
    } else if (const toml::node* node = root.get(material.Name)) {
        Report(std::string(material.Name), *node,
               std::string(material.Header) + " is given beside " + std::string(layers.Header) +
                   ": a layered section gives each layer's material in its own " + std::string(layers.Header));
    }
    // Each [[layer]] table reaches ReadLayer with its zero-based index.
    ReadArray(root, layers, "layer",
              [&](const toml::table& table, std::size_t index) { ReadLayer(table, index, line); });
    const TSection& bore = SectionOf(TLineTable::Bore);
    // A file without [bore] leaves BoreSurface as it was.
    if (const toml::node* node = root.get(bore.Name))
        ReadBore(*node, line);
}

void TLineReader::ReadBore(const toml::node& node, TLine& line)
{
    const TSection& section = SectionOf(TLineTable::Bore);
    const toml::table* table = node.as_table();
    // A [bore] given as a value other than a table is reported and skipped, and BoreSurface stays
    // unset.
    if (!table) {
        Report(std::string(section.Name), node,
               Quote(section.Name) + " must be the table " + std::string(section.Header) + ", found " + TypeName(node));
        return;
    }
    // Set before its keys are read, so ReadQuantities has a bore surface to fill.
    line.BoreSurface.emplace();
    ReadQuantities(*table, section, line, RequiredOf(TLineTable::Bore));
}

void TLineReader::ReadLayer(const toml::table& table, std::size_t index, TLine& line)
{
    const TSection& section = SectionOf(TLineTable::Layer);
    // The label and the dotted path are one-based: index 0 gives "layer 1" and "layer.1".
    const TTableName name{section.Header, "layer " + std::to_string(index + 1),
                          std::string(section.Name) + "." + std::to_string(index + 1)};
    // The layer is read alone, its material as a line's own.
    TLine alone;
    alone.Layers.emplace_back();
    TLayer& layer = alone.Layers.front();
    layer.Name = name.Label;
    // The callback takes the layer's own rows before the material's: a name is read into
    // layer.Name, and any other row into the scratch line's quantity; false hands the key back to
    // ReadMaterial.
    ReadMaterial(table, name, section.Keys, alone, [&](std::string_view key, const toml::node& node) {
        for (const TLineKey& row : LineKeysOf(TLineTable::Layer)) {
            if (key != row.Name)
                continue;
            if (row.Form == TKeyForm::Name)
                ReadName(node, name, row.Name, layer.Name);
            else
                ReadValue(node, name, row, *QuantityOf(row, alone));
            return true;
        }
        return false;
    });
    // layer refers into alone.Layers, so it is moved out, with its material, while alone still
    // exists.
    layer.Material = std::move(alone.Material);
    line.Layers.push_back(std::move(layer));
}

} // namespace LineFile
