// The keys of a hollow or layered section: found by their dotted keys, a
// layer's material through the [material] rows, and the section's checks.

#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "line/Line.h"
#include "line/MaterialLibrary.h"
#include "line/Section.h"

namespace {

// Builds a layer from a library material found by name, with the outer diameter given in SI
// metres.
TLayer LayerOf(const char* name, const char* material, double outerDiameter)
{
    TLayer layer;
    layer.Name = name;
    layer.Material = *LibraryMaterial(material);
    layer.OuterDiameter = QuantityFromSi(outerDiameter, TQuantityKind::Length);
    return layer;
}

// A cable of two layers, 2 and 4 mm, in one trough.
TLine Cable()
{
    TLine line;
    line.Wire.Diameter = QuantityFromSi(0.004, TQuantityKind::Length);
    line.Wire.InitialTemperature = QuantityFromSi(450.0, TQuantityKind::Temperature);
    line.Wire.Speed = QuantityFromSi(1.0, TQuantityKind::Speed);
    // Order sets the layer numbers: conductor is layer 1 and insulation is layer 2, whose 4 mm
    // matches the wire's diameter.
    line.Layers = {LayerOf("conductor", "copper", 0.002), LayerOf("insulation", "XLPE", 0.004)};
    line.Zones.push_back(ConvectiveZone("trough", QuantityFromSi(2.0, TQuantityKind::Length),
                                        QuantityFromSi(800.0, TQuantityKind::HeatTransferCoefficient),
                                        QuantityFromSi(293.15, TQuantityKind::Temperature)));
    return line;
}

TEST(SectionKeys, ALayersKeysAreFoundByNameAndNumber)
{
    TLine line = Cable();
    // std::as_const picks the lookup that only finds keys; the non-const calls below create a
    // quantity that is absent.
    const TQuantity* byName = FindQuantity(std::as_const(line), "layer.insulation.outer_diameter");
    ASSERT_TRUE(byName);
    // The name and the 1-based number reach the same quantity, so "layer.2" is Layers[1].
    EXPECT_EQ(byName, FindQuantity(std::as_const(line), "layer.2.outer_diameter"));
    EXPECT_EQ(byName, &*line.Layers[1].OuterDiameter);
    // A layer's material is the [material] rows applied to it.
    EXPECT_EQ(FindQuantity(std::as_const(line), "layer.conductor.density"), &line.Layers[0].Material.Density);
    // The zone MaterialOfLayer(1) ties the key to Layers[1]'s material, and DottedKey writes it
    // back in numbered form.
    const auto found = FindLineKey(line, "layer.insulation.conductivity");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Zone, MaterialOfLayer(1));
    EXPECT_EQ(DottedKey(*found->Key, found->Zone), "layer.2.conductivity");
    // Conductivity is read through the key's PropertyTable, which yields the layer's
    // ConductivityTable rather than a scalar.
    EXPECT_EQ(found->Key->PropertyTable.Read(line, found->Zone), &line.Layers[1].Material.ConductivityTable);
    // With no layer prefix, "material." names the line's own Material.
    EXPECT_EQ(FindQuantity(std::as_const(line), "material.density"), &line.Material.Density);
    // Absent until written, then present.
    EXPECT_FALSE(FindQuantity(std::as_const(line), "layer.insulation.thickness"));
    // Only two layers exist, so number 3 finds nothing.
    EXPECT_FALSE(FindQuantity(std::as_const(line), "layer.3.thickness"));
    EXPECT_FALSE(FindQuantity(std::as_const(line), "bore.heat_transfer_coefficient"));
    // The non-const lookup fills BoreSurface and returns its coefficient, which the write sets to
    // 5.
    FindQuantity(line, "bore.heat_transfer_coefficient")->Si = 5.0;
    ASSERT_TRUE(line.BoreSurface);
    EXPECT_EQ(line.BoreSurface->HeatTransferCoefficient.Si, 5.0);
    // In the same way, the write fills the optional Wire.Sdr.
    FindQuantity(line, "wire.sdr")->Si = 11.0;
    EXPECT_EQ(line.Wire.Sdr->Si, 11.0);
}

TEST(SectionKeys, ALayeredLineIsCheckedLayerByLayer)
{
    // CheckLine returns nothing when it finds no problem.
    EXPECT_FALSE(CheckLine(Cable()));
    TLine line = Cable();
    // With no library name and no table left, the check reaches the scalar -1 and reports it under
    // the layer's numbered key.
    line.Layers[1].Material.Library.clear();
    line.Layers[1].Material.ConductivityTable = {};
    line.Layers[1].Material.Conductivity = QuantityFromSi(-1.0, TQuantityKind::Conductivity);
    const auto problem = CheckLine(line);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Key, "layer.2.conductivity");
    EXPECT_EQ(problem->Message, "must be positive");
}

TEST(SectionKeys, OnlyAPlainSectionHasTheSeries)
{
    TLine line = Cable();
    EXPECT_TRUE(BeyondConstantConvection(line));
    line.Layers.clear();
    // With the layers gone and one material set, SectionOf still gives the TSection alternative,
    // now plain.
    line.Material = *LibraryMaterial("copper");
    const auto solid = SectionOf(line);
    ASSERT_TRUE(std::holds_alternative<TSection>(solid));
    EXPECT_TRUE(std::get<TSection>(solid).Plain());
}

} // namespace
