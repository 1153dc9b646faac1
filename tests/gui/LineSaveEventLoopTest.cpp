// Save's boxes as the user meets them: the program's own start-up and
// message loop, the real box with its icon and the program's name, each
// answered as a user would (see EventLoopScript.h).

#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "EventLoopScript.h"
#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "tests/support/ExampleLines.h"
#include "ui/line/LineStartUp.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineZoneModel.h"

namespace {

// QTEST_MAIN builds a QApplication for a widget test, so the cast holds.
QApplication& Application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// Gives the first top-level TLineWindow, or nullptr while none exists, so conditions can test it
// before actions dereference it.
TLineWindow* Window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TLineWindow*>(widget))
            return window;
    return nullptr;
}

// Counts only a visible QMessageBox that is the active modal widget; any other modal dialog, or a
// box not yet shown, gives nullptr.
QMessageBox* BoxOpen()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class LineSaveEventLoopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void aRefusedValueStopsTheSaveInAWarningBox();
};

void LineSaveEventLoopTest::initTestCase()
{
    // Numbers read with a point during the run; cleanupTestCase hands the choice back with
    // nullopt.
    SetDecimalSymbol('.');
    // Static, so the folder lasts as long as QSettings points into it.
    static QTemporaryDir settings;
    QVERIFY(settings.isValid());
    // User-scope settings go to the temporary folder, leaving the user's own settings alone.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
}

void LineSaveEventLoopTest::aRefusedValueStopsTheSaveInAWarningBox()
{
    TScratchFolder scratch;
    QVERIFY(scratch.IsValid());
    const QString copy = scratch.FilePath(QStringLiteral("steel-rod.toml"));
    QVERIFY(QFile::copy(QString::fromStdString(ExampleLinePath("steel-rod").string()), copy));
    // QFile::copy carries the example's permissions over, so the owner is given write access for
    // the save to be attempted.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // These bytes are compared at the end to show that the refused save wrote nothing.
    const QByteArray before = FileBytes(copy);
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    TScript script;
    // Once the window is up and no box is open, zone 1 gets an emissivity of 2, which the save
    // refuses, and Ctrl+S is pressed.
    script.Add({QStringLiteral("the line window shown"),
                [] { return Window() && Window()->isVisible() && !QApplication::activeModalWidget(); },
                [] {
                    TLineZoneModel* zones = Window()->Part(LinePart::ZoneModel);
                    zones->setData(zones->index(0, ZoneColumnOf("length")), QStringLiteral("7 m"), Qt::EditRole);
                    zones->setData(zones->index(0, ZoneColumnOf("emissivity")), QStringLiteral("2"), Qt::EditRole);
                    Window()->activateWindow();
                    QTest::keyClick(Window(), Qt::Key_S, Qt::ControlModifier);
                }});
    // The refusal's title, text and icon are kept for the checks after the loop, then Ok closes
    // the box.
    script.Add({QStringLiteral("the box that says the save was refused"), [] { return BoxOpen() != nullptr; },
                [&] {
                    QMessageBox* box = BoxOpen();
                    title = box->windowTitle();
                    text = box->text();
                    icon = box->icon();
                    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                }});
    // The refused save leaves the window modified, so closing it raises the unsaved-changes
    // question.
    script.Add({QStringLiteral("the window with its changes"),
                [] { return !QApplication::activeModalWidget() && Window() && Window()->Modified(); },
                [] { Window()->close(); }});
    script.Add({QStringLiteral("the question about the changes"), [] { return BoxOpen() != nullptr; },
                [] { QTest::mouseClick(BoxOpen()->button(QMessageBox::Discard), Qt::LeftButton); }});
    // Runs the program's own start-up with the copy as argument; the script's steps act inside its
    // loop.
    const int status = RunLineWindow(Application(), {copy});
    QVERIFY2(script.failures.isEmpty(), qPrintable(script.failures.join(QStringLiteral("; "))));
    QVERIFY2(script.Finished(), qPrintable(QStringLiteral("stopped before ") + script.Reached()));
    QCOMPARE(status, 0);
    QCOMPARE(title, QStringLiteral("Vorelda Line"));
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY2(text.startsWith(QStringLiteral("The line is not saved")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("zone 1 emissivity:")), qPrintable(text));
    QCOMPARE(FileBytes(copy), before);
}

QTEST_MAIN(LineSaveEventLoopTest)
#include "LineSaveEventLoopTest.moc"
