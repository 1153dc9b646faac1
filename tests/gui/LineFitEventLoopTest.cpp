// The measurements' file dialog as the user meets it: the program's own
// start-up and message loop, the real dialog given a file as a user types
// one; a refused file said in place with no box, then the plant's file
// read, fitted, applied and saved from the File menu (see EventLoopScript.h).

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "EventLoopScript.h"
#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"
#include "ui/line/LineMeasurementsPanel.h"
#include "ui/line/LineStartUp.h"
#include "ui/line/LineWindow.h"

namespace {

QApplication& Application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// The window is made by RunLineWindow's start-up, not by the test, so each step finds it among the
// top-level widgets; it is null until start-up has made one, which is why the first step's
// condition tests it before anything else.
TLineWindow* Window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TLineWindow*>(widget))
            return window;
    return nullptr;
}

// Counts the dialog as open only while it is both the active modal widget and visible, and gives
// null otherwise, so step conditions can poll it without ever touching a dialog that is not up.
QFileDialog* DialogOpen()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// File > Open measurements…, then the path typed into the dialog and Return.
void OpenMeasurements(TScript& script, const QString& path)
{
    // Waits for an idle window, with no modal widget and no answers pending, before triggering the
    // menu action; the second visit, after the refusal, relies on the same wait.
    script.Add({QStringLiteral("the window, idle"),
                [] { return Window() && !QApplication::activeModalWidget() && !Window()->AnswersPending(); },
                [] { Window()->Part(LinePart::OpenMeasurements)->trigger(); }});
    script.Add({QStringLiteral("the measurements' file dialog"), [] { return DialogOpen() != nullptr; },
                [path] {
                    // The name field of Qt's widget-based file dialog is found by its object name;
                    // text set and Return pressed is what accepts the file, as a user would.
                    auto* name = DialogOpen()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    name->setFocus();
                    name->setText(path);
                    QTest::keyClick(name, Qt::Key_Return);
                }});
}

} // namespace

class LineFitEventLoopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void aFileChosenInTheDialogIsReadFittedAppliedAndSaved();
};

void LineFitEventLoopTest::initTestCase()
{
    SetDecimalSymbol('.');
    // Static so the settings folder outlives initTestCase and serves the whole run; a local
    // directory would be removed on return.
    static QTemporaryDir settings;
    QVERIFY(settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
}

void LineFitEventLoopTest::aFileChosenInTheDialogIsReadFittedAppliedAndSaved()
{
    TScratchFolder scratch;
    QVERIFY(scratch.IsValid());
    const QString copy = scratch.FilePath(QStringLiteral("fibre.toml"));
    QVERIFY(QFile::copy(QString::fromStdString(FibreLinePath().string()), copy));
    // Owner read and write are set so the save from the File menu can overwrite the copy whatever
    // permissions the example had.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const QString bad = scratch.FilePath(QStringLiteral("bad.csv"));
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("z (m),temperature (K)\n0.5,400\n0.75,hot\n");
    }
    const QString measured = QString::fromStdString((FibreLinePath().parent_path() / "fibre-measured.csv").string());
    QString refusal;
    // Filled by the steps inside the message loop and checked only after RunLineWindow returns.
    std::size_t rows = 0;
    TScript script;
    OpenMeasurements(script, bad);
    script.Add(
        {QStringLiteral("the refusal beside the buttons, and no box"),
         [] { return !QApplication::activeModalWidget() && !Window()->Part(LinePart::FitStatus)->text().isEmpty(); },
         [&] { refusal = Window()->Part(LinePart::FitStatus)->text(); }});
    OpenMeasurements(script, measured);
    script.Add({QStringLiteral("the measurements read"),
                [] { return !QApplication::activeModalWidget() && Window()->Measurements().Measurements(); },
                [&] {
                    rows = Window()->Measurements().Measurements()->Rows.size();
                    // Only the air gap's and the trough's coefficients are fitted; zone 2 keeps
                    // its 25, checked at the end.
                    Window()->Measurements().ChooseKeys({QStringLiteral("zone.air gap.heat_transfer_coefficient"),
                                                         QStringLiteral("zone.trough.heat_transfer_coefficient")});
                    QTest::mouseClick(Window()->Part(LinePart::Fit), Qt::LeftButton);
                }});
    // The fit's marches may take most of a minute on a loaded machine: each
    // of these steps waits five seconds at most, under the script's ten.
    auto polls = std::make_shared<int>(0);
    // One counter is shared by all 18 steps; each passes when the fit has stopped or after 250
    // polls, and resets the counter for the next, so the steps together allow 18 × 5 = 90 s.
    for (int wait = 0; wait < 18; ++wait)
        script.Add({QStringLiteral("the fit under way"),
                    [polls] { return ++*polls > 250 || !Window()->Measurements().Running(); },
                    [polls] { *polls = 0; }});
    // Apply is enabled only once the fit is done; applying then saving leaves the line unmodified,
    // which the next step waits for.
    script.Add({QStringLiteral("the fit done"), [] { return Window()->Part(LinePart::FitApply)->isEnabled(); },
                [] {
                    QTest::mouseClick(Window()->Part(LinePart::FitApply), Qt::LeftButton);
                    Window()->Part(LinePart::Save)->trigger();
                }});
    // Closing the window ends the message loop, so RunLineWindow returns its status.
    script.Add({QStringLiteral("the line saved"),
                [] { return !QApplication::activeModalWidget() && !Window()->Modified(); }, [] { Window()->close(); }});
    // Runs the program's own start-up and message loop on the copy; the script's steps fire from
    // inside it.
    const int status = RunLineWindow(Application(), {copy});
    QVERIFY2(script.failures.isEmpty(), qPrintable(script.failures.join(QStringLiteral("; "))));
    QVERIFY2(script.Finished(), qPrintable(QStringLiteral("stopped before ") + script.Reached()));
    QCOMPARE(status, 0);
    QVERIFY2(refusal.startsWith(QStringLiteral("bad.csv:3: ")), qPrintable(refusal));
    QCOMPARE(rows, std::size_t{9});
    // The saved file holds the fitted coefficients, no longer the guesses of 15 and 800.
    const TLineFileReading saved = ReadLineFile(copy.toStdString());
    QVERIFY(saved.Line);
    QVERIFY(saved.Line->Zones[0].HeatTransferCoefficient.Si != 15.0);
    QVERIFY(saved.Line->Zones[1].HeatTransferCoefficient.Si != 800.0);
    QCOMPARE(saved.Line->Zones[2].HeatTransferCoefficient.Si, 25.0);
}

QTEST_MAIN(LineFitEventLoopTest)
#include "LineFitEventLoopTest.moc"
