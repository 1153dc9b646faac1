// The line window's section panel offscreen with its real widgets: a pipe
// made from a solid line, a layer's cells edited, undone and redone, a
// refused cell marked in place, the section saved and reopened equal, the
// sweep offering the keys the section uses, and the charts drawing the
// layers where the section puts them. No modal box is expected: the
// watchdog fails a test that opens one.

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#include "GuiTestSupport.h"
#include "line/Section.h"
#include "ui/line/LineDocument.h"
#include "platform/DecimalSymbol.h"
#include "plot/LineChart.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/SameLine.h"
#include "ui/common/ChartView.h"
#include "ui/line/LineSectionPanel.h"
#include "ui/line/LineWindow.h"

namespace {

constexpr int AnswerTimeoutMs = 20000;

int Column(const char* name) { return LayerColumnOf(name); }

// The kind's entry of the list as a user picks it.
void ChooseKind(const TLineWindow& window, const QString& kind)
{
    QComboBox* combo = window.Part(LinePart::SectionKind);
    combo->setCurrentIndex(combo->findText(kind));
}

// A cell typed into through its own editor, as the user types, then left with Return.
void TypeInCell(const TLineWindow& window, int row, int column, const QString& text)
{
    QTableWidget* table = window.Part(LinePart::LayerTable);
    table->setCurrentCell(row, column);
    table->editItem(table->item(row, column));
    // The editor open now: one closed before may wait for its deletion.
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : table->viewport()->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits what the editor holds once the key is handled.
    QCoreApplication::processEvents();
}

// Two lines the same: every quantity as written (SameLine), and the section
// the same as the file's writer gives it, layer by layer.
QString LinesDiffer(const TLine& a, const TLine& b)
{
    const std::string difference = LineDifference(a, b);
    if (!difference.empty())
        return QString::fromStdString(difference);
    return WriteLineText(a, std::nullopt) == WriteLineText(b, std::nullopt) ? QString()
                                                                            : QStringLiteral("the section differs");
}

TSection SectionOfLine(const TLine& line)
{
    const auto section = SectionOf(line);
    return std::holds_alternative<TSection>(section) ? std::get<TSection>(section) : TSection{};
}

} // namespace

class LineSectionPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol('.'); }
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void init();
    void cleanup();

    void everyKindIsMadeFromEveryExampleAsAWholeLine_data();
    void everyKindIsMadeFromEveryExampleAsAWholeLine();
    void aPipeIsMadeFromASolidLineAndUndone();
    void theBoreIsGivenEachWayAsTheSameBore();
    void aLayersThicknessIsOneStepUndoneAndRedone();
    void aCellThatDoesNotReadIsRefusedInPlace_data();
    void aCellThatDoesNotReadIsRefusedInPlace();
    void aLayerBeyondReachIsTheLinesProblemInItsCell();
    void layersAddedRemovedAndMovedAreStepsEach();
    void anEditedSectionIsSavedAndReopenedEqual_data();
    void anEditedSectionIsSavedAndReopenedEqual();
    void theSweepOffersTheKeysTheSectionUses_data();
    void theSweepOffersTheKeysTheSectionUses();
    void theProfilePlacesTheNodesAtTheSectionsRadii();
    void theChartAlongTheLineShowsTheBoreAndTheInterfaces();

private:
    QString Copy(const char* name);
    void WaitForAnswers() { QTRY_VERIFY_WITH_TIMEOUT(!window->AnswersPending(), AnswerTimeoutMs); }

    std::unique_ptr<TScratchFolder> scratch;
    std::unique_ptr<QTemporaryDir> settings;
    std::unique_ptr<RecordingSink> sink;
    std::unique_ptr<TModalWatchdog> watchdog;
    std::unique_ptr<TLineWindow> window;
    QStringList questions; // what ConfirmSave was asked
};

void LineSectionPanelTest::init()
{
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    sink = std::make_unique<RecordingSink>();
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    questions.clear();
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window->ConfirmSave = [this](const QString& question) {
        questions.append(question);
        return true;
    };
    window->ChooseSaveFile = [](const QString&, const QString&, const QString&) { return QString(); };
    window->ChooseOpenFile = [](const QString&, const QString&) { return QString(); };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void LineSectionPanelTest::cleanup()
{
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    window.reset();
    watchdog.reset();
    sink.reset();
    scratch.reset();
    settings.reset();
}

QString LineSectionPanelTest::Copy(const char* name)
{
    const QString path = scratch->FilePath(QString::fromLatin1(name) + QStringLiteral(".toml"));
    QFile::copy(QString::fromStdString(ExampleLinePath(name).string()), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void LineSectionPanelTest::everyKindIsMadeFromEveryExampleAsAWholeLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    const char* const files[] = {"steel-rod", "pipe-110-sdr11.line", "cable.line", "coated-fibre.line"};
    const char* const kinds[] = {"solid", "hollow", "layered", "layered, hollow"};
    for (const char* file : files)
        for (int kind = 0; kind < 4; ++kind)
            QTest::addRow("%s made %s", file, kinds[kind]) << QString::fromLatin1(file) << kind;
}

// Each kind of section from each example line is a line CheckLine takes, of
// that kind, its outer diameter kept; and back to the kind it was.
void LineSectionPanelTest::everyKindIsMadeFromEveryExampleAsAWholeLine()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    const TLineFileReading reading = ReadLineFile(ExampleLinePath(file.toStdString()).string());
    QVERIFY2(reading.Line, reading.Problem.Message.c_str());
    const TLine& line = *reading.Line;
    const TLine made = WithSectionKind(line, static_cast<TSectionKind>(kind));
    QCOMPARE(static_cast<int>(SectionKindOf(made)), kind);
    const std::optional<TLineProblem> problem = CheckLine(made);
    QVERIFY2(!problem, problem ? (problem->Key + ": " + problem->Message).c_str() : "");
    QVERIFY(std::fabs(SectionOfLine(made).OuterRadius() - SectionOfLine(line).OuterRadius()) < 1e-15);
    const TLine back = WithSectionKind(made, SectionKindOf(line));
    QCOMPARE(SectionKindOf(back), SectionKindOf(line));
    QVERIFY(!CheckLine(back));
}

// A steel rod of 8 mm made a pipe: an SDR 11 pipe by default, whose wall is
// D / SDR by the ratio's definition, its bore insulated until asked; each
// choice one step back.
void LineSectionPanelTest::aPipeIsMadeFromASolidLineAndUndone()
{
    QVERIFY(window->Open(Copy("steel-rod")));
    QVERIFY(!window->Part(LinePart::Field("wire.sdr"))->isVisible());
    const int steps = window->UndoStack()->count();
    ChooseKind(*window, QStringLiteral("hollow"));
    QCOMPARE(window->UndoStack()->count(), steps + 1);
    QVERIFY(window->Line().Wire.Sdr);
    QCOMPARE(window->Line().Wire.Sdr->Si, 11.0);
    QVERIFY(window->Part(LinePart::Field("wire.sdr"))->isVisible());
    QCOMPARE(window->Part(LinePart::Field("wire.sdr"))->text(), QStringLiteral("11"));
    const TSection pipe = SectionOfLine(window->Line());
    QVERIFY(pipe.Hollow());
    // The wall of an SDR 11 pipe of 8 mm: 8 / 11 mm.
    QVERIFY(std::fabs((pipe.OuterRadius() - pipe.Layers.front().Inner) - 0.008 / 11.0) < 1e-15);
    QVERIFY(!window->Line().BoreSurface);

    QComboBox* condition = window->Part(LinePart::BoreCondition);
    condition->setCurrentIndex(condition->findText(QStringLiteral("convection")));
    QVERIFY(window->Line().BoreSurface);
    QLineEdit* ambient = window->Part(LinePart::Field("bore.ambient_temperature"));
    QVERIFY(ambient->isVisible());
    ambient->selectAll();
    QTest::keyClicks(ambient, QStringLiteral("45 C"));
    QTest::keyClick(ambient, Qt::Key_Return);
    QVERIFY(std::fabs(window->Line().BoreSurface->AmbientTemperature.Si - (45.0 + 273.15)) < 1e-9);
    QCOMPARE(window->UndoStack()->count(), steps + 3);

    window->UndoStack()->undo();
    QVERIFY(std::fabs(window->Line().BoreSurface->AmbientTemperature.Si - (20.0 + 273.15)) < 1e-9);
    window->UndoStack()->undo();
    QVERIFY(!window->Line().BoreSurface);
    window->UndoStack()->undo();
    QVERIFY(!window->Line().Wire.Sdr);
    QCOMPARE(window->Part(LinePart::SectionKind)->currentText(), QStringLiteral("solid"));
    QVERIFY(!window->Modified());
    window->UndoStack()->redo();
    QCOMPARE(window->Part(LinePart::SectionKind)->currentText(), QStringLiteral("hollow"));
    QCOMPARE(window->Line().Wire.Sdr->Si, 11.0);
}

// The pipe of docs/lines (110 mm, SDR 11) given by its wall and by its bore
// is the same pipe: a wall of 10 mm and a bore of 90 mm by hand.
void LineSectionPanelTest::theBoreIsGivenEachWayAsTheSameBore()
{
    QVERIFY(window->Open(Copy("pipe-110-sdr11.line")));
    QComboBox* given = window->Part(LinePart::BoreGiven);
    given->setCurrentIndex(given->findText(QStringLiteral("Wall thickness")));
    QVERIFY(window->Line().Wire.WallThickness && !window->Line().Wire.Sdr);
    QCOMPARE(window->Line().Wire.WallThickness->Number, 10.0);
    QCOMPARE(window->Line().Wire.WallThickness->Unit, &Units::Millimetre);
    QCOMPARE(window->Part(LinePart::Field("wire.wall_thickness"))->text(), QStringLiteral("10 mm"));
    QVERIFY(!window->Part(LinePart::Field("wire.sdr"))->isVisible());
    given->setCurrentIndex(given->findText(QStringLiteral("Bore")));
    QCOMPARE(window->Line().Wire.Bore->Number, 90.0);
    QVERIFY(!window->Line().Wire.WallThickness);
    given->setCurrentIndex(given->findText(QStringLiteral("SDR")));
    QCOMPARE(window->Line().Wire.Sdr->Si, 11.0);
    QCOMPARE(window->UndoStack()->count(), 3);
}

// The cable's insulation from 0.7 to 0.9 mm: one step, its diameter the sum
// of the layers (2.8 + 2 (0.9 + 1.2) = 7 mm); undo gives 6.6 mm back.
void LineSectionPanelTest::aLayersThicknessIsOneStepUndoneAndRedone()
{
    QVERIFY(window->Open(Copy("cable.line")));
    QTableWidget* table = window->Part(LinePart::LayerTable);
    QVERIFY(table->isVisible());
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, Column("thickness"))->text(), QStringLiteral("0.7 mm"));
    QVERIFY(table->item(1, Column("outer_diameter"))->text().isEmpty());
    TypeInCell(*window, 1, Column("thickness"), QStringLiteral("0.9 mm"));
    QCOMPARE(window->UndoStack()->count(), 1);
    QCOMPARE(window->Line().Layers[1].Thickness->Number, 0.9);
    QVERIFY(std::fabs(window->Line().Wire.Diameter.Si - 0.0070) < 1e-15);
    // Shown without the sum's last-digit noise, in the layers' unit.
    QCOMPARE(window->Part(LinePart::Field("wire.diameter"))->text(), QStringLiteral("7 mm"));
    window->UndoStack()->undo();
    QCOMPARE(window->Line().Layers[1].Thickness->Number, 0.7);
    QVERIFY(std::fabs(window->Line().Wire.Diameter.Si - 0.0066) < 1e-15);
    QCOMPARE(table->item(1, Column("thickness"))->text(), QStringLiteral("0.7 mm"));
    window->UndoStack()->redo();
    QCOMPARE(table->item(1, Column("thickness"))->text(), QStringLiteral("0.9 mm"));
    QCOMPARE(window->Line().Layers[1].Thickness->Number, 0.9);
    // An outer diameter typed in place of the thickness ends the layer there instead.
    TypeInCell(*window, 2, Column("outer_diameter"), QStringLiteral("8 mm"));
    QVERIFY(!window->Line().Layers[2].Thickness);
    QVERIFY(std::fabs(window->Line().Wire.Diameter.Si - 0.008) < 1e-15);
    QVERIFY(table->item(2, Column("thickness"))->text().isEmpty());
}

void LineSectionPanelTest::aCellThatDoesNotReadIsRefusedInPlace_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a decimal comma") << "thickness"
                                     << "0,9 mm"
                                     << "decimal symbol";
    QTest::newRow("another quantity's unit") << "thickness"
                                             << "0.9 kg"
                                             << "expected a length";
    QTest::newRow("a thickness left empty") << "thickness"
                                            << ""
                                            << "outer diameter or after its thickness";
    QTest::newRow("a conductance below zero") << "contact_conductance"
                                              << "-5"
                                              << "must not be negative";
    QTest::newRow("a density left empty") << "density"
                                          << ""
                                          << "expected a value";
    QTest::newRow("no name") << "name"
                             << " "
                             << "a layer needs a name";
    QTest::newRow("the name of another layer") << "name"
                                               << "jacket"
                                               << "layer 3 is named so";
}

// A text that does not read stays in its cell on a red ground, the reason
// beside the table and in the window's status, the line and its undo
// untouched; a good text in its place clears it.
void LineSectionPanelTest::aCellThatDoesNotReadIsRefusedInPlace()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QVERIFY(window->Open(Copy("cable.line")));
    const std::string before = WriteLineText(window->Line(), std::nullopt);
    QTableWidget* table = window->Part(LinePart::LayerTable);
    const int at = Column(column.toLatin1().constData());
    const QString good = table->item(1, at)->text();
    TypeInCell(*window, 1, at, text);
    // The refusal is a step of its own, as in the zone table; the line is untouched.
    QCOMPARE(window->UndoStack()->count(), 1);
    QCOMPARE(WriteLineText(window->Line(), std::nullopt), before);
    QCOMPARE(table->item(1, at)->text(), text);
    QVERIFY(table->item(1, at)->background().color() != QColor());
    QLabel* problem = window->Part(LinePart::LayerProblem);
    QVERIFY2(problem->isVisible() && problem->text().contains(reason), qPrintable(problem->text()));
    QVERIFY2(problem->text().startsWith(QStringLiteral("Layer 2 ")), qPrintable(problem->text()));
    const QString status = window->Part(LinePart::Status)->text();
    QVERIFY2(status.contains(reason), qPrintable(status));
    window->UndoStack()->undo();
    QCOMPARE(table->item(1, at)->text(), good);
    QVERIFY(problem->isHidden());
    window->UndoStack()->redo();
    QCOMPARE(table->item(1, at)->text(), text);
    QVERIFY(problem->isVisible());
    TypeInCell(*window, 1, at, good.isEmpty() ? QStringLiteral("1000") : good);
    QVERIFY(problem->isHidden());
    QCOMPARE(WriteLineText(window->Line(), std::nullopt), before);
    QCOMPARE(table->item(1, at)->background().style(), Qt::NoBrush);
}

// A value that reads but puts a layer inside the one it covers is the
// line's problem: its cell marked and the problem beside the table.
void LineSectionPanelTest::aLayerBeyondReachIsTheLinesProblemInItsCell()
{
    QVERIFY(window->Open(Copy("cable.line")));
    QTableWidget* table = window->Part(LinePart::LayerTable);
    TypeInCell(*window, 1, Column("outer_diameter"), QStringLiteral("2 mm"));
    QCOMPARE(window->UndoStack()->count(), 1);
    QCOMPARE(window->Line().Layers[1].OuterDiameter->Number, 2.0);
    QLabel* problem = window->Part(LinePart::LayerProblem);
    QTRY_VERIFY(problem->text().contains(QStringLiteral("must lie beyond the layer inside")));
    QVERIFY(table->item(1, Column("outer_diameter"))->background().style() != Qt::NoBrush);
    window->UndoStack()->undo();
    QTRY_VERIFY(problem->isHidden());
}

// Add, remove and move are one step each; the diameter follows the layers.
void LineSectionPanelTest::layersAddedRemovedAndMovedAreStepsEach()
{
    QVERIFY(window->Open(Copy("cable.line")));
    QTableWidget* table = window->Part(LinePart::LayerTable);
    table->setCurrentCell(2, 0);
    QTest::mouseClick(window->Part(LinePart::AddLayer), Qt::LeftButton);
    QCOMPARE(window->Line().Layers.size(), std::size_t(4));
    QCOMPARE(window->Line().Layers[3].Name, std::string("layer 4"));
    QCOMPARE(window->Line().Layers[3].Material.Library, std::string("PVC"));
    // A tenth of 6.6 mm to two digits: 0.66 mm more on each side.
    QCOMPARE(window->Line().Layers[3].Thickness->Number, 0.66);
    QVERIFY(std::fabs(window->Line().Wire.Diameter.Si - 0.00792) < 1e-15);
    table->setCurrentCell(3, 0);
    QTest::mouseClick(window->Part(LinePart::MoveLayerUp), Qt::LeftButton);
    QCOMPARE(window->Line().Layers[2].Name, std::string("layer 4"));
    QCOMPARE(table->item(2, Column("name"))->text(), QStringLiteral("layer 4"));
    QCOMPARE(table->currentRow(), 2);
    QTest::mouseClick(window->Part(LinePart::RemoveLayer), Qt::LeftButton);
    QCOMPARE(window->Line().Layers.size(), std::size_t(3));
    QCOMPARE(window->Line().Layers[2].Name, std::string("jacket"));
    QCOMPARE(window->UndoStack()->count(), 3);
    window->UndoStack()->undo();
    window->UndoStack()->undo();
    QCOMPARE(window->Line().Layers[3].Name, std::string("layer 4"));
    window->UndoStack()->undo();
    QCOMPARE(window->Line().Layers.size(), std::size_t(3));
    QVERIFY(!window->Modified());
}

void LineSectionPanelTest::anEditedSectionIsSavedAndReopenedEqual_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("asked"); // the file cannot keep its layout
    QTest::newRow("a cable's thickness, in place") << "cable.line"
                                                   << "thickness" << false;
    QTest::newRow("a cable's layer added, anew") << "cable.line"
                                                 << "add" << true;
    QTest::newRow("a cable's material, in place") << "cable.line"
                                                  << "material" << false;
    QTest::newRow("a rod made a pipe") << "steel-rod"
                                       << "hollow" << false;
    QTest::newRow("a rod made layers, anew") << "steel-rod"
                                             << "layered" << true;
    QTest::newRow("a pipe's wall") << "pipe-110-sdr11.line"
                                   << "wall" << false;
}

// Saved, the file reads back to the line the window holds, quantity by
// quantity and layer by layer; where the file cannot keep its layout the
// window asked first.
void LineSectionPanelTest::anEditedSectionIsSavedAndReopenedEqual()
{
    QFETCH(QString, file);
    QFETCH(QString, edit);
    QFETCH(bool, asked);
    const QString path = Copy(file.toLatin1().constData());
    QVERIFY(window->Open(path));
    QTableWidget* table = window->Part(LinePart::LayerTable);
    if (edit == QStringLiteral("thickness")) {
        TypeInCell(*window, 2, Column("thickness"), QStringLiteral("1.5 mm"));
    } else if (edit == QStringLiteral("add")) {
        table->setCurrentCell(0, 0);
        QTest::mouseClick(window->Part(LinePart::AddLayer), Qt::LeftButton);
    } else if (edit == QStringLiteral("material")) {
        auto* combo = qobject_cast<QComboBox*>(table->cellWidget(2, Column("material")));
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(QStringLiteral("HDPE")));
        QCOMPARE(window->Line().Layers[2].Material.Library, std::string("HDPE"));
    } else if (edit == QStringLiteral("custom")) {
        auto* combo = qobject_cast<QComboBox*>(table->cellWidget(1, Column("material")));
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(QStringLiteral("custom")));
        QVERIFY(window->Line().Layers[1].Material.Library.empty());
        QVERIFY(window->Line().Layers[1].Material.ConductivityTable.Empty());
        TypeInCell(*window, 1, Column("conductivity"), QStringLiteral("0.3 W/(m K)"));
    } else if (edit == QStringLiteral("wall")) {
        QComboBox* given = window->Part(LinePart::BoreGiven);
        given->setCurrentIndex(given->findText(QStringLiteral("Wall thickness")));
    } else {
        ChooseKind(*window, edit);
    }
    QVERIFY(window->Modified());
    QVERIFY(window->SaveTo(path));
    QCOMPARE(questions.size(), asked ? 1 : 0);
    const TLineFileReading reading = ReadLineFile(path.toStdString());
    QVERIFY2(reading.Line, reading.Problem.Message.c_str());
    const QString difference = LinesDiffer(*reading.Line, window->Line());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(window->Open(path));
    QCOMPARE(
        window->Part(LinePart::SectionKind)->currentText(),
        QString::fromLatin1(window->Line().Layers.empty()
                                ? (window->Line().Wire.Sdr || window->Line().Wire.WallThickness ? "hollow" : "solid")
                                : "layered"));
}

void LineSectionPanelTest::theSweepOffersTheKeysTheSectionUses_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("withheld");
    QTest::newRow("a solid rod") << "steel-rod" << QStringList{"wire.diameter", "material.conductivity"}
                                 << QStringList{"wire.bore", "wire.wall_thickness", "wire.sdr",
                                                "bore.heat_transfer_coefficient"};
    QTest::newRow("a pipe") << "pipe-110-sdr11.line"
                            << QStringList{"wire.sdr", "bore.heat_transfer_coefficient", "bore.ambient_temperature",
                                           "material.density"}
                            << QStringList{"wire.bore", "wire.wall_thickness"};
    QTest::newRow("a cable") << "cable.line"
                             << QStringList{"layer.conductor.outer_diameter", "layer.conductor.initial_temperature",
                                            "layer.insulation.thickness",     "layer.insulation.contact_conductance",
                                            "layer.jacket.conductivity",      "wire.speed"}
                             << QStringList{"wire.diameter",
                                            "material.density",
                                            "wire.bore",
                                            "layer.jacket.contact_conductance",
                                            "layer.conductor.thickness",
                                            "bore.ambient_temperature"};
}

// The sweep's list holds the keys the line uses: a layer's by its name,
// the bore's where there is one, none of a section the line does not have.
void LineSectionPanelTest::theSweepOffersTheKeysTheSectionUses()
{
    QFETCH(QString, file);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, withheld);
    QVERIFY(window->Open(Copy(file.toLatin1().constData())));
    QComboBox* keys = window->Part(LinePart::SweepKey);
    for (const QString& key : offered)
        QVERIFY2(keys->findText(key) >= 0, qPrintable(key));
    for (const QString& key : withheld)
        QVERIFY2(keys->findText(key) < 0, qPrintable(key));
}

// The cable's profile: the conductor's core at r = 0, its interfaces at
// the radii the file gives (1.4 mm, then 0.7 and 1.2 mm further out: 2.1
// and 3.3 mm), both faces of the insulation's imperfect contact at 1.4 mm,
// each layer a band named for it between those radii; the window's own
// profile the same.
void LineSectionPanelTest::theProfilePlacesTheNodesAtTheSectionsRadii()
{
    QVERIFY(window->Open(Copy("cable.line")));
    window->AnswerNow();
    WaitForAnswers();
    const auto& answers = window->Answers();
    QVERIFY(answers);
    const TLineResult& result = answers->Result;
    QCOMPARE(result.Interfaces.size(), std::size_t(2));
    const TLineRow& row = result.Rows[result.Rows.size() / 2];
    const Chart chart = LineProfileChart(answers->Line, row, QLatin1Char('.'), result.NodeRadii);
    QCOMPARE(chart.series.size(), std::size_t(1));
    const std::vector<QPointF>& points = chart.series.front().points;
    QCOMPARE(points.size(), row.Nodes.size());
    const double tolerance = 1e-12; // mm
    QVERIFY(std::fabs(points.front().x()) < tolerance);
    QVERIFY(std::fabs(points.back().x() - 3.3) < tolerance);
    const TInterfaceNodes& conductor = result.Interfaces[0];
    QVERIFY(conductor.Outer == conductor.Inner + 1); // the contact conductance parts the faces
    QVERIFY(std::fabs(points[conductor.Inner].x() - 1.4) < tolerance);
    QVERIFY(std::fabs(points[conductor.Outer].x() - 1.4) < tolerance);
    QVERIFY(std::fabs(points[result.Interfaces[1].Inner].x() - 2.1) < tolerance);
    for (std::size_t j = 1; j < points.size(); ++j)
        QVERIFY(points[j].x() >= points[j - 1].x());
    QCOMPARE(chart.bands.size(), std::size_t(3));
    const struct {
        const char* name;
        double from, to;
    } layers[] = {{"conductor", 0.0, 1.4}, {"insulation", 1.4, 2.1}, {"jacket", 2.1, 3.3}};
    for (std::size_t k = 0; k < 3; ++k) {
        QCOMPARE(chart.bands[k].name, QString::fromLatin1(layers[k].name));
        QVERIFY(std::fabs(chart.bands[k].from - layers[k].from) < tolerance);
        QVERIFY(std::fabs(chart.bands[k].to - layers[k].to) < tolerance);
    }
    const Chart& shown = window->Part(LinePart::ProfileChart)->CurrentChart();
    QVERIFY(!shown.series.empty());
    QVERIFY(std::fabs(shown.series.front().points.back().x() - 3.3) < tolerance);
    QCOMPARE(shown.bands.size(), std::size_t(3));
}

// The pipe's chart along the line names its inner curve the bore and its
// profile shows the hollow, from the axis to the bore's 45 mm (a bore of
// 110 - 2 x 10 mm), the wall from there to 55 mm; the cable's shows each
// interface from the rows.
void LineSectionPanelTest::theChartAlongTheLineShowsTheBoreAndTheInterfaces()
{
    QVERIFY(window->Open(Copy("pipe-110-sdr11.line")));
    window->AnswerNow();
    WaitForAnswers();
    {
        const TLineAnswers& pipe = *window->Answers();
        const Chart chart = LineChart(pipe.Line, pipe.Result, pipe.Extras, QLatin1Char('.'));
        QCOMPARE(chart.series.front().name, QStringLiteral("Bore"));
        const Chart profile =
            LineProfileChart(pipe.Line, pipe.Result.Rows.back(), QLatin1Char('.'), pipe.Result.NodeRadii);
        QCOMPARE(profile.bands.size(), std::size_t(2));
        QCOMPARE(profile.bands[0].name, QStringLiteral("bore"));
        QVERIFY(std::fabs(profile.bands[0].to - 45.0) < 1e-9);
        QVERIFY(std::fabs(profile.series.front().points.front().x() - 45.0) < 1e-9);
        QVERIFY(std::fabs(profile.series.front().points.back().x() - 55.0) < 1e-9);
    }
    QVERIFY(window->Open(Copy("cable.line")));
    window->AnswerNow();
    WaitForAnswers();
    const TLineAnswers& cable = *window->Answers();
    const Chart chart = LineChart(cable.Line, cable.Result, cable.Extras, QLatin1Char('.'));
    QStringList names;
    for (const ChartSeries& series : chart.series)
        names.append(series.name);
    // The answers' own names, so that a curve reads as the temperature --of takes.
    for (const char* name : {"Axis", "Surface", "Mean", "conductor/insulation (conductor side)",
                             "conductor/insulation (insulation side)", "insulation/jacket", "jacket mean"})
        QVERIFY2(names.contains(QString::fromUtf8(name)), qPrintable(names.join(QStringLiteral("; "))));
    // The interface's curve passes through the rows' own nodes.
    const auto at = std::find_if(chart.series.begin(), chart.series.end(), [](const ChartSeries& series) {
        return series.name == QLatin1String("insulation/jacket");
    });
    QVERIFY(at != chart.series.end());
    const std::size_t node = cable.Result.Interfaces[1].Inner;
    QVERIFY(at->points.size() >= cable.Result.Rows.size());
    for (const TLineRow& row : cable.Result.Rows)
        QVERIFY2(std::any_of(at->points.begin(), at->points.end(),
                             [&](const QPointF& point) { return point.x() == row.Z && point.y() == row.Nodes[node]; }),
                 qPrintable(QString::number(row.Z)));
}

QTEST_MAIN(LineSectionPanelTest)
#include "LineSectionPanelTest.moc"
