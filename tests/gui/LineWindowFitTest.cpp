// The line window's measurements page: a plant's CSV read (or refused at
// its line), its points drawn on the chart along the line, two zone
// coefficients fitted in the background as run/'s FitLine fits them, Apply
// and undo, Cancel and a stale fit dropped, and the answers' uncertainty
// from the fit's covariance as run/ propagates it.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <thread>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "plot/LineChart.h"
#include "report/LineFile.h"
#include "report/MeasurementFile.h"
#include "run/LineFit.h"
#include "run/LineUncertainty.h"
#include "tests/support/ExampleLines.h"
#include "ui/common/ChartView.h"
#include "ui/line/BackgroundJob.h"
#include "ui/line/LineAnswersPanel.h"
#include "ui/line/LineMeasurementsPanel.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineZoneModel.h"

namespace {

// A fit of the fibre marches a few hundred times; on a loaded machine that
// takes a while, and the suite's own timeout lies above this.
constexpr int FitTimeoutMs = 90000;
// Bound on waiting for the ordinary answers after an open or an edit.
constexpr int AnswerTimeoutMs = 10000;

// The two keys fitted in most tests, in the dotted form zone.<zone name>.<key>.
const QStringList Coefficients{QStringLiteral("zone.air gap.heat_transfer_coefficient"),
                               QStringLiteral("zone.trough.heat_transfer_coefficient")};

// The plant's measurements, in the same folder as the fibre line file.
QString Measured() { return QString::fromStdString((FibreLinePath().parent_path() / "fibre-measured.csv").string()); }

// Coefficients as std::string, the form FitLine takes its keys in.
std::vector<std::string> Keys()
{
    std::vector<std::string> keys;
    for (const QString& key : Coefficients)
        keys.push_back(key.toStdString());
    return keys;
}

// The line as a file writes it and every number of it bit for bit, with its unit.
QStringList Fingerprint(const TLine& line)
{
    // First entry is the line's file text; then one entry per fit key follows.
    QStringList print{QString::fromStdString(WriteLineText(line))};
    // Each entry holds the key and the bit patterns of Si and Number as 16 hex digits, plus the
    // unit's spelling or "none", so values that differ only in their last bit still differ.
    for (const std::string& key : FitKeysOf(line)) {
        // Keys from FitKeysOf are dereferenced unchecked, as each is taken to be found in the
        // line.
        const TKeyInLine found = *FindLineKey(line, key);
        const TQuantity& quantity = *QuantityOf(*found.Key, line, found.Zone);
        print << QStringLiteral("%1 %2 %3 %4")
                     .arg(QString::fromStdString(key))
                     .arg(std::bit_cast<std::uint64_t>(quantity.Si), 16, 16)
                     .arg(std::bit_cast<std::uint64_t>(quantity.Number), 16, 16)
                     .arg(quantity.Unit ? QString::fromUtf8(quantity.Unit->Spelling) : QStringLiteral("none"));
    }
    return print;
}

// Holds a job's work at its start until released, so that a test acts while it runs.
struct TGate {
    // Set by the test to let the job's work go on.
    std::atomic<bool> open{false};
    // Set on the job's thread once it has reached the gate; tests wait on it before acting.
    std::atomic<bool> entered{false};
    void Wait()
    {
        entered = true;
        // Gives up after 30 s, so a gate that is never opened cannot hold the job forever.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!open && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

} // namespace

// Every test starts from the fibre line, opened in init with its answers finished.
class LineWindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theMeasurementsAreDrawnWhereTheyWereMeasured();
    void aRefusedFileOrPasteSaysItsLineAndKeepsTheMeasurements();
    void theFitIsFitLinesAndApplyIsOneUndoStep();
    void theAnswersShowTheFitsUncertaintyAsRunPropagatesIt();
    void cancelAndAnEditDropTheFitUnderWay();
    void aFitThatMissesItsMeasurementsSaysSo();
    void theKeysLeftOutAreThoseTheFitRefuses();

private:
    // Waits until the window has no answers outstanding, or fails after AnswerTimeoutMs.
    void WaitForAnswers() { QTRY_VERIFY_WITH_TIMEOUT(!window->AnswersPending(), AnswerTimeoutMs); }
    // The measurements page of the window; the fit tests drive it directly.
    TLineMeasurementsPanel& Panel() const { return window->Measurements(); }
    // Text of the fit's status label, shown when an assertion fails.
    QString Status() const { return window->Part(LinePart::FitStatus)->text(); }
    // Reads the plant CSV and chooses Coefficients. It then starts the fit and waits for it to end
    // with a fit, showing the status if there is none.
    void Fit();

    std::unique_ptr<QTemporaryDir> settings;
    std::unique_ptr<TModalWatchdog> watchdog;
    std::unique_ptr<TLineWindow> window;
};

void LineWindowFitTest::initTestCase()
{
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineWindowFitTest::init()
{
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Open(QString::fromStdString(FibreLinePath().string())));
    WaitForAnswers();
}

void LineWindowFitTest::cleanup()
{
    window.reset();
    // The watchdog is checked after the window is destroyed, so anything raised while it closes is
    // counted too; the next init replaces the watchdog.
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
}

void LineWindowFitTest::Fit()
{
    QVERIFY(Panel().OpenFile(Measured()));
    Panel().ChooseKeys(Coefficients);
    QCOMPARE(Panel().ChosenKeys(), Coefficients);
    QVERIFY(Panel().StartFit());
    // Running right after StartFit returns, as the fit works in the background.
    QVERIFY(Panel().Running());
    QTRY_VERIFY_WITH_TIMEOUT(!Panel().Running(), FitTimeoutMs);
    QVERIFY2(Panel().Fit().has_value(), qPrintable(Status()));
}

void LineWindowFitTest::theMeasurementsAreDrawnWhereTheyWereMeasured()
{
    QVERIFY(Panel().OpenFile(Measured()));
    // docs/lines/fibre-measured.csv as its rows read: z (m), temperature (°C), sigma 0.1 K.
    const struct {
        double z, celsius;
        const char* of;
    } rows[] = {{0.25, 179.83, "mean"},  {0.5, 169.71, "surface"}, {0.75, 29.69, "surface"},
                {1, 20.68, "mean"},      {1.5, 20.11, "mean"},     {2.25, 20.50, "surface"},
                {2.5, 21.08, "surface"}, {2.75, 21.29, "mean"},    {3, 21.80, "surface"}};
    // Reference into the chart as drawn after the file was read.
    const Chart& chart = window->Part(LinePart::LineChart)->CurrentChart();
    // Returns the first series with that name, or null.
    auto seriesNamed = [&chart](const QString& name) -> const ChartSeries* {
        for (const ChartSeries& series : chart.series)
            if (series.name == name)
                return &series;
        return nullptr;
    };
    // An error bar is an unnamed series of two points at one z; there is one per row.
    std::size_t bars = 0;
    for (const ChartSeries& series : chart.series)
        bars += series.name.isEmpty() && series.points.size() == 2 && series.points[0].x() == series.points[1].x();
    QCOMPARE(bars, std::size(rows));
    // Each kind of point has its own series, "Measured mean" or "Measured surface", drawn as
    // marked points with no line, in the file's order.
    for (const char* of : {"mean", "surface"}) {
        const ChartSeries* circles = seriesNamed(QStringLiteral("Measured %1").arg(QLatin1String(of)));
        QVERIFY2(circles, of);
        QVERIFY(circles->markPoints);
        QCOMPARE(circles->style, Qt::NoPen);
        std::size_t next = 0;
        for (const auto& row : rows) {
            if (QLatin1String(row.of) != QLatin1String(of))
                continue;
            QVERIFY(next < circles->points.size());
            const QPointF point = circles->points[next++];
            // The °C of the file, read to K and back: a rounding's worth.
            QVERIFY2(std::fabs(point.x() - row.z) < 1e-12 && std::fabs(point.y() - row.celsius) < 1e-9,
                     qPrintable(QStringLiteral("%1 at %2: drawn %3 at %4")
                                    .arg(row.celsius)
                                    .arg(row.z)
                                    .arg(point.y())
                                    .arg(point.x())));
            // The bar spans the point ± its sigma of 0.1 K.
            bool barred = false;
            for (const ChartSeries& series : chart.series)
                barred = barred || (series.name.isEmpty() && series.points.size() == 2 &&
                                    series.points[0] == QPointF(point.x(), point.y() - 0.1) &&
                                    series.points[1] == QPointF(point.x(), point.y() + 0.1));
            QVERIFY2(barred, qPrintable(QStringLiteral("no ±0.1 K bar at z = %1").arg(row.z)));
            // Each point also carries a mark without a label.
            QVERIFY(std::any_of(chart.marks.begin(), chart.marks.end(),
                                [&](const ChartMark& mark) { return mark.point == point && mark.label.isEmpty(); }));
        }
        // No points drawn beyond those of the file.
        QCOMPARE(next, circles->points.size());
    }
    // The file has no axis rows, so there is no axis series.
    QVERIFY(!seriesNamed(QStringLiteral("Measured axis")));
    // Where the chart puts them on the screen: the plot's own mapping of the measured values.
    const ChartLayout layout = window->Part(LinePart::LineChart)->CurrentLayout();
    // The first row maps into the plot area and back to its z.
    const QPointF first = layout.ToPixel(QPointF(0.25, 179.83));
    QVERIFY(layout.plot.contains(first));
    QVERIFY(std::fabs(layout.ToValue(first).x() - 0.25) < 1e-9);

    // Placed by time after entry: at z = t v, the fibre's 66 m/min being 1.1 m/s; 400 K is 126.85 °C.
    QVERIFY(Panel().ReadText(QStringLiteral("t (s),temperature (K),of,sigma (K)\n0.5,400,axis,2\n"),
                             QStringLiteral("clipboard")));
    // Fetched again, as reading the pasted text draws a new chart.
    const Chart& timed = window->Part(LinePart::LineChart)->CurrentChart();
    const ChartSeries* axis = nullptr;
    for (const ChartSeries& series : timed.series)
        if (series.name == QStringLiteral("Measured axis"))
            axis = &series;
    QVERIFY(axis && axis->points.size() == 1);
    // 0.5 s × 1.1 m/s = 0.55 m, and 400 K − 273.15 = 126.85 °C.
    QVERIFY(std::fabs(axis->points[0].x() - 0.55) < 1e-12 && std::fabs(axis->points[0].y() - 126.85) < 1e-9);
    // The bar's height is 4 K, twice the sigma of 2 K.
    QVERIFY(std::any_of(timed.series.begin(), timed.series.end(), [&](const ChartSeries& series) {
        return series.name.isEmpty() && series.points.size() == 2 &&
               std::fabs(series.points[1].y() - series.points[0].y() - 4.0) < 1e-9 &&
               series.points[0].x() == axis->points[0].x();
    }));
}

void LineWindowFitTest::aRefusedFileOrPasteSaysItsLineAndKeepsTheMeasurements()
{
    QVERIFY(Panel().OpenFile(Measured()));
    // The measurements each refused case must leave unchanged.
    const std::vector<TMeasuredPoint> before = Panel().Points();
    TScratchFolder scratch;
    QVERIFY(scratch.IsValid());
    const struct {
        const char* name; // a file's, or empty for the clipboard
        const char* text;
        const char* shown; // how the status begins: the reader's FILE:LINE:
    } cases[] = {
        {"plant.csv", "z (m),temperature (\u00B0C)\n0.5,120\n0.75,hot\n", "plant.csv:3: "},
        {"units.csv", "z (furlong),temperature (\u00B0C)\n0.5,120\n", "units.csv:1: "},
        {"", "z (m),temperature (\u00B0C),of\n0.5,120,core\n", "clipboard:2: "},
    };
    for (const auto& c : cases) {
        bool read = false;
        // A named case is written to a file and opened; the unnamed one is pasted.
        if (*c.name) {
            QFile file(scratch.FilePath(QString::fromLatin1(c.name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(c.text);
            file.close();
            read = Panel().OpenFile(file.fileName());
        } else {
            QApplication::clipboard()->setText(QString::fromUtf8(c.text));
            window->Part(LinePart::PasteMeasurements)->trigger();
            // The paste action returns nothing, so a read would show as changed points.
            read = Panel().Points() != before;
        }
        QVERIFY2(!read, c.shown);
        QVERIFY2(Status().startsWith(QString::fromLatin1(c.shown)), qPrintable(Status()));
        // After FILE:LINE: the status must go on to say what was wrong.
        QVERIFY2(Status().size() > static_cast<int>(std::strlen(c.shown)), qPrintable(Status()));
        QVERIFY(Panel().Points() == before);
    }
}

void LineWindowFitTest::theFitIsFitLinesAndApplyIsOneUndoStep()
{
    // A copy taken before the fit, the line FitLine is given for the reference.
    const TLine start = window->Line();
    const QStringList original = Fingerprint(start);
    Fit();
    // The reference: run/'s fit on the same line, measurements and keys.
    const TLineFitReply reference = FitLine(start, *ReadMeasurementFile(Measured().toStdString()).Measurements, Keys());
    QVERIFY(reference.Fit);
    const TLineFit& fit = *Panel().Fit();
    QCOMPARE(fit.Values.size(), reference.Fit->Values.size());
    for (std::size_t k = 0; k < fit.Values.size(); ++k) {
        // Each fitted value must match run/'s: its value, its standard error and whether it is
        // identifiable.
        QCOMPARE(fit.Values[k].Value, reference.Fit->Values[k].Value);
        QCOMPARE(fit.Values[k].StandardError, reference.Fit->Values[k].StandardError);
        QCOMPARE(fit.Values[k].Identifiable, reference.Fit->Values[k].Identifiable);
    }
    // The covariance must be equal element for element.
    QVERIFY(fit.Covariance.Values == reference.Fit->Covariance.Values);
    QStringList expected;
    for (const std::string& line : LineFitLines(*reference.Fit, '.'))
        expected << QString::fromStdString(line);
    // The fit's text is the reference's LineFitLines, one per line.
    QCOMPARE(window->Part(LinePart::FitText)->toPlainText(), expected.join(QLatin1Char('\n')));
    // Its residuals, each measurement's (measured - fitted) / sigma against its z.
    const Chart& residuals = window->Part(LinePart::ResidualChart)->CurrentChart();
    std::size_t drawn = 0;
    for (const ChartSeries& series : residuals.series)
        for (const QPointF& point : series.points) {
            bool found = false;
            for (const TFittedMeasurement& m : reference.Fit->Measurements)
                found = found || (point.x() == m.Z && point.y() == (m.Measurement.Temperature - m.Fitted) / m.Sigma);
            QVERIFY2(found, qPrintable(QStringLiteral("%1 at %2").arg(point.y()).arg(point.x())));
            ++drawn;
        }
    // One point drawn for each of the fit's measurements, none extra.
    QCOMPARE(drawn, reference.Fit->Measurements.size());

    QUndoStack* undo = window->UndoStack();
    const int steps = undo->count();
    window->Part(LinePart::FitApply)->click();
    // Both coefficients change in a single undo step.
    QCOMPARE(undo->count(), steps + 1);
    QVERIFY(window->Modified());
    // The fitted values as the tool's --write-fitted writes them, nothing else moved.
    const TLine written = LineToWrite(*reference.Fit);
    for (const std::string& key : FitKeysOf(start)) {
        const TKeyInLine found = *FindLineKey(start, key);
        // Only the two fitted coefficients may change; every other key must keep the start's
        // value.
        const bool fitted =
            QString::fromStdString(key) == Coefficients[0] || QString::fromStdString(key) == Coefficients[1];
        const TQuantity& now = *QuantityOf(*found.Key, window->Line(), found.Zone);
        const TQuantity& wanted = *QuantityOf(*found.Key, fitted ? written : start, found.Zone);
        QVERIFY2(now.Si == wanted.Si && now.Number == wanted.Number && now.Unit == wanted.Unit, key.c_str());
    }
    // Once applied, the fit can't be applied again.
    QVERIFY(!window->Part(LinePart::FitApply)->isEnabled());
    undo->undo();
    // Undo brings back every number bit for bit and clears the modified flag.
    QCOMPARE(Fingerprint(window->Line()), original);
    QVERIFY(!window->Modified());
    // Redo brings the fitted values back for the save below.
    undo->redo();

    // Saved like any edit, and read back with the fitted values.
    TScratchFolder scratch;
    QVERIFY(scratch.IsValid());
    const QString saved = scratch.FilePath(QStringLiteral("fitted.toml"));
    QVERIFY(window->SaveTo(saved));
    const TLineFileReading reread = ReadLineFile(saved.toStdString());
    QVERIFY(reread.Line);
    for (const QString& key : Coefficients) {
        const TKeyInLine found = *FindLineKey(written, key.toStdString());
        // Compared in SI, as the file may spell the number in its own unit.
        QCOMPARE(QuantityOf(*found.Key, *reread.Line, found.Zone)->Si, QuantityOf(*found.Key, written, found.Zone)->Si);
    }
}

void LineWindowFitTest::theAnswersShowTheFitsUncertaintyAsRunPropagatesIt()
{
    QLineEdit* target = window->Part(LinePart::Target);
    target->setText(QStringLiteral("30"));
    // setText does not emit textEdited, which only a user's edit raises; the signal is sent by
    // hand so the window takes the target as an edit.
    emit target->textEdited(target->text());
    WaitForAnswers();
    Fit();
    // The job ends before what it found is delivered on the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(!Panel().UncertaintyRunning() && !Panel().UncertaintyLines().isEmpty(), FitTimeoutMs);
    // The reference: run/'s propagation of the fit's covariance on the line with the fitted values.
    TLineUncertaintyRequest request;
    // Propagates the fitted covariance with the same target of 30.
    request.Covariance = Panel().Fit()->Covariance;
    request.Target = 30.0;
    const TLine fitted = *Panel().FittedLine();
    const TLineUncertainty linear = PropagateLineUncertainty(fitted, request, '.');
    QVERIFY(!linear.Failure);
    const QString shown = window->AnswersShown();
    bool crossing = false;
    // Every line of run/'s propagation must appear in the answers, and one of them is about
    // reaching 30.
    for (const std::string& line : LineUncertaintyLines(fitted, request, linear, '.')) {
        QVERIFY2(shown.contains(QString::fromStdString(line)), line.c_str());
        crossing = crossing || line.find("reaches 30") != std::string::npos;
    }
    QVERIFY(crossing);
    // Every propagated answer has a positive standard uncertainty.
    for (const TUncertainAnswer& answer : linear.Answers)
        QVERIFY(answer.StandardUncertainty > 0.0);
    // Kept across Apply, which sets the very line they were worked out on; gone on the next edit.
    window->Part(LinePart::FitApply)->click();
    QVERIFY(window->AnswersShown().contains(Panel().UncertaintyLines().front()));
    TLineZoneModel* zones = window->Part(LinePart::ZoneModel);
    // Sets zone 3's coefficient to 30, an edit of the line, which drops the uncertainty lines.
    zones->setData(zones->index(2, ZoneColumnOf("heat_transfer_coefficient")), QStringLiteral("30"), Qt::EditRole);
    WaitForAnswers();
    QVERIFY(Panel().UncertaintyLines().isEmpty());
    QVERIFY(!window->AnswersShown().contains(QStringLiteral("standard uncertainties")));
}

void LineWindowFitTest::cancelAndAnEditDropTheFitUnderWay()
{
    QVERIFY(Panel().OpenFile(Measured()));
    Panel().ChooseKeys(Coefficients);
    // The fit's background job; its probe runs when the work starts.
    TBackgroundJob* job = window->Part(LinePart::FitJob);
    // First pass cancels the held fit, second edits the line under it.
    for (const bool cancel : {true, false}) {
        auto gate = std::make_shared<TGate>();
        // Holds the job's work at the gate until the test opens it.
        job->SetProbe([gate] { gate->Wait(); });
        QVERIFY(Panel().StartFit());
        // Waits until the job's thread is held at the gate.
        QTRY_VERIFY(gate->entered.load());
        if (cancel) {
            QTest::mouseClick(window->Part(LinePart::FitCancel), Qt::LeftButton);
        } else {
            TLineZoneModel* zones = window->Part(LinePart::ZoneModel);
            zones->setData(zones->index(2, ZoneColumnOf("heat_transfer_coefficient")), QStringLiteral("30"),
                           Qt::EditRole);
        }
        // At once, while the fit's work would still run: the window is free.
        QVERIFY(!Panel().Running());
        QVERIFY(window->Part(LinePart::Fit)->isEnabled());
        QVERIFY(!window->Part(LinePart::FitCancel)->isEnabled());
        // Lets the held work go on, after the window has already let it go.
        gate->open = true;
        QTRY_VERIFY_WITH_TIMEOUT(!job->Running(), FitTimeoutMs);
        // Handles any delivery the job queued, so the checks below see what it left.
        QCoreApplication::processEvents();
        QVERIFY(!Panel().Fit());
        QVERIFY(!window->Part(LinePart::FitApply)->isEnabled());
        QCOMPARE(Status(), cancel ? QStringLiteral("Fit cancelled") : QStringLiteral("The line changed: fit again."));
        // Removes the probe so later fits are not held.
        job->SetProbe({});
    }
}

void LineWindowFitTest::aFitThatMissesItsMeasurementsSaysSo()
{
    // The trough's coefficient held at half the plant's: the air gap's alone cannot make up for it.
    TLineZoneModel* zones = window->Part(LinePart::ZoneModel);
    // Row 1 is zone 2, the trough.
    zones->setData(zones->index(1, ZoneColumnOf("heat_transfer_coefficient")), QStringLiteral("400"), Qt::EditRole);
    WaitForAnswers();
    QVERIFY(Panel().OpenFile(Measured()));
    // Only the air gap's coefficient is fitted.
    Panel().ChooseKeys({Coefficients[0]});
    const TLineFitReply reference =
        FitLine(window->Line(), *ReadMeasurementFile(Measured().toStdString()).Measurements, {Keys()[0]});
    QVERIFY(reference.Fit);
    // run/ finds that this fit misses the measurements too.
    QVERIFY(!reference.Fit->FitsTheMeasurements);
    QVERIFY(Panel().StartFit());
    QTRY_VERIFY_WITH_TIMEOUT(!Panel().Running(), FitTimeoutMs);
    QVERIFY(Panel().Fit());
    QVERIFY2(Status().contains(QStringLiteral("does not fit the measurements")), qPrintable(Status()));
    // A fit that misses is still offered to Apply.
    QVERIFY(window->Part(LinePart::FitApply)->isEnabled());
}

void LineWindowFitTest::theKeysLeftOutAreThoseTheFitRefuses()
{
    const TLine& line = window->Line();
    const std::vector<std::string> offered = FitKeysOf(line);
    const TMeasurements measured = *ReadMeasurementFile(Measured().toStdString()).Measurements;
    std::vector<std::string> every;
    // Each readable zone key once per zone, plus each readable wire or material key.
    for (const TLineKey& key : LineKeys())
        if (key.Quantity.Read && key.Table == TLineTable::Zone)
            for (const TZone& zone : line.Zones)
                every.push_back("zone." + zone.Name + "." + key.Name);
        else if (key.Quantity.Read && (key.Table == TLineTable::Wire || key.Table == TLineTable::Material))
            every.push_back(DottedKey(key));
    std::size_t left = 0;
    for (const std::string& key : every)
        if (std::find(offered.begin(), offered.end(), key) == offered.end()) {
            ++left;
            // The reference: run/'s fit refuses it before it marches.
            const TLineFitReply reply = FitLine(line, measured, {key});
            QVERIFY2(!reply.Fit && !reply.Refusal.empty(), key.c_str());
        }
    // The fibre's zone lengths and emissivities of 0 among them, its coefficients offered.
    for (const char* key : {"zone.trough.length", "zone.air.emissivity"})
        QVERIFY2(std::find(offered.begin(), offered.end(), key) == offered.end(), key);
    for (const QString& key : Coefficients)
        QVERIFY(std::find(offered.begin(), offered.end(), key.toStdString()) != offered.end());
    // At least six of the keys are left out.
    QVERIFY(left >= 6);
    // The keys list has one entry for each key offered.
    QCOMPARE(window->Part(LinePart::FitKeys)->count(), static_cast<int>(offered.size()));
}

QTEST_MAIN(LineWindowFitTest)
#include "LineWindowFitTest.moc"
