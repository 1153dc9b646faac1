// A section's save as the user meets it: a solid rod made layered in the
// program's own start-up and message loop, and Ctrl+S; the file cannot keep
// its layout for layers, so the real box asks first, is answered Save, and
// the file written anew reads back to the window's line (see
// EventLoopScript.h).

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "EventLoopScript.h"
#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/SameLine.h"
#include "ui/line/LineSectionPanel.h"
#include "ui/line/LineStartUp.h"
#include "ui/line/LineWindow.h"

namespace {

// QTEST_MAIN builds a QApplication for a widget test, so the cast holds.
QApplication& Application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// Gives the first top-level TLineWindow, or nullptr while none exists.
TLineWindow* Window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TLineWindow*>(widget))
            return window;
    return nullptr;
}

// Counts only a visible QMessageBox that is the active modal widget.
QMessageBox* BoxOpen()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

} // namespace

class LineSectionEventLoopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void layersWrittenAnewAreAskedFirstAndReadBack();
};

void LineSectionEventLoopTest::initTestCase()
{
    // Numbers read with a point during the run; cleanupTestCase hands the choice back with
    // nullopt.
    SetDecimalSymbol('.');
    // Static, so the settings folder stays valid for the whole run.
    static QTemporaryDir settings;
    QVERIFY(settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
}

void LineSectionEventLoopTest::layersWrittenAnewAreAskedFirstAndReadBack()
{
    TScratchFolder scratch;
    QVERIFY(scratch.IsValid());
    const QString copy = scratch.FilePath(QStringLiteral("steel-rod.toml"));
    QVERIFY(QFile::copy(QString::fromStdString(ExampleLinePath("steel-rod").string()), copy));
    // QFile::copy keeps the example's permissions, so the owner is given write access for the save
    // to replace the copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QString question;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    TLine saved;
    TScript script;
    // Once the window is up with no box open, the section kind becomes layered and Ctrl+S starts
    // the save.
    script.Add({QStringLiteral("the line window shown"),
                [] { return Window() && Window()->isVisible() && !QApplication::activeModalWidget(); },
                [] {
                    QComboBox* kind = Window()->Part(LinePart::SectionKind);
                    kind->setCurrentIndex(kind->findText(QStringLiteral("layered")));
                    Window()->activateWindow();
                    QTest::keyClick(Window(), Qt::Key_S, Qt::ControlModifier);
                }});
    // The file cannot keep its layout for layers, so a box asks before writing it anew; its text
    // and icon are kept, and Save answers it.
    script.Add({QStringLiteral("the box that asks before writing the file anew"), [] { return BoxOpen() != nullptr; },
                [&] {
                    QMessageBox* box = BoxOpen();
                    question = box->text();
                    icon = box->icon();
                    QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton);
                }});
    // Modified turning false once the box is gone shows the save finished; the window's line is
    // kept to compare with the file.
    script.Add({QStringLiteral("the window saved"),
                [] { return !QApplication::activeModalWidget() && Window() && !Window()->Modified(); },
                [&] {
                    saved = Window()->Line();
                    Window()->close();
                }});
    // Runs the program's own start-up with the copy as argument; the steps act within its loop.
    const int status = RunLineWindow(Application(), {copy});
    QVERIFY2(script.failures.isEmpty(), qPrintable(script.failures.join(QStringLiteral("; "))));
    QVERIFY2(script.Finished(), qPrintable(QStringLiteral("stopped before ") + script.Reached()));
    QCOMPARE(status, 0);
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY2(question.contains(QStringLiteral("anew")), qPrintable(question));
    // The file as written is read back; if the reading fails, Line is empty and Problem says why.
    const TLineFileReading reading = ReadLineFile(copy.toStdString());
    QVERIFY2(reading.Line, reading.Problem.Message.c_str());
    // The 8 mm solid steel rod becomes one carbon-steel layer with the same 8 mm outer diameter.
    QCOMPARE(reading.Line->Layers.size(), std::size_t(1));
    QCOMPARE(reading.Line->Layers[0].Material.Library, std::string("carbon steel"));
    QCOMPARE(reading.Line->Layers[0].OuterDiameter->Number, 8.0);
    // LineDifference compares quantity by quantity; the written texts compare the section as the
    // file's writer gives it.
    const std::string difference = LineDifference(*reading.Line, saved);
    QVERIFY2(difference.empty(), difference.c_str());
    QCOMPARE(WriteLineText(*reading.Line, std::nullopt), WriteLineText(saved, std::nullopt));
}

QTEST_MAIN(LineSectionEventLoopTest)
#include "LineSectionEventLoopTest.moc"
