// The coefficient's editor as its user meets it: the program's own start-up
// and message loop, the real dialog opened by the zones' Coefficient
// command, a model chosen and the air's speed typed, OK clicked; then Undo
// from the Edit menu. A script polled from a timer inside the loop waits
// for each step's condition, then acts; a step that never comes fails the
// test and ends the loop instead of hanging it.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include <memory>
#include <string>

#include "EventLoopScript.h"
#include "GuiTestSupport.h"
#include "line/Correlations.h"
#include "platform/DecimalSymbol.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"
#include "ui/line/CoefficientEditor.h"
#include "ui/line/LineStartUp.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineZoneModel.h"
#include "ui/line/LineZonesPanel.h"

namespace {

// The static_cast does no check, so the running core application must be a QApplication;
// RunLineWindow is handed this reference.
QApplication& Application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// Returns the first top-level widget that is a TLineWindow, or null when none is open. Conditions
// call it on every poll because the window is only made inside RunLineWindow, after the script has
// been built.
TLineWindow* Window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TLineWindow*>(widget))
            return window;
    return nullptr;
}

// Null unless the active modal widget is a TCoefficientEditor that is already visible, so a step
// waits until the dialog is on screen, not merely created.
TCoefficientEditor* Editor()
{
    auto* editor = qobject_cast<TCoefficientEditor*>(QApplication::activeModalWidget());
    return editor && editor->isVisible() ? editor : nullptr;
}

} // namespace

class LineCoefficientEventLoopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Undoes the fixed symbol set in initTestCase so that later test cases in the process see the
    // default again.
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }

    void theCoefficientsDialogSetsTheCrossFlowAndUndoTakesItBack();

private:
    // Owned for the whole test case because QSettings keeps pointing at its folder until the
    // process ends.
    std::unique_ptr<QTemporaryDir> settings;
};

void LineCoefficientEventLoopTest::initTestCase()
{
    // The speed is typed as "6 m/s" and the cell is expected to read "at 6 m/s", so the decimal
    // symbol is fixed rather than taken from the system.
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    // The program's start-up reads and writes user settings; pointing them at the temporary folder
    // keeps the run apart from the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineCoefficientEventLoopTest::theCoefficientsDialogSetsTheCrossFlowAndUndoTakesItBack()
{
    const QString fibre = QString::fromStdString(FibreLinePath().string());
    const QString crossFlow = QString::fromUtf8(CoefficientModelName(TCoefficientModel::CrossFlow));
    // Filled by the first step with the line's text as read, then compared with the text after
    // Undo in the last step.
    std::string before;
    TScript script;
    script.Add({QStringLiteral("the line window shown and answered"),
                [] {
                    TLineWindow* window = Window();
                    return window && window->isVisible() && !QApplication::activeModalWidget() &&
                           !window->AnswersPending();
                },
                [&before] {
                    TLineWindow* window = Window();
                    before = WriteLineText(window->Line());
                    // Row 1 is made current so that the Coefficient command, found by its part's
                    // object name, edits that zone and not the first.
                    window->Part(LinePart::ZoneTable)->setCurrentIndex(window->Part(LinePart::ZoneModel)->index(1, 0));
                    window->findChild<QAction*>(QString::fromStdString(ZoneCoefficientPart.Name))->trigger();
                }});
    script.Add(
        {QStringLiteral("the coefficient's dialog"), [] { return Editor() != nullptr; },
         [crossFlow] {
             TCoefficientEditor* editor = Editor();
             // The model is chosen by its displayed name, which must match what
             // CoefficientModelName gives for cross flow.
             editor->findChild<QComboBox*>(QString::fromLatin1(CoefficientPart::Model))->setCurrentText(crossFlow);
             auto* speed = editor->findChild<QLineEdit*>(QString::fromLatin1(CoefficientPart::AirSpeed));
             speed->setFocus();
             QTest::keyClicks(speed, QStringLiteral("6 m/s"));
             QTest::mouseClick(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
         }});
    // Waits until the dialog is closed and the window reports a change. Then it checks the zone's
    // model, its air speed of 6 in SI units, and the cell's text. Finally it triggers Undo.
    script.Add({QStringLiteral("the trough in cross flow"),
                [] { return !QApplication::activeModalWidget() && Window()->Modified(); },
                [&script, crossFlow] {
                    TLineWindow* window = Window();
                    const TZone& trough = window->Line().Zones[1];
                    if (trough.CoefficientModel != TCoefficientModel::CrossFlow || !trough.AirSpeed ||
                        trough.AirSpeed->Si != 6.0)
                        script.Fail(QStringLiteral("the dialog's choice did not reach the line"));
                    auto* zones = window->Part(LinePart::ZoneModel);
                    const QString shown = zones->index(1, ZoneColumnOf("heat_transfer_coefficient")).data().toString();
                    if (shown != crossFlow + QStringLiteral(" at 6 m/s"))
                        script.Fail(QStringLiteral("the cell shows \"%1\"").arg(shown));
                    window->Part(LinePart::Undo)->trigger();
                }});
    // Once Undo has cleared the modified flag, the line's text must equal the text captured before
    // the edit. Closing the window then ends the message loop.
    script.Add({QStringLiteral("the line as it was read"), [] { return !Window()->Modified(); },
                [&script, &before] {
                    if (WriteLineText(Window()->Line()) != before)
                        script.Fail(QStringLiteral("Undo did not give the line back"));
                    Window()->close();
                }});
    // Returns only when the message loop ends, either by the script's last close or by a failed
    // step ending it. The status is the loop's exit code.
    const int status = RunLineWindow(Application(), {fibre});
    // Failures are reported first, then whether every step was reached, so the message names the
    // step the script stopped before.
    QVERIFY2(script.failures.isEmpty(), qPrintable(script.failures.join(QStringLiteral("; "))));
    QVERIFY2(script.Finished(), qPrintable(QStringLiteral("stopped before ") + script.Reached()));
    QCOMPARE(status, 0);
}

QTEST_MAIN(LineCoefficientEventLoopTest)
#include "LineCoefficientEventLoopTest.moc"
