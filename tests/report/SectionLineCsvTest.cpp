// A section's CSV: every node at its radius with the layer it lies in, then
// each named temperature and its error estimate, each value the march's bit
// for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "line/LineMarch.h"
#include "line/NamedTemperatures.h"
#include "report/LineCsv.h"

namespace {

// Each quantity is built from an SI value, so the lengths below are in metres and the temperatures
// in kelvin.
TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }

TMaterial Material(double conductivity, double density, double specificHeat)
{
    TMaterial m;
    m.Density = Si(density, TQuantityKind::Density);
    m.SpecificHeat = Si(specificHeat, TQuantityKind::SpecificHeat);
    m.Conductivity = Si(conductivity, TQuantityKind::Conductivity);
    return m;
}

TLayer Layer(const char* name, const TMaterial& material, double outerDiameter)
{
    TLayer layer;
    layer.Name = name;
    layer.Material = material;
    layer.OuterDiameter = Si(outerDiameter, TQuantityKind::Length);
    return layer;
}

TLine Cable()
{
    TLine line;
    // The layers' outer diameters of 2, 4 and 5.2 mm put the interfaces at radii 1 mm and 2 mm and
    // the surface at 2.6 mm, and the wire's diameter matches the last layer's.
    line.Wire.Diameter = Si(0.0052, TQuantityKind::Length);
    line.Wire.InitialTemperature = Si(200.0 + KelvinAtZeroCelsius, TQuantityKind::Temperature);
    line.Wire.Speed = Si(1.0, TQuantityKind::Speed);
    line.Layers = {Layer("conductor", Material(400.0, 8900.0, 385.0), 0.002),
                   Layer("insulation", Material(0.4, 950.0, 2000.0), 0.004),
                   Layer("jacket", Material(0.17, 1400.0, 1000.0), 0.0052)};
    // The conductance on the insulation makes the 1 mm interface an imperfect contact with two
    // nodes. The 2 mm interface has none and keeps one shared node.
    line.Layers[1].ContactConductance = Si(2000.0, TQuantityKind::HeatTransferCoefficient);
    line.Zones = {ConvectiveZone("water", Si(5.0, TQuantityKind::Length),
                                 Si(500.0, TQuantityKind::HeatTransferCoefficient),
                                 Si(20.0 + KelvinAtZeroCelsius, TQuantityKind::Temperature))};
    line.Solver.Tolerance = 0.02;
    return line;
}

// A quote toggles quoting and is dropped, so a comma inside quotes stays within its field.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields{""};
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// memcmp compares the bit patterns, so 0.0 and -0.0 differ and any rounding in the CSV text fails.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SectionLineCsv, NodesWithTheirLayersThenEveryNamedTemperature)
{
    const TLine line = Cable();
    const TLineResult result = MarchLine(line);
    const std::vector<std::string> csv = LineCsv(line, result);
    ASSERT_EQ(csv.size(), result.Rows.size() + 1);
    const std::vector<std::string> header = Fields(csv[0]);
    const std::size_t nodes = result.NodeRadii.size();
    const std::vector<TNamedTemperature> named = NamedTemperatures(line);
    // Two leading columns come before the nodes, so node j is at header[2 + j] and is named j + 1.
    // Each named temperature then adds one column for its value and one for its error.
    ASSERT_EQ(header.size(), 2 + nodes + 2 * named.size());
    // The contact's two nodes at 1 mm, each in its own layer; the perfect
    // contact's one node at 2 mm in both.
    const TInterfaceNodes contact = result.Interfaces[0], perfect = result.Interfaces[1];
    // Both contact nodes sit at r=1 mm, each named with its own layer.
    EXPECT_EQ(header[2 + contact.Inner], "node " + std::to_string(contact.Inner + 1) + " r=1 mm conductor (°C)");
    EXPECT_EQ(header[2 + contact.Outer], "node " + std::to_string(contact.Outer + 1) + " r=1 mm insulation (°C)");
    // The shared node at 2 mm names both layers, joined by a slash.
    EXPECT_EQ(header[2 + perfect.Inner],
              "node " + std::to_string(perfect.Inner + 1) + " r=2 mm insulation/jacket (°C)");
    EXPECT_EQ(header[2], "node 1 r=0 mm conductor (°C)");
    EXPECT_EQ(header[1 + nodes], "node " + std::to_string(nodes) + " r=2.6 mm jacket (°C)");
    for (std::size_t k = 0; k < named.size(); ++k) {
        EXPECT_EQ(header[2 + nodes + k], named[k].Name + " (°C)");
        EXPECT_EQ(header[2 + nodes + named.size() + k], named[k].Name + " error estimate (K)");
    }
    for (std::size_t r = 0; r < result.Rows.size(); ++r) {
        const std::vector<std::string> cells = Fields(csv[r + 1]);
        ASSERT_EQ(cells.size(), header.size()) << r;
        for (std::size_t j = 0; j < nodes; ++j)
            EXPECT_TRUE(SameBits(std::stod(cells[2 + j]), result.Rows[r].Nodes[j])) << r << " node " << j;
        for (std::size_t k = 0; k < named.size(); ++k) {
            EXPECT_TRUE(SameBits(std::stod(cells[2 + nodes + k]), NamedValue(result, result.Rows[r], named[k])))
                << r << " " << named[k].Name;
            EXPECT_TRUE(SameBits(std::stod(cells[2 + nodes + named.size() + k]), NamedError(result.Rows[r], named[k])))
                << r << " " << named[k].Name << " error";
        }
    }
}

} // namespace
