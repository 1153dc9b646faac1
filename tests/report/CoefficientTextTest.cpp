// A zone's coefficient as one line of text and back: every model's text,
// under every system of units, reads back as that model with what it holds;
// the line file's names of the correlations read too; what cannot be a
// coefficient says why.

#include "report/CoefficientText.h"

#include <string>

#include <gtest/gtest.h>

#include "line/Correlations.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"

namespace {

TZone ZoneWith(TCoefficientModel model)
{
    TZone zone = ConvectiveZone("trough", QuantityIn(1.0, Units::Metre),
                                QuantityIn(25.0, NumberUnit(TQuantityKind::HeatTransferCoefficient)),
                                QuantityIn(20.0, Units::Celsius));
    const TPropertyTable table{{300.0, 400.0}, {10.0, 50.0}};
    const std::optional<TQuantity> speed = QuantityIn(300.0, Units::MetrePerMinute);
    return WithCoefficient(zone, model, zone.HeatTransferCoefficient, table, speed);
}

bool SameSpeed(const std::optional<TQuantity>& a, const std::optional<TQuantity>& b)
{
    return a && b ? a->Si == b->Si && a->Unit == b->Unit : !a && !b;
}

} // namespace

TEST(CoefficientText, EveryModelsTextReadsBackAsThatModel)
{
    const TCoefficientModel models[] = {TCoefficientModel::SurfaceTable, TCoefficientModel::NaturalConvection,
                                        TCoefficientModel::CrossFlow, TCoefficientModel::AxialFlow};
    for (TCoefficientModel model : models)
        for (TUnitSystem system : {TUnitSystem::AsWritten, TUnitSystem::Si, TUnitSystem::Calories}) {
            const TZone zone = ZoneWith(model);
            const std::string text = CoefficientText(zone, system, 6);
            SCOPED_TRACE(text);
            EXPECT_EQ(text.rfind(CoefficientModelName(model), 0), 0u);
            // Read over a constant zone: the text alone gives the model and what it holds,
            // a table's points aside, which no text holds.
            const TZone over = model == TCoefficientModel::SurfaceTable ? zone : ZoneWith(TCoefficientModel::Constant);
            const TCoefficientModelReading reading = ReadCoefficientModel(text, over);
            ASSERT_TRUE(reading.NamesModel);
            ASSERT_TRUE(reading.Zone) << reading.Error;
            EXPECT_EQ(reading.Zone->CoefficientModel, model);
            EXPECT_EQ(reading.Zone->CoefficientTable, zone.CoefficientTable);
            if (model == TCoefficientModel::CrossFlow) {
                ASSERT_TRUE(reading.Zone->AirSpeed);
                EXPECT_NEAR(reading.Zone->AirSpeed->Si, 5.0, 5e-6); // 300 m/min, to six digits when converted
            } else {
                EXPECT_FALSE(reading.Zone->AirSpeed);
            }
        }
}

TEST(CoefficientText, TheLineFilesNamesAndOtherSpellingsRead)
{
    const struct {
        const char* text;
        TCoefficientModel model;
        double airSpeed; // m/s, 0: none
    } cases[] = {{"natural convection", TCoefficientModel::NaturalConvection, 0.0},
                 {"  Natural Convection (churchill-chu) ", TCoefficientModel::NaturalConvection, 0.0},
                 {"axial flow", TCoefficientModel::AxialFlow, 0.0},
                 {"cross flow 5 m/s", TCoefficientModel::CrossFlow, 5.0},
                 {"cross flow, 5", TCoefficientModel::CrossFlow, 5.0},
                 {"cross flow at 120 m/min", TCoefficientModel::CrossFlow, 2.0},
                 {"cross flow (Churchill-Bernstein) at 5 m/s", TCoefficientModel::CrossFlow, 5.0}};
    const TZone constant = ZoneWith(TCoefficientModel::Constant);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TCoefficientModelReading reading = ReadCoefficientModel(c.text, constant);
        ASSERT_TRUE(reading.Zone) << reading.Error;
        EXPECT_EQ(reading.Zone->CoefficientModel, c.model);
        EXPECT_EQ(reading.Zone->AirSpeed ? reading.Zone->AirSpeed->Si : 0.0, c.airSpeed);
        // As the line file reads a correlation: the constant at 0, no table.
        EXPECT_EQ(reading.Zone->HeatTransferCoefficient.Si, 0.0);
        EXPECT_TRUE(reading.Zone->CoefficientTable.Empty());
    }
}

TEST(CoefficientText, WhatCannotBeACoefficientSaysWhy)
{
    const struct {
        const char* text;
        TCoefficientModel zoneModel;
        const char* why; // a part of the reason
    } cases[] = {{"cross flow", TCoefficientModel::Constant, "speed of the air"},
                 {"cross flow 0 m/s", TCoefficientModel::Constant, "air speed"},
                 {"cross flow 5 kg", TCoefficientModel::Constant, "air speed"},
                 {"table", TCoefficientModel::Constant, "no table"},
                 {"table against the surface temperature", TCoefficientModel::NaturalConvection, "no table"},
                 {"table 20 10", TCoefficientModel::SurfaceTable, "editor"},
                 {"natural convection 3", TCoefficientModel::Constant, "nothing follows"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TCoefficientModelReading reading = ReadCoefficientModel(c.text, ZoneWith(c.zoneModel));
        EXPECT_TRUE(reading.NamesModel);
        EXPECT_FALSE(reading.Zone);
        EXPECT_NE(reading.Error.find(c.why), std::string::npos) << reading.Error;
    }
    // No model named: the text is left to be read as a quantity.
    for (const char* text : {"25", "25 W/(m2 K)", "tables", "", "natural"})
        EXPECT_FALSE(ReadCoefficientModel(text, ZoneWith(TCoefficientModel::Constant)).NamesModel) << text;
}

// The cross flow named alone keeps the zone's air speed; a table named alone, its points.
TEST(CoefficientText, ANameAloneKeepsWhatTheZoneHolds)
{
    const TZone cross = ZoneWith(TCoefficientModel::CrossFlow);
    const TCoefficientModelReading speed = ReadCoefficientModel("cross flow", cross);
    ASSERT_TRUE(speed.Zone);
    EXPECT_TRUE(SameSpeed(speed.Zone->AirSpeed, cross.AirSpeed));
    const TZone table = ZoneWith(TCoefficientModel::SurfaceTable);
    const TCoefficientModelReading points = ReadCoefficientModel("table", table);
    ASSERT_TRUE(points.Zone);
    EXPECT_EQ(points.Zone->CoefficientTable, table.CoefficientTable);
}

// What WithCoefficient gives is what the line file writes and reads back.
TEST(CoefficientText, AZoneWithEveryModelIsWrittenAndReadBack)
{
    const TLineFileReading example = ReadLineFile(FibreLinePath().string());
    ASSERT_TRUE(example.Line);
    for (TCoefficientModel model :
         {TCoefficientModel::Constant, TCoefficientModel::SurfaceTable, TCoefficientModel::NaturalConvection,
          TCoefficientModel::CrossFlow, TCoefficientModel::AxialFlow}) {
        TLine line = *example.Line;
        line.Zones[1] = ZoneWith(model);
        const std::string text = WriteLineText(line);
        const TLineFileReading read = ReadLineText(text);
        ASSERT_TRUE(read.Line) << read.Problem.Message;
        EXPECT_EQ(WriteLineText(*read.Line), text);
        const TZone& back = read.Line->Zones[1];
        EXPECT_EQ(back.CoefficientModel, model);
        EXPECT_EQ(back.CoefficientTable, line.Zones[1].CoefficientTable);
        EXPECT_TRUE(SameSpeed(back.AirSpeed, line.Zones[1].AirSpeed));
        EXPECT_EQ(back.HeatTransferCoefficient.Si, line.Zones[1].HeatTransferCoefficient.Si);
    }
}
