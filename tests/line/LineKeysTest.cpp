/*
 * Tests the table of dotted keys that names each quantity of a line. FindQuantity and FindLineKey
 * must resolve every key to its own member. Only the mutable lookup may create an absent optional
 * quantity. A zone is found by its name before its number, and the key lists must keep their
 * uniqueness and their order. A helper builds a line in which every quantity is present and
 * distinct, and whose zone and layer names hold dots, so that a key that reaches the wrong member
 * or splits a name wrongly is caught.
 */
#include "line/LineKeys.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "line/Line.h"
#include "tests/support/FibreLine.h"

namespace {

// A line whose every quantity is present and different from every other,
// so that a key reaching the wrong member reads the wrong number.
TLine EveryQuantityLine()
{
    // Both zones and layers are resized before any pointer into them is taken, since the braced
    // lists below hold raw addresses that a later resize could leave dangling.
    TLine line = FibreLine();
    line.Zones.resize(2);
    double next = 1.0;
    // Each call assigns the next count and then steps it, so the quantities read 1 m, 2 m, 3 m and
    // so on. Every value is in metres whatever its kind, because only distinctness matters here.
    auto distinct = [&](TQuantity& quantity) { quantity = QuantityIn(next++, Units::Metre); };
    // A braced list evaluates its elements left to right. The emplace() calls therefore make each
    // optional present before its address is stored, and BoreSurface.emplace() runs before
    // BoreSurface-> is dereferenced later in the same list.
    for (TQuantity* quantity :
         {&line.Wire.Diameter, &line.Wire.InitialTemperature, &line.Wire.Speed, &line.Material.Density,
          &line.Material.SpecificHeat, &line.Material.Conductivity, &line.Material.LatentHeat.emplace(),
          &line.Material.SolidusTemperature, &line.Material.LiquidusTemperature, &line.Solver.Increment,
          &line.Solver.ReportInterval.emplace(), &line.Wire.Bore.emplace(), &line.Wire.WallThickness.emplace(),
          &line.Wire.Sdr.emplace(), &line.BoreSurface.emplace().HeatTransferCoefficient,
          &line.BoreSurface->AmbientTemperature})
        distinct(*quantity);
    line.Layers.resize(2);
    for (TLayer& layer : line.Layers)
        for (TQuantity* quantity :
             {&layer.OuterDiameter.emplace(), &layer.Thickness.emplace(), &layer.InitialTemperature.emplace(),
              &layer.ContactConductance.emplace(), &layer.Material.Density, &layer.Material.Conductivity})
            distinct(*quantity);
    // The dotted names check that a lookup takes a name containing dots whole rather than
    // splitting it at the first dot.
    line.Layers[0].Name = "core.wire";
    line.Layers[1].Name = "jacket";
    for (TZone& zone : line.Zones)
        for (TQuantity* quantity :
             {&zone.Length, &zone.HeatTransferCoefficient, &zone.AmbientTemperature, &zone.Emissivity,
              &zone.SurroundingsTemperature.emplace(), &zone.AirSpeed.emplace()})
            distinct(*quantity);
    line.Zones[0].Name = "air.gap";
    line.Zones[1].Name = "trough";
    return line;
}

// Each dotted key against the member it must mean, named here by hand.
TEST(LineKeys, EachQuantityKeyReachesItsOwnMember)
{
    TLine line = EveryQuantityLine();
    // Zones and layers are reached here by name or by a one-based number: "zone.2" is Zones[1] and
    // "layer.1" is Layers[0].
    const std::vector<std::pair<std::string, const TQuantity*>> members = {
        {"wire.diameter", &line.Wire.Diameter},
        {"wire.initial_temperature", &line.Wire.InitialTemperature},
        {"wire.speed", &line.Wire.Speed},
        {"material.density", &line.Material.Density},
        {"material.specific_heat", &line.Material.SpecificHeat},
        {"material.conductivity", &line.Material.Conductivity},
        {"material.latent_heat", &*line.Material.LatentHeat},
        {"material.solidus_temperature", &line.Material.SolidusTemperature},
        {"material.liquidus_temperature", &line.Material.LiquidusTemperature},
        {"zone.air.gap.length", &line.Zones[0].Length},
        {"zone.2.heat_transfer_coefficient", &line.Zones[1].HeatTransferCoefficient},
        {"zone.trough.ambient_temperature", &line.Zones[1].AmbientTemperature},
        {"zone.1.emissivity", &line.Zones[0].Emissivity},
        {"zone.trough.surroundings_temperature", &*line.Zones[1].SurroundingsTemperature},
        {"zone.air.gap.air_speed", &*line.Zones[0].AirSpeed},
        {"zone.trough.coefficient_factor", &line.Zones[1].CoefficientFactor},
        {"solver.increment", &line.Solver.Increment},
        {"solver.report_interval", &*line.Solver.ReportInterval},
        {"wire.bore", &*line.Wire.Bore},
        {"wire.wall_thickness", &*line.Wire.WallThickness},
        {"wire.sdr", &*line.Wire.Sdr},
        {"bore.heat_transfer_coefficient", &line.BoreSurface->HeatTransferCoefficient},
        {"bore.ambient_temperature", &line.BoreSurface->AmbientTemperature},
        {"layer.core.wire.outer_diameter", &*line.Layers[0].OuterDiameter},
        {"layer.2.thickness", &*line.Layers[1].Thickness},
        {"layer.jacket.initial_temperature", &*line.Layers[1].InitialTemperature},
        {"layer.1.contact_conductance", &*line.Layers[0].ContactConductance},
    };
    // A layer's [material] keys reach its own material, not the line's.
    EXPECT_EQ(FindQuantity(std::as_const(line), "layer.jacket.density"), &line.Layers[1].Material.Density);
    EXPECT_EQ(FindQuantity(std::as_const(line), "layer.1.conductivity"), &line.Layers[0].Material.Conductivity);
    // Every key with a Read accessor counts as a quantity key, so a new quantity key added to
    // LineKeys without a matching entry in members makes this count differ.
    std::size_t quantityKeys = 0;
    for (const TLineKey& key : LineKeys())
        quantityKeys += key.Quantity.Read ? 1 : 0;
    EXPECT_EQ(quantityKeys, members.size()) << "a quantity key without its case here";
    for (const auto& [dotted, member] : members) {
        // The const and mutable overloads must give the same address here, since every member is
        // already present and the mutable one has nothing to create.
        EXPECT_EQ(FindQuantity(std::as_const(line), dotted), member) << dotted;
        EXPECT_EQ(FindQuantity(line, dotted), member) << dotted;
    }
    // These keys cover a name, non-quantity solver keys, an unknown key, a zone number past the
    // two zones, a zone key with no zone, and a bare table name.
    for (const char* notQuantity : {"zone.1.name", "material.material", "solver.tolerance", "solver.scheme",
                                    "solver.layers", "wire.colour", "zone.3.length", "zone.length", "wire"})
        EXPECT_EQ(FindQuantity(line, notQuantity), nullptr) << notQuantity;
}

// The const lookup leaves an absent optional quantity absent, yet names its
// kind; the other makes it present at SI 0.
TEST(LineKeys, OnlyTheMutableLookupCreates)
{
    TLine line = FibreLine();
    ASSERT_FALSE(line.Material.LatentHeat);
    ASSERT_FALSE(line.Zones[0].AirSpeed);
    // The kind starts as Length so that the expected changes prove the const lookup writes the
    // kind even when it returns nullptr.
    TQuantityKind kind = TQuantityKind::Length;
    EXPECT_EQ(FindQuantity(std::as_const(line), "material.latent_heat", &kind), nullptr);
    EXPECT_EQ(kind, TQuantityKind::LatentHeat);
    EXPECT_EQ(FindQuantity(std::as_const(line), "zone.1.air_speed", &kind), nullptr);
    EXPECT_EQ(kind, TQuantityKind::Speed);
    EXPECT_FALSE(line.Material.LatentHeat);
    EXPECT_FALSE(line.Zones[0].AirSpeed);

    // The mutable lookup emplaces the missing air speed at SI 0 in metres per second, and the
    // checks below confirm this.
    TQuantity* created = FindQuantity(line, "zone.1.air_speed");
    ASSERT_TRUE(line.Zones[0].AirSpeed);
    EXPECT_EQ(created, &*line.Zones[0].AirSpeed);
    EXPECT_EQ(created->Si, 0.0);
    EXPECT_EQ(created->Unit, &Units::MetrePerSecond);
    // The zone key of form CrossFlow is air_speed. Clearing it with index 0 removes the optional
    // from the first zone again.
    const TLineKey& airSpeed = LineKeyOfForm(TLineTable::Zone, TKeyForm::CrossFlow);
    airSpeed.Quantity.Clear(line, 0);
    EXPECT_FALSE(line.Zones[0].AirSpeed);
}

// A zone by its name first, then by its number; a name may hold dots.
TEST(LineKeys, FindZonesByNameThenNumber)
{
    TLine line = EveryQuantityLine();
    // With the second zone named "1", "zone.1" could mean either zone; the name wins, so it
    // resolves to index 1.
    line.Zones[1].Name = "1";
    const auto byName = FindLineKey(line, "zone.1.length");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->Zone, 1u); // the zone named "1", not the first
    const auto dotted = FindLineKey(line, "zone.air.gap.length");
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->Zone, 0u);
    EXPECT_EQ(std::string(dotted->Key->Name), "length");
    // DottedKey turns the zero-based index 1 back into the one-based "zone.2".
    EXPECT_EQ(DottedKey(*dotted->Key, 1), "zone.2.length");
    const auto byNumber = FindLineKey(line, "zone.2.length");
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(byNumber->Zone, 1u);
    EXPECT_FALSE(FindLineKey(line, "zone.3.length"));
    // Zone numbers start at 1, so 0 names no zone.
    EXPECT_FALSE(FindLineKey(line, "zone.0.length"));
    EXPECT_FALSE(FindLineKey(line, "zone.trough.colour"));
}

// Keys differ within a table, each has a caption and help to show, and the
// rows the window picks by their table, form and flags are the keys it
// always showed, in order.
TEST(LineKeys, AreUniqueAndTheWindowsSelectionsKeepTheirOrder)
{
    // Uniqueness is keyed by table and name together, because the same name appears in several
    // tables, such as heat_transfer_coefficient under zone and bore.
    std::set<std::pair<TLineTable, std::string>> seen;
    for (const TLineKey& key : LineKeys()) {
        EXPECT_TRUE(seen.insert({key.Table, key.Name}).second) << key.Name;
        EXPECT_STRNE(key.Caption, "") << key.Name;
        EXPECT_STRNE(key.Help, "") << key.Name;
    }
    auto names = [](std::span<const TLineKey> keys) {
        std::vector<std::string> list;
        for (const TLineKey& key : keys)
            list.emplace_back(key.Name);
        return list;
    };
    // picked walks LineKeys in its own order, so each comparison below checks order as well as
    // membership.
    auto picked = [](auto which) {
        std::vector<std::string> list;
        for (const TLineKey& key : LineKeys())
            if (which(key))
                list.emplace_back(key.Name);
        return list;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(LineKeysOf(TLineTable::Wire)),
              (Names{"diameter", "initial_temperature", "speed", "bore", "wall_thickness", "sdr"}));
    EXPECT_EQ(picked([](const TLineKey& key) { return key.Form == TKeyForm::Property; }),
              (Names{"density", "specific_heat", "conductivity"}));
    EXPECT_EQ(
        picked([](const TLineKey& key) { return key.Form == TKeyForm::LatentHeat || key.Form == TKeyForm::BandEnd; }),
        (Names{"latent_heat", "solidus_temperature", "liquidus_temperature"}));
    // The Required flag splits the zone keys: the three required quantities here, and the optional
    // quantities checked next.
    EXPECT_EQ(picked([](const TLineKey& key) { return key.Table == TLineTable::Zone && key.Required; }),
              (Names{"length", "heat_transfer_coefficient", "ambient_temperature"}));
    EXPECT_EQ(
        picked([](const TLineKey& key) { return key.Table == TLineTable::Zone && !key.Required && key.Quantity.Read; }),
        (Names{"emissivity", "surroundings_temperature", "air_speed", "coefficient_factor"}));
    // Of the quantity keys, only increment is flagged ClassicOnly.
    EXPECT_EQ(picked([](const TLineKey& key) { return key.ClassicOnly && key.Quantity.Read; }), (Names{"increment"}));
    EXPECT_EQ(names(BandEnds()), (Names{"solidus_temperature", "liquidus_temperature"}));
}

} // namespace
