// The results viewer driven as a user does: double-clicks in the main
// window's file list, the row slider, clicks on the curves, exports, "Go"
// again, the exact solution and a target beside the curves, and the main
// window closing.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "GuiTestSupport.h"
#include "calc/ExactSolution.h"
#include "calc/March.h"
#include "calc/Target.h"
#include "platform/DecimalSymbol.h"
#include "plot/ResultCharts.h"
#include "report/FixedNotation.h"
#include "report/ResultCsv.h"
#include "run/PathAnswers.h"
#include "run/AnswerText.h"
#include "ui/main/F_Form.h"
#include "ui/main/FolderChoosers.h"
#include "ui/main/Form1.h"
#include "ui/viewer/ResultsViewer.h"

// Each test gets a fresh scratch folder, message sink, main window and finish form from init(),
// and cleanup() tears them down again. The helpers below drive the window as a user would.
class ResultsViewerTest : public QObject {
    Q_OBJECT

private slots:
    // The decimal symbol is pinned to '.' for the whole run so that the expected texts can use
    // '.'. cleanupTestCase clears the setting again with std::nullopt.
    void initTestCase() { SetDecimalSymbol('.'); }
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void init();
    void cleanup();

    void doubleClickOpensAViewerWithEveryRow_data();
    void doubleClickOpensAViewerWithEveryRow();
    void singleClickOpensNothingAndTheTooltipSaysSo();
    void anotherFileGivesTheMessageAndNoWindow();
    void profileFollowsTheChosenRow();
    void goAgainReloadsTheViewerOfThatFile();
    void severalViewersCloseWithTheMainWindow();
    void exportsWriteTheChartAndTheTable();
    void tableCopiesTheSelectedCells();
    void exactCurvesAreDashedBesideTheMarch();
    void exactCurvesLeaveOutRowsWhereTheSeriesDoesNotSettle();
    void targetLineAndLabel_data();
    void targetLineAndLabel();
    void targetCrossingsAgreeWithTheCommandLinesAnswers();
    void targetTakesTheUsersDecimalSymbol();
    void deviationViewShowsTheToolsLargestDeviation();
    void profileAxisFitsTheRowOrTheWholeRun();
    void heatingRunIsNamedAndAnsweredAsTheToolDoes();
    void exportIntoTheListedFolderShowsInTheList();

private:
    // Fills the output name, length and layers fields, clicks Start and checks that the result
    // file exists. A failed QVERIFY here only returns from this helper; the calling test goes on,
    // and its own checks then fail.
    void Run(const QString& name, const QString& length = QStringLiteral("200.0"),
             const QString& layers = QStringLiteral("10"));
    // Returns the viewer for that file after double-clicking it in the list, or nullptr when the
    // name is not listed exactly once or no viewer opened for it.
    TResultsViewer* DoubleClickFile(const QString& name);
    // The tool run in the scratch folder with the window's defaults and these
    // options; its standard output by line.
    QStringList RunTool(const QStringList& arguments);

    // The order in which cleanup() resets these matters: the watchdog first, then the globals, the
    // finish form, the main window, the sink and the folder last.
    std::unique_ptr<TScratchFolder> scratch;
    std::unique_ptr<RecordingSink> sink;
    std::unique_ptr<TFinishForm> finishForm;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TModalWatchdog> watchdog;
};

void ResultsViewerTest::init()
{
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    sink = std::make_unique<RecordingSink>();
    // Handles only the finish form, by clicking its button so that Run() does not block on it, and
    // returns true for it. Every other modal window gets false and is expected to show up in
    // unexpected, which cleanup() requires to be empty. finishForm is read when the callback runs,
    // so creating the watchdog before the form is fine.
    watchdog = std::make_unique<TModalWatchdog>([this](QWidget* modal) {
        if (modal != finishForm.get())
            return false;
        finishForm->BitBtn1->click();
        return true;
    });
    form = std::make_unique<TForm1>();
    // The code under test reaches the windows through the globals Form1 and FinishForm, so these
    // point at this test's objects.
    Form1 = form.get();
    finishForm = std::make_unique<TFinishForm>();
    FinishForm = finishForm.get();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void ResultsViewerTest::cleanup()
{
    // Fails the test when any modal window other than the finish form appeared.
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    // All viewers are closed and pending deferred deletions are carried out before the globals are
    // cleared and the main window is destroyed.
    for (TResultsViewer* viewer : OpenResultsViewers())
        viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    watchdog.reset();
    FinishForm = nullptr;
    Form1 = nullptr;
    finishForm.reset();
    form.reset();
    sink.reset();
    scratch.reset();
}

void ResultsViewerTest::Run(const QString& name, const QString& length, const QString& layers)
{
    form->Edit12->setText(name);
    form->Edit7->setText(length);
    form->Edit10->setText(layers);
    QTest::mouseClick(form->Start, Qt::LeftButton);
    QVERIFY(QFile::exists(scratch->FilePath(name)));
}

TResultsViewer* ResultsViewerTest::DoubleClickFile(const QString& name)
{
    // A name listed twice or not at all gives nullptr rather than clicking an arbitrary item.
    const auto found = form->FileListBox1->findItems(name, Qt::MatchExactly);
    if (found.size() != 1)
        return nullptr;
    QListWidget* list = form->FileListBox1;
    list->scrollToItem(found.first());
    const QPoint centre = list->visualItemRect(found.first()).center();
    // A single click first and then the double-click, at the item's centre after scrolling it into
    // view, as a user's mouse gives them.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    const std::vector<TResultsViewer*> viewers = OpenResultsViewers();
    // The viewer is matched by its file's full path in the scratch folder, so viewers of other
    // files are ignored.
    for (TResultsViewer* viewer : viewers)
        if (viewer->Path() == scratch->FilePath(name))
            return viewer;
    return nullptr;
}

QStringList ResultsViewerTest::RunTool(const QStringList& arguments)
{
    // Runs the command-line tool in the scratch folder with LC_ALL=C, so its output does not
    // depend on the machine's locale.
    QProcess tool;
    tool.setWorkingDirectory(scratch->Path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(VORELDA_CLI), arguments);
    // A run that does not finish within 60 s, or that exits non-zero, gives an empty list, and the
    // callers check for that. Splitting on '\n' keeps a trailing empty element.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// Rows grow by one per 5 cm of length, plus the row at z = 0: 200 → 41, 100 → 21, 20 → 5. Profile
// points are layers + 1 nodes: 10 → 11, 3 → 4, 100 → 101.
void ResultsViewerTest::doubleClickOpensAViewerWithEveryRow_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("layers");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("profilePoints");
    QTest::newRow("defaults") << QStringLiteral("200.0") << QStringLiteral("10") << 41 << 11;
    QTest::newRow("three layers: four distinct nodes") << QStringLiteral("20.0") << QStringLiteral("3") << 5 << 4;
    // The march repeated from the file's inputs gives every node, not only the file's eleven columns.
    QTest::newRow("a hundred layers: every node") << QStringLiteral("100.0") << QStringLiteral("100") << 21 << 101;
}

void ResultsViewerTest::doubleClickOpensAViewerWithEveryRow()
{
    QFETCH(QString, length);
    QFETCH(QString, layers);
    QFETCH(int, rows);
    QFETCH(int, profilePoints);
    Run(QStringLiteral("result.txt"), length, layers);
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(OpenResultsViewers().size(), std::size_t{1});
    // The viewer is its own window and not modal, so the main window stays usable beside it.
    QVERIFY(!viewer->isModal());
    QVERIFY(viewer->isWindow());
    QVERIFY(form->isEnabled());

    const Chart& cooling = viewer->CoolingView->CurrentChart();
    QCOMPARE(cooling.series.size(), std::size_t{6}); // the march's three and the exact three
    // Every series, march and exact alike, has one point per row.
    for (const ChartSeries& series : cooling.series)
        QCOMPARE(static_cast<int>(series.points.size()), rows);
    // The first horizontal line is the surroundings' 28 °C of the defaults.
    QCOMPARE(cooling.lines.front().value, 28.0);
    QVERIFY(cooling.top.factor > 0);
    const Chart& profile = viewer->ProfileView->CurrentChart();
    QCOMPARE(profile.series.size(), std::size_t{1});
    QCOMPARE(static_cast<int>(profile.series.front().points.size()), profilePoints);
    QCOMPARE(viewer->Table->rowCount(), rows);
    QCOMPARE(viewer->Table->columnCount(), 13);
    // Row 10, column 1 of the inputs table shows the layer count exactly as it was typed.
    QCOMPARE(viewer->Inputs->item(10, 1)->text(), layers);
    // The slider counts rows from 1, so its maximum is the row count.
    QCOMPARE(viewer->RowSlider->maximum(), rows);
    QVERIFY(sink->messages.empty());
}

void ResultsViewerTest::singleClickOpensNothingAndTheTooltipSaysSo()
{
    Run(QStringLiteral("result.txt"));
    QListWidget* list = form->FileListBox1;
    const auto found = list->findItems(QStringLiteral("result.txt"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // A single click only. The short wait lets any delayed opening happen before the check that
    // nothing opened.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    QTest::qWait(50);
    QVERIFY(OpenResultsViewers().empty());
    QVERIFY(list->toolTip().contains(QStringLiteral("Double-click")));
}

void ResultsViewerTest::anotherFileGivesTheMessageAndNoWindow()
{
    Run(QStringLiteral("result.txt"));
    // Two files that must be refused: one with text that is not a result at all, and a copy of a
    // real result with its last 7 bytes cut off.
    QFile notes(scratch->FilePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("hello\n");
    notes.close();
    QFile truncated(scratch->FilePath(QStringLiteral("cut.txt")));
    QFile whole(scratch->FilePath(QStringLiteral("result.txt")));
    QVERIFY(whole.open(QIODevice::ReadOnly) && truncated.open(QIODevice::WriteOnly));
    truncated.write(whole.readAll().chopped(7));
    truncated.close();
    // The list is reread so that both new files are listed and can be double-clicked.
    form->FileListBox1->Reread();

    QVERIFY(!DoubleClickFile(QStringLiteral("notes.txt")));
    QVERIFY(!DoubleClickFile(QStringLiteral("cut.txt")));
    QVERIFY(OpenResultsViewers().empty());
    // Each refusal gives exactly one message box and no window. The message names the file and the
    // line where reading stopped.
    QCOMPARE(sink->messages.size(), std::size_t{2});
    QCOMPARE(sink->messages[0].kind, RecordedMessage::Message);
    QCOMPARE(QString::fromStdString(sink->messages[0].text),
             QStringLiteral("\"notes.txt\" is not a result file of this program: line 1: expected the label of the "
                            "Density (g/cm3), found \"hello\""));
    QVERIFY2(QString::fromStdString(sink->messages[1].text)
                 .startsWith(
                     QStringLiteral("\"cut.txt\" is not a result file of this program: line 55: expected a line end")),
             sink->messages[1].text.c_str());
}

void ResultsViewerTest::profileFollowsTheChosenRow()
{
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    viewer->Tabs->setCurrentWidget(viewer->ProfileView);

    // Slider value 5 is row 5 counted from 1, which is Rows[4]. At 5 cm steps it lies at (5 − 1) ×
    // 5 = 20 cm, as the label states.
    viewer->RowSlider->setValue(5);
    QCOMPARE(viewer->SelectedRow(), 5);
    const TResultRow& fifth = viewer->Contents().Rows[4];
    const std::vector<QPointF>& points = viewer->ProfileView->CurrentChart().series.front().points;
    QCOMPARE(points.size(), std::size_t{11});
    // The march repeated at full precision: its values round to the file's.
    QVERIFY(viewer->FromMarch());
    // The march is recomputed at full precision, so its values are compared only after both are
    // formatted by FormatFixed(5, 1) with the file's T values. T is indexed from 1 to 11.
    for (int k = 1; k <= 11; ++k)
        QCOMPARE(QString::fromStdString(FormatFixed(5, 1, points[static_cast<std::size_t>(k - 1)].y(), '.')),
                 QString::fromStdString(FormatFixed(5, 1, fifth.T[k], '.')));
    QCOMPARE(points.back().x(), 0.0071);
    QVERIFY2(viewer->RowLabel->text().startsWith(QStringLiteral("Row 5 of 41: Z = 20.0 cm, t = 0.182 s")),
             qPrintable(viewer->RowLabel->text()));
    // The table's current row is counted from 0, so row 5 is index 4.
    QCOMPARE(viewer->Table->currentRow(), 4);

    // A click on the curves at row 9's Z picks row 9.
    viewer->Tabs->setCurrentWidget(viewer->CoolingPage);
    // The short wait lets the cooling chart lay out before its pixel positions are read.
    QTest::qWait(20);
    const ChartLayout layout = viewer->CoolingView->CurrentLayout();
    // Row 9 lies at (9 − 1) × 5 = 40 cm. The click at 41 cm, at row 9's axis temperature, must
    // still pick row 9, and the vertical row line moves to 40.
    const QPointF at = layout.ToPixel({40.0 + 1.0, viewer->Contents().Rows[8].T[1]});
    QTest::mouseClick(viewer->CoolingView, Qt::LeftButton, {}, at.toPoint());
    QCOMPARE(viewer->SelectedRow(), 9);
    QCOMPARE(viewer->RowSlider->value(), 9);
    QCOMPARE(FormatFixed(5, 1, viewer->ProfileView->CurrentChart().series.front().points.front().y(), '.'),
             FormatFixed(5, 1, viewer->Contents().Rows[8].T[1], '.'));
    QCOMPARE(viewer->CoolingView->CurrentChart().lines.back().value, 40.0);

    // Choosing a row in the table moves the profile too.
    viewer->Table->setCurrentCell(2, 3);
    QCOMPARE(viewer->SelectedRow(), 3);
}

void ResultsViewerTest::goAgainReloadsTheViewerOfThatFile()
{
    Run(QStringLiteral("result.txt"));
    Run(QStringLiteral("other.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    TResultsViewer* other = DoubleClickFile(QStringLiteral("other.txt"));
    QVERIFY(viewer && other);
    QCOMPARE(viewer->Table->rowCount(), 41);
    // Running result.txt again with 100 cm refreshes its open viewer to 21 rows. The viewer of
    // other.txt keeps its 41.
    Run(QStringLiteral("result.txt"), QStringLiteral("100.0"));
    QCOMPARE(viewer->Table->rowCount(), 21);
    QCOMPARE(viewer->CoolingView->CurrentChart().series.front().points.size(), std::size_t{21});
    QCOMPARE(other->Table->rowCount(), 41);
    QVERIFY(sink->messages.empty());
}

void ResultsViewerTest::severalViewersCloseWithTheMainWindow()
{
    Run(QStringLiteral("a.txt"));
    Run(QStringLiteral("b.txt"));
    QVERIFY(DoubleClickFile(QStringLiteral("a.txt")));
    QVERIFY(DoubleClickFile(QStringLiteral("b.txt")));
    // Double-clicking a file that already has a viewer returns that viewer, so the count stays at
    // two.
    QVERIFY(DoubleClickFile(QStringLiteral("a.txt"))); // brought forward, not opened twice
    QCOMPARE(OpenResultsViewers().size(), std::size_t{2});
    for (TResultsViewer* viewer : OpenResultsViewers())
        QCOMPARE(viewer->parentWidget(), form.get()); // so they never outlive it
    form->close();
    // QTRY_VERIFY polls until the viewers are gone, because they close after the main window does.
    QTRY_VERIFY(OpenResultsViewers().empty());
}

void ResultsViewerTest::exportsWriteTheChartAndTheTable()
{
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    QString answer;
    QStringList suggestions;
    // The file dialog is replaced by a callback that records each suggested path and returns the
    // current answer. An empty answer acts as a cancel.
    viewer->ChooseExportFile = [&](const QString&, const QString& suggestion, const QString&) {
        suggestions << suggestion;
        return answer;
    };
    // A target is set first so that the exported pictures contain "Target 60".
    viewer->TargetEdit->setText(QStringLiteral("60"));
    answer = scratch->FilePath(QStringLiteral("curves.svg"));
    viewer->ExportSvgButton->click();
    answer = scratch->FilePath(QStringLiteral("curves.png"));
    viewer->ExportPngButton->click();
    answer = scratch->FilePath(QStringLiteral("table.csv"));
    viewer->ExportCsvButton->click();
    answer.clear();
    viewer->ExportCsvButton->click(); // cancelled: nothing happens
    // The suggestion is always the result file's name with the export's extension, whatever was
    // chosen before, and also for the cancelled export.
    QCOMPARE(suggestions,
             QStringList(
                 {scratch->FilePath(QStringLiteral("result.svg")), scratch->FilePath(QStringLiteral("result.png")),
                  scratch->FilePath(QStringLiteral("result.csv")), scratch->FilePath(QStringLiteral("result.csv"))}));
    QVERIFY(sink->messages.empty());

    const QImage png(scratch->FilePath(QStringLiteral("curves.png")));
    QCOMPARE(png.size(), QSize(800, 600));
    QFile svg(scratch->FilePath(QStringLiteral("curves.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray svgText = svg.readAll();
    for (const char* label : {"Axis T1", "Surface T11", "Mean TAV", "Surroundings 28.0", "Exact mean", "Target 60"})
        QVERIFY2(svgText.contains(label), label);
    QByteArray expected;
    // The CSV file must be ResultFileCsv's lines, each ended with "\r\n", byte for byte.
    for (const std::string& line : ResultFileCsv(viewer->Contents()))
        expected += QByteArray::fromStdString(line) + "\r\n";
    QFile csv(scratch->FilePath(QStringLiteral("table.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), expected);
    QVERIFY(viewer->StatusLabel->text().contains(QStringLiteral("table.csv")));

    // Writing into a folder that does not exist gives exactly one message, not a silent failure.
    answer = scratch->FilePath(QStringLiteral("missing/curves.png"));
    viewer->ExportPngButton->click();
    QCOMPARE(sink->messages.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(sink->messages[0].text).startsWith(QStringLiteral("Cannot write the picture")));
}

void ResultsViewerTest::tableCopiesTheSelectedCells()
{
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    viewer->Tabs->setCurrentWidget(viewer->Table);
    viewer->Table->setFocus();
    viewer->Table->clearSelection();
    // QTableWidgetSelectionRange takes top, left, bottom, right, so this selects rows 0–1 and
    // columns 0–2.
    viewer->Table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
    viewer->activateWindow();
    // The window must be active for the Ctrl+C key event to reach the table.
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QTest::keyClick(viewer->Table, Qt::Key_C, Qt::ControlModifier);
    // Cells are separated by tabs, and each row ends with '\n'.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0.0\t190.0\t190.0\n5.0\t183.0\t182.9\n"));
}

namespace {

// The tool's crossing lines ("  mean:     z = ...") behind the viewer's
// titles ("Mean TAV: z = ..."); an empty text when one is missing.
QString AsTheViewerTitlesThem(const QStringList& output)
{
    // The titles are paired with TargetQuantities by position, so their order must follow it.
    const char* const titles[] = {"Mean TAV: ", "Axis T1: ", "Surface T11: "};
    QStringList lines;
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q) {
        // Finds the first output line that begins with two spaces, the quantity's name and a
        // colon.
        const QString start = QStringLiteral("  %1:").arg(QString::fromLatin1(TargetQuantityName(TargetQuantities[q])));
        const auto line =
            std::find_if(output.begin(), output.end(), [&](const QString& l) { return l.startsWith(start); });
        if (line == output.end())
            return {};
        // mid(12) drops everything up to the value. In "  mean:     z = ..." that is 2 spaces,
        // "mean:" (5 characters) and 5 spaces, so "z = ..." is what follows the title.
        lines << QString::fromLatin1(titles[q]) + line->mid(12);
    }
    return lines.join(QLatin1Char('\n'));
}

// The marks a target adds: those beyond the chart without one.
std::vector<ChartMark> TargetMarks(const Chart& chart, std::size_t rowMarks)
{
    // std::min keeps the start within the vector, so a chart with no more than rowMarks marks
    // gives an empty list.
    return {chart.marks.begin() + static_cast<std::ptrdiff_t>(std::min(rowMarks, chart.marks.size())),
            chart.marks.end()};
}

} // namespace

void ResultsViewerTest::exactCurvesAreDashedBesideTheMarch()
{
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    QVERIFY(viewer->ExactCheck->isChecked());
    // Series 0–2 are the march's curves; series 3–5 are the exact axis, surface and mean, in the
    // same order.
    const Chart& chart = viewer->CoolingView->CurrentChart();
    QCOMPARE(chart.series.size(), std::size_t{6});
    TExactSolution exact(viewer->Contents().Conditions);
    const char* const names[] = {"Exact axis", "Exact surface", "Exact mean"};
    for (std::size_t k = 0; k < 3; ++k) {
        const ChartSeries& march = chart.series[k];
        const ChartSeries& series = chart.series[k + 3];
        QCOMPARE(series.name, QString::fromLatin1(names[k]));
        // The dashed exact curve must be told apart from every march curve by its style, and from
        // its own march curve by its colour, while keeping that curve's hue.
        for (const ChartSeries& other : {chart.series[0], chart.series[1], chart.series[2]})
            QVERIFY2(series.style != other.style, names[k]);
        QCOMPARE(series.colour.hue(), march.colour.hue());
        QVERIFY(series.colour != march.colour);
        QCOMPARE(series.points.size(), std::size_t{41});
        // Against the series for the temperature at a radius, a sum of its
        // own: at the axis and the surface directly, the mean as the area
        // integral of the profile (Simpson's rule on 200 rings).
        for (const QPointF& point : series.points) {
            // z = 0 is skipped here; it is checked below against the initial temperature.
            if (point.x() == 0.0)
                continue;
            double expected = 0.0;
            if (k < 2) {
                // The radius is scaled from 0 at the axis to 1 at the surface.
                expected = *exact.TemperatureAtRadius(point.x(), k == 0 ? 0.0 : 1.0);
            } else {
                constexpr int intervals = 200;
                double sum = 0.0;
                for (int i = 0; i <= intervals; ++i) {
                    const double r = static_cast<double>(i) / intervals;
                    // Simpson's weights 1, 4, 2, 4, …, 2, 4, 1 on 200 intervals with h = 1/200.
                    // The disc mean is 2∫₀¹ r T dr, so it is 2 · (h/3) · sum = 2 · sum / 600.
                    const double weight = i == 0 || i == intervals ? 1.0 : i % 2 ? 4.0 : 2.0;
                    sum += weight * r * *exact.TemperatureAtRadius(point.x(), r);
                }
                expected = 2.0 * sum / (3.0 * intervals);
            }
            QVERIFY2(std::fabs(point.y() - expected) < 1e-6,
                     qPrintable(QStringLiteral("%1 at z = %2: %3, summed otherwise %4")
                                    .arg(QString::fromLatin1(names[k]))
                                    .arg(point.x())
                                    .arg(point.y())
                                    .arg(expected)));
        }
    }
    // z = 0 is the initial temperature; at 50 cm the mean is the tabulated value.
    QCOMPARE(chart.series[5].points.front(), QPointF(0.0, 190.0));
    // points[10] is row 11, at (11 − 1) × 5 = 50 cm.
    QCOMPARE(chart.series[5].points[10].x(), 50.0);
    QVERIFY2(std::fabs(chart.series[5].points[10].y() - 78.49) < 0.01,
             qPrintable(QString::number(chart.series[5].points[10].y())));

    // Unticking the box leaves only the march's three series. It stays unticked when the row
    // changes, and ticking it again brings back all six.
    viewer->ExactCheck->click();
    QCOMPARE(viewer->CoolingView->CurrentChart().series.size(), std::size_t{3});
    viewer->RowSlider->setValue(7); // stays off when the row changes
    QCOMPARE(viewer->CoolingView->CurrentChart().series.size(), std::size_t{3});
    viewer->ExactCheck->click();
    QCOMPARE(viewer->CoolingView->CurrentChart().series.size(), std::size_t{6});
    QVERIFY(sink->messages.empty());
}

void ResultsViewerTest::exactCurvesLeaveOutRowsWhereTheSeriesDoesNotSettle()
{
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    TExactSolution exact(viewer->Contents().Conditions);
    // At z = 1e-15 the exact series does not converge.
    const double tooClose = 1e-15;
    QVERIFY(!exact.At(tooClose).Converged);
    const std::vector<double> z = {0.0, tooClose / 2, tooClose, 50.0};
    const TExactPath curves = ExactPathOf(z, exact);
    // Both z values at or below 1e-15 other than 0 are left out and counted. z = 0 stays, with the
    // initial 190 °C.
    QCOMPARE(curves.Z, std::vector<double>({0.0, 50.0}));
    QCOMPARE(curves.LeftOut, std::size_t{2});
    QCOMPARE(curves.Mean.front(), 190.0);
    QVERIFY(std::fabs(curves.Mean.back() - 78.49) < 0.01); // the tabulated value at 50 cm
    QCOMPARE(curves.Axis.size(), std::size_t{2});
    QCOMPARE(curves.Surface.size(), std::size_t{2});
}

void ResultsViewerTest::targetLineAndLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("line");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("label");
    // Columns: the typed text, whether a target line is drawn, how many marks the target adds, and
    // how the crossings label begins.
    QTest::newRow("60: three crossings and three exact")
        << QStringLiteral("60") << true << 6 << QStringLiteral("Mean TAV: z = ");
    // 28 °C is the surroundings: the line is drawn but never crossed, so there are no marks.
    QTest::newRow("the surroundings: never reached")
        << QStringLiteral("28") << true << 0
        << QStringLiteral("Mean TAV: not reached within the length of 200 cm; exact solution: not within the length");
    QTest::newRow("the initial temperature: at z = 0")
        << QStringLiteral("190") << true << 6 << QStringLiteral("Mean TAV: z = 0 cm, t = 0 s");
    QTest::newRow("above the initial temperature")
        << QStringLiteral("250") << false << 0
        << QStringLiteral("Target temperature 250 \u2103 is outside the range from 28 \u2103 (surroundings) to 190 "
                          "\u2103 (initial temperature): the bar never reaches it");
    // Leading and trailing spaces are ignored when the number is read, as the label's 27.5 shows.
    QTest::newRow("below the surroundings") << QStringLiteral(" 27.5 ") << false << 0
                                            << QStringLiteral("Target temperature 27.5 \u2103 is outside the range");
    QTest::newRow("not a number") << QStringLiteral("60,5") << false << 0
                                  << QStringLiteral(
                                         "\"60,5\" is not a temperature written with the decimal symbol '.'");
    QTest::newRow("empty: no target") << QStringLiteral("  ") << false << 0 << QString();
}

void ResultsViewerTest::targetLineAndLabel()
{
    QFETCH(QString, text);
    QFETCH(bool, line);
    QFETCH(int, marks);
    QFETCH(QString, label);
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    // The counts before any target: a target may add at most one line, and marks only after the
    // row's own marks.
    const std::size_t lines = viewer->CoolingView->CurrentChart().lines.size();
    const std::size_t rowMarks = viewer->CoolingView->CurrentChart().marks.size();
    // A target is set first, so the test also proves that the new text replaces the old target and
    // its marks.
    viewer->TargetEdit->setText(QStringLiteral("60")); // a target before, so that the change must clear it
    // Ctrl+A selects the whole field, so the typed text replaces it.
    QTest::keyClick(viewer->TargetEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(viewer->TargetEdit, text);
    // Blank text is also set directly; the check after it needs the field to hold exactly that
    // text.
    if (text.trimmed().isEmpty())
        viewer->TargetEdit->setText(text);
    QCOMPARE(viewer->TargetEdit->text(), text);

    const Chart& chart = viewer->CoolingView->CurrentChart();
    QCOMPARE(chart.lines.size(), lines + (line ? 1 : 0));
    QCOMPARE(static_cast<int>(TargetMarks(chart, rowMarks).size()), marks);
    QCOMPARE(viewer->Crossings().has_value(), line);
    if (line)
        QVERIFY(std::any_of(chart.lines.begin(), chart.lines.end(), [&](const ChartLine& l) {
            return l.orientation == Qt::Horizontal && l.value == text.trimmed().toDouble() &&
                   l.name.startsWith(QStringLiteral("Target ") + text.trimmed());
        }));
    QVERIFY2(label.isEmpty() ? viewer->CrossingsLabel->text().isEmpty()
                             : viewer->CrossingsLabel->text().startsWith(label),
             qPrintable(viewer->CrossingsLabel->text()));
    QVERIFY(sink->messages.empty()); // the label tells, no box
}

void ResultsViewerTest::targetCrossingsAgreeWithTheCommandLinesAnswers()
{
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    QVERIFY(viewer->FromMarch());
    const std::size_t rowMarks = viewer->CoolingView->CurrentChart().marks.size();
    // The field is empty when the viewer opens, so typing gives exactly "60".
    QTest::keyClicks(viewer->TargetEdit, QStringLiteral("60"));

    // The tool for the same inputs (the window's defaults), as a user runs it.
    const QStringList output = RunTool({QStringLiteral("--target=60"), QStringLiteral("--exact"),
                                        QStringLiteral("--output=tool.txt"), QStringLiteral("--plot=tool.svg")});
    QVERIFY(!output.isEmpty());

    // The same answers in both: the label's lines are the tool's, behind each client's own title.
    QCOMPARE(viewer->CrossingsLabel->text(), AsTheViewerTitlesThem(output));

    // The marks where the march's own values cross 60 C, interpolated here
    // between the rows, and where the exact solution is 60 C.
    const TInputConditions& c = viewer->Contents().Conditions;
    TResultTable table;
    // The march is recomputed so that its crossings can be worked out independently of the viewer.
    MarchTable(c, table);
    TExactSolution exact(c);
    // The marks come in pairs for each quantity: the march's at 2q and the exact solution's at 2q
    // + 1.
    const std::vector<ChartMark> marks = TargetMarks(viewer->CoolingView->CurrentChart(), rowMarks);
    QCOMPARE(marks.size(), std::size_t{6});
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q) {
        auto value = [&](int row) {
            return TargetQuantities[q] == TargetQuantity::Mean   ? table.TAV[row]
                   : TargetQuantities[q] == TargetQuantity::Axis ? table.T[row][1]
                                                                 : table.T[row][c.Layers + 1];
        };
        int row = 1;
        // Starts from row 1 and stops at the first row at or below 60 °C. At the defaults every
        // quantity gets there, since there are six marks.
        while (value(row) > 60.0)
            ++row;
        // Linear interpolation within that row's step. For example, 62 °C at 20 cm and 58 °C at 25
        // cm give 20 + (2 / 4) × 5 = 22.5 cm.
        const double z = table.Z[row - 1] + (value(row - 1) - 60.0) / (value(row - 1) - value(row)) * c.Increment;
        QVERIFY2(std::fabs(marks[2 * q].point.x() - z) < 1e-9, TargetQuantityName(TargetQuantities[q]));
        QCOMPARE(marks[2 * q].point.y(), 60.0);
        // The exact mark is checked by putting its z back into the exact solution, which must give
        // 60 °C to within 1e-9.
        const TExactValues at = exact.At(marks[2 * q + 1].point.x());
        const double exactValue = TargetQuantities[q] == TargetQuantity::Mean   ? at.Mean
                                  : TargetQuantities[q] == TargetQuantity::Axis ? at.Axis
                                                                                : at.Surface;
        QVERIFY2(std::fabs(exactValue - 60.0) < 1e-9, TargetQuantityName(TargetQuantities[q]));
        // The crossing's time is its z divided by the travel speed.
        QCOMPARE(viewer->Crossings()->March[q].Time, marks[2 * q].point.x() / TravelSpeed(c));
    }
    // The march is first order in the steps: at the defaults it reaches 60 C
    // within a few centimetres of the exact solution, never exactly there.
    for (std::size_t q = 0; q < 3; ++q) {
        QVERIFY(std::fabs(marks[2 * q].point.x() - marks[2 * q + 1].point.x()) < 5.0);
        QVERIFY(marks[2 * q].point.x() != marks[2 * q + 1].point.x());
    }

    // Six crossings within 2.5 cm of one another: every label shows whole,
    // none over another or over a mark.
    {
        // The labels are found as the layout texts equal to a target mark's label. All six must
        // lie inside the plot area, overlap no other label and cover no mark's pixel.
        const Chart& chart = viewer->CoolingView->CurrentChart();
        const ChartLayout layout = viewer->CoolingView->CurrentLayout();
        std::vector<QRectF> labels;
        for (const ChartText& text : layout.texts)
            if (std::any_of(marks.begin(), marks.end(), [&](const ChartMark& m) { return m.label == text.text; }))
                labels.push_back(text.rect);
        QCOMPARE(labels.size(), std::size_t{6});
        for (std::size_t a = 0; a < labels.size(); ++a) {
            QVERIFY(layout.plot.contains(labels[a]));
            for (std::size_t b = a + 1; b < labels.size(); ++b)
                QVERIFY(!labels[a].intersects(labels[b]));
            for (const ChartMark& mark : chart.marks)
                QVERIFY(!labels[a].contains(layout.ToPixel(mark.point)));
        }
        QVERIFY(!layout.leaders.empty()); // they crowd: some are led away
    }

    // The same chart: the viewer's export and the tool's plot, byte for byte.
    viewer->ChooseExportFile = [this](const QString&, const QString&, const QString&) {
        return scratch->FilePath(QStringLiteral("viewer.svg"));
    };
    viewer->ExportSvgButton->click();
    QFile fromViewer(scratch->FilePath(QStringLiteral("viewer.svg")));
    QFile fromTool(scratch->FilePath(QStringLiteral("tool.svg")));
    QVERIFY(fromViewer.open(QIODevice::ReadOnly) && fromTool.open(QIODevice::ReadOnly));
    const QByteArray toolBytes = fromTool.readAll();
    QVERIFY(toolBytes.contains("Exact mean") && toolBytes.contains("Target 60"));
    QVERIFY(fromViewer.readAll() == toolBytes);

    // Without the exact solution: the march's marks only, and no exact text.
    viewer->ExactCheck->click();
    // With the exact solution off, only the three march marks remain, at the points the
    // even-indexed marks had.
    const std::vector<ChartMark> marchOnly = TargetMarks(viewer->CoolingView->CurrentChart(), rowMarks);
    QCOMPARE(marchOnly.size(), std::size_t{3});
    for (std::size_t q = 0; q < 3; ++q)
        QCOMPARE(marchOnly[q].point, marks[2 * q].point);
    QVERIFY(!viewer->CrossingsLabel->text().contains(QStringLiteral("exact")));

    // Moving the row keeps the target; reading the file again too.
    viewer->RowSlider->setValue(3);
    QCOMPARE(TargetMarks(viewer->CoolingView->CurrentChart(), rowMarks).size(), std::size_t{3});
    // Reload rereads the file and must keep the target's three marks.
    QVERIFY(viewer->Reload());
    QCOMPARE(TargetMarks(viewer->CoolingView->CurrentChart(), rowMarks).size(), std::size_t{3});
    QVERIFY(sink->messages.empty());
}

void ResultsViewerTest::targetTakesTheUsersDecimalSymbol()
{
    Run(QStringLiteral("result.txt"));
    // Sets ',' for this test's scope and restores '.' when the scope ends, including after a
    // failed check returns early. It is set after Run, so the main window's inputs are still read
    // with '.'.
    struct TPinnedComma {
        TPinnedComma() { SetDecimalSymbol(','); }
        ~TPinnedComma() { SetDecimalSymbol('.'); }
    } comma;
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    QTest::keyClicks(viewer->TargetEdit, QStringLiteral("60,5"));
    QVERIFY(viewer->Crossings());
    // "60,5" is read as 60.5 with the comma. The line's name and the label keep the comma and
    // contain no point.
    QCOMPARE(viewer->Crossings()->Target, 60.5);
    const Chart& chart = viewer->CoolingView->CurrentChart();
    QVERIFY(std::any_of(chart.lines.begin(), chart.lines.end(),
                        [](const ChartLine& line) { return line.name == QStringLiteral("Target 60,5 \u2103"); }));
    const QString label = viewer->CrossingsLabel->text();
    QVERIFY2(label.contains(QLatin1Char(',')) && !label.contains(QLatin1Char('.')), qPrintable(label));

    // With ',' in force, "60.5" is not a number: the crossings go away and the label names the
    // expected symbol.
    viewer->TargetEdit->setText(QStringLiteral("60.5"));
    QVERIFY(!viewer->Crossings());
    QCOMPARE(viewer->CrossingsLabel->text(),
             QStringLiteral("\"60.5\" is not a temperature written with the decimal symbol ','"));
}

// The error of the march, seen: the deviation view's largest mean
// deviation is the one the tool states (+8.19 at z = 5 cm at the defaults).
void ResultsViewerTest::deviationViewShowsTheToolsLargestDeviation()
{
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    // The tool's output contains the largest mean deviation in the line beginning "  mean     ".
    const QStringList output = RunTool({QStringLiteral("--exact"), QStringLiteral("--output=tool.txt")});
    const auto line = std::find_if(output.begin(), output.end(),
                                   [](const QString& l) { return l.startsWith(QStringLiteral("  mean     ")); });
    QVERIFY(line != output.end());
    QCOMPARE(*line, QStringLiteral("  mean     +8.19 C at z = 5 cm"));

    const Chart& chart = viewer->DeviationView->CurrentChart();
    QCOMPARE(chart.series.size(), std::size_t{3});
    QCOMPARE(chart.series[0].name, QStringLiteral("Mean TAV"));
    // The deviation curve has no point at z = 0, so it has 40 points for 41 rows.
    QCOMPARE(chart.series[0].points.size(), std::size_t{40}); // every row but the first
    const auto mean = std::find_if(chart.marks.begin(), chart.marks.end(),
                                   [](const ChartMark& m) { return m.label.startsWith(QStringLiteral("mean ")); });
    QVERIFY(mean != chart.marks.end());
    QCOMPARE(mean->label, QStringLiteral("mean +8.19 \u2103 at z = 5 cm"));
    QCOMPARE(mean->point.x(), 5.0);
    QVERIFY(std::fabs(mean->point.y() - 8.19) < 0.005);
    // The largest of the curve it marks.
    for (const QPointF& point : chart.series[0].points)
        QVERIFY(std::fabs(point.y()) <= std::fabs(mean->point.y()));
    // Every label of the view inside the picture, and none over another.
    const ChartLayout layout = viewer->DeviationView->CurrentLayout();
    std::vector<QRectF> labels;
    // Only the texts that equal one of the view's mark labels are counted. All three must lie
    // inside the plot area and not overlap one another.
    for (const ChartText& text : layout.texts)
        if (std::any_of(chart.marks.begin(), chart.marks.end(),
                        [&](const ChartMark& m) { return m.label == text.text; }))
            labels.push_back(text.rect);
    QCOMPARE(labels.size(), std::size_t{3});
    for (std::size_t a = 0; a < labels.size(); ++a) {
        QVERIFY(layout.plot.contains(labels[a]));
        for (std::size_t b = a + 1; b < labels.size(); ++b)
            QVERIFY(!labels[a].intersects(labels[b]));
    }
}

void ResultsViewerTest::profileAxisFitsTheRowOrTheWholeRun()
{
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    viewer->Tabs->setCurrentWidget(viewer->ProfilePage);
    // Row 21 lies at (21 − 1) × 5 = 100 cm.
    viewer->RowSlider->setValue(21); // z = 100 cm: axis and surface about 0.6 C apart
    const std::vector<QPointF> points = viewer->ProfileView->CurrentChart().series.front().points;
    const double difference = points.front().y() - points.back().y();
    QVERIFY2(difference > 0.3 && difference < 1.0, qPrintable(QString::number(difference)));
    ChartLayout layout = viewer->ProfileView->CurrentLayout();
    // Fitted: the row's range fills most of the axis, with room around it.
    QVERIFY(layout.y.low < points.back().y() && layout.y.high > points.front().y());
    QVERIFY2(layout.y.high - layout.y.low < 4 * difference,
             qPrintable(QStringLiteral("%1 .. %2").arg(layout.y.low).arg(layout.y.high)));
    // The whole run: from the surroundings to the initial temperature.
    viewer->WholeRangeCheck->click();
    layout = viewer->ProfileView->CurrentLayout();
    QVERIFY(layout.y.low <= 28.0 && layout.y.high >= 190.0);
    viewer->RowSlider->setValue(5); // the choice stays while the row changes
    QVERIFY(viewer->ProfileView->CurrentLayout().y.high >= 190.0);
    viewer->WholeRangeCheck->click();
    QVERIFY(viewer->ProfileView->CurrentLayout().y.high - viewer->ProfileView->CurrentLayout().y.low < 100.0);
}

// A bar heated from 28 C in 190 C surroundings: the tab says so, and the
// crossings of 150 C are the tool's.
void ResultsViewerTest::heatingRunIsNamedAndAnsweredAsTheToolDoes()
{
    // The same outer and initial temperatures are passed to the tool below, so both compute the
    // same run.
    form->Edit9->setText(QStringLiteral("190.0"));
    form->Edit11->setText(QStringLiteral("28.0"));
    Run(QStringLiteral("heating.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("heating.txt"));
    QVERIFY(viewer);
    QVERIFY(viewer->FromMarch());
    // The '&' in the tab text marks the keyboard shortcut letter.
    QCOMPARE(viewer->Tabs->tabText(viewer->Tabs->indexOf(viewer->CoolingPage)), QStringLiteral("&Heating curves"));
    QCOMPARE(viewer->CoolingView->CurrentChart().title, QStringLiteral("Heating along the path"));
    // The viewer's label must match the tool's answers for a target of 150 °C.
    viewer->TargetEdit->setText(QStringLiteral("150"));
    const QStringList output =
        RunTool({QStringLiteral("--outer-temperature=190.0"), QStringLiteral("--initial-temperature=28.0"),
                 QStringLiteral("--target=150"), QStringLiteral("--exact"), QStringLiteral("--output=tool.txt")});
    QCOMPARE(viewer->CrossingsLabel->text(), AsTheViewerTitlesThem(output));
    // The surroundings' line lies inside the plot, not on its frame.
    const ChartLayout layout = viewer->CoolingView->CurrentLayout();
    // The axis extends strictly beyond 28 and 190 °C, so neither line falls on the plot's frame.
    QVERIFY(layout.y.high > 190.0 && layout.y.low < 28.0);
}

void ResultsViewerTest::exportIntoTheListedFolderShowsInTheList()
{
    Run(QStringLiteral("result.txt"));
    TResultsViewer* viewer = DoubleClickFile(QStringLiteral("result.txt"));
    QVERIFY(viewer);
    // Before the export, table.csv is not listed. Afterwards it is, without rereading the list by
    // hand.
    QVERIFY(!form->FileListBox1->FileNames().contains(QStringLiteral("table.csv")));
    viewer->ChooseExportFile = [this](const QString&, const QString&, const QString&) {
        return scratch->FilePath(QStringLiteral("table.csv"));
    };
    viewer->ExportCsvButton->click();
    QVERIFY(form->FileListBox1->FileNames().contains(QStringLiteral("table.csv")));
    QVERIFY(sink->messages.empty());
}

// QTEST_MAIN supplies main(). The class is declared in this .cpp with Q_OBJECT, so its moc output
// is included here.
QTEST_MAIN(ResultsViewerTest)
#include "ResultsViewerTest.moc"
