// The line window's Save with its real widgets, offscreen: the opened file
// edited in place, refused values never written, the target saved and
// shown again, the folder named when it refuses the file, the status
// without a doubled key, and Open Recent after many opens. No modal box is
// expected: the watchdog fails a test that opens one.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineZoneModel.h"

namespace {

constexpr int AnswerTimeoutMs = 10000;

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SetCell(const TLineWindow& window, int zone, const char* column, const QString& text)
{
    TLineZoneModel* model = window.Part(LinePart::ZoneModel);
    return model->setData(model->index(zone, ZoneColumnOf(column)), text, Qt::EditRole);
}

// A field typed into as the user types, then left.
void Type(const TLineWindow& window, const std::string& key, const QString& text)
{
    QLineEdit* edit = window.Part(LinePart::Field(key));
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class LineWindowSaveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveKeepsTheFileAndReplacesTheChangedValue();
    void refusedValuesAreNotSavedAndSaid();
    void aLayoutThatCannotBeKeptIsAskedFirst();
    void theTargetIsSavedAndShownOnOpen();
    void aFolderThatRefusesTheFileIsNamed();
    void aDuplicateZoneNameIsSaidOnce();
    void openRecentWorksAfterManyOpens();
    void aLayeredSectionKeepsItsLayersThroughAnEdit();

private:
    QString SteelRodCopy();
    std::unique_ptr<TScratchFolder> scratch;
    std::unique_ptr<QTemporaryDir> settings;
    std::unique_ptr<RecordingSink> sink;
    std::unique_ptr<TModalWatchdog> watchdog;
    std::unique_ptr<TLineWindow> window;
};

void LineWindowSaveTest::initTestCase() { SetDecimalSymbol('.'); }

void LineWindowSaveTest::init()
{
    // Recent files go to a fresh folder of each test's, as on a first start.
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    sink = std::make_unique<RecordingSink>();
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window->ConfirmSave = [](const QString&) { return false; };
    window->ChooseSaveFile = [](const QString&, const QString&, const QString&) { return QString(); };
    window->ChooseOpenFile = [](const QString&, const QString&) { return QString(); };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void LineWindowSaveTest::cleanup()
{
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    window.reset();
    watchdog.reset();
    sink.reset();
    scratch.reset();
    settings.reset();
}

QString LineWindowSaveTest::SteelRodCopy()
{
    const QString path = scratch->FilePath(QStringLiteral("steel-rod.toml"));
    QFile::copy(QString::fromStdString(ExampleLinePath("steel-rod").string()), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// A cable's layers give its materials and diameter: the one material's
// fields are closed, so nothing typed there can put a [material] beside its
// [[layer]] tables, and a zone's edit saves into a file that reads back.
void LineWindowSaveTest::aLayeredSectionKeepsItsLayersThroughAnEdit()
{
    const QString path = scratch->FilePath(QStringLiteral("cable.line.toml"));
    QVERIFY(QFile::copy(QString::fromStdString(ExampleLinePath("cable.line").string()), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(window->Open(path));
    for (const char* key : {"wire.diameter", "material.density", "material.conductivity"}) {
        QLineEdit* edit = window->Part(LinePart::Field(key));
        QVERIFY2(!edit->isEnabled(), key);
    }
    QVERIFY(window->Part(LinePart::Field("material.density"))->text().isEmpty());
    QVERIFY(SetCell(*window, 1, "length", QStringLiteral("10 m")));
    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!window->Modified());
    const TLineFileReading reading = ReadLineFile(path.toStdString());
    QVERIFY2(reading.Line, reading.Problem.Message.c_str());
    QCOMPARE(reading.Line->Layers.size(), std::size_t(3));
    QCOMPARE(reading.Line->Zones[1].Length.Si, 10.0);
    QVERIFY(!Bytes(path).contains("[material]"));
}

// The user's fault: Ctrl+S turned the rod's 31 lines into 641.
void LineWindowSaveTest::saveKeepsTheFileAndReplacesTheChangedValue()
{
    const QString path = SteelRodCopy();
    const QByteArray before = Bytes(path);
    QVERIFY(window->Open(path));
    Type(*window, "wire.diameter", QStringLiteral("9 mm"));
    QVERIFY(window->Modified());
    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!window->Modified());
    QByteArray expected = before;
    expected.replace("diameter = \"8 mm\"", "diameter = \"9 mm\"");
    QCOMPARE(Bytes(path), expected);
    QVERIFY(sink->messages.empty());
}

// The user's fault: the screen showed -1 m and an emissivity of 2, the
// file got the values before, and the modified mark went.
void LineWindowSaveTest::refusedValuesAreNotSavedAndSaid()
{
    const QString path = SteelRodCopy();
    const QByteArray before = Bytes(path);
    QVERIFY(window->Open(path));
    Type(*window, "wire.speed", QStringLiteral("2 m/s"));
    QVERIFY(SetCell(*window, 0, "length", QStringLiteral("-1 m")));
    QVERIFY(SetCell(*window, 1, "emissivity", QStringLiteral("2")));
    QVERIFY(window->Modified());
    QVERIFY(!window->Save());
    QCOMPARE(Bytes(path), before);
    QVERIFY(window->Modified());
    QCOMPARE(sink->messages.size(), std::size_t{1});
    const QString message = QString::fromStdString(sink->messages.front().text);
    QVERIFY2(message.contains(QStringLiteral("zone 1 length:")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("zone 2 emissivity:")), qPrintable(message));
}

// An inline [wire] cannot take an edit in place: the user is asked before
// the comments go, and a no keeps the file and the changes.
void LineWindowSaveTest::aLayoutThatCannotBeKeptIsAskedFirst()
{
    const QString path = scratch->FilePath(QStringLiteral("inline.toml"));
    QByteArray text = Bytes(QString::fromStdString(ExampleLinePath("steel-rod").string()));
    text.replace("[wire]\ndiameter = \"8 mm\"\ninitial_temperature = \"900 \xC2\xB0"
                 "C\"\nspeed = \"1 m/s\"\n",
                 "wire = { diameter = \"8 mm\", initial_temperature = 900, speed = 1 }\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QVERIFY(window->Open(path));
    Type(*window, "wire.diameter", QStringLiteral("9 mm"));
    QStringList asked;
    bool answer = false;
    window->ConfirmSave = [&](const QString& question) {
        asked << question;
        return answer;
    };
    QVERIFY(!window->Save());
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.front().contains(QStringLiteral("[wire] is written inline")), qPrintable(asked.front()));
    QCOMPARE(Bytes(path), text);
    QVERIFY(window->Modified());
    answer = true;
    QVERIFY(window->Save());
    QVERIFY(!window->Modified());
    QCOMPARE(Bytes(path).toStdString(), WriteLineText(window->Line()));
    QVERIFY(sink->messages.empty());
}

void LineWindowSaveTest::theTargetIsSavedAndShownOnOpen()
{
    const QString path = SteelRodCopy();
    QVERIFY(window->Open(path));
    QLineEdit* target = window->Part(LinePart::Target);
    QVERIFY(target->text().isEmpty());
    QTest::keyClicks(target, QStringLiteral("400 K"));
    QVERIFY(SetCell(*window, 0, "length", QStringLiteral("7 m")));
    QVERIFY(window->Save());
    const TLineFileReading saved = ReadLineFile(path.toStdString());
    QVERIFY(saved.Line);
    QVERIFY(saved.Target);
    QCOMPARE(saved.Target->Si, 400.0);
    QVERIFY(Bytes(path).endsWith("\n[answers]\ntarget = \"400 K\"\n"));

    TLineWindow reopened;
    QVERIFY(reopened.Open(path));
    QCOMPARE(reopened.Part(LinePart::Target)->text(), QStringLiteral("400 K"));
    QVERIFY(sink->messages.empty());
}

void LineWindowSaveTest::aFolderThatRefusesTheFileIsNamed()
{
    QString folder = scratch->FilePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // The superuser writes into a folder of any permissions, but not into sysfs.
    if (QFile probe(folder + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        folder = QStringLiteral("/sys");
        if (QFile other(folder + QStringLiteral("/probe")); other.open(QIODevice::WriteOnly))
            QSKIP("no folder refuses this user's files");
    }
    const QString path = folder + QStringLiteral("/line.toml");
    QVERIFY(!window->SaveTo(path));
    QFile::setPermissions(scratch->FilePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(sink->messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(sink->messages.front().text),
             QStringLiteral("Cannot save the line to \"%1\": cannot write into the folder \"%2\": permission denied")
                 .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder)));
}

void LineWindowSaveTest::aDuplicateZoneNameIsSaidOnce()
{
    QVERIFY(window->Open(SteelRodCopy()));
    QVERIFY(SetCell(*window, 2, "name", QStringLiteral("air")));
    QTRY_VERIFY_WITH_TIMEOUT(!window->AnswersPending(), AnswerTimeoutMs);
    const QString status = window->Part(LinePart::Status)->text();
    QVERIFY2(status.contains(QStringLiteral("zone 3 has the name \"air\" of zone 1")), qPrintable(status));
    QVERIFY2(!status.contains(QStringLiteral("zone.3.name")), qPrintable(status));
}

// The user's fault: Open Recent stayed greyed out however many files were
// opened and saved, on a first start with no recent files.
void LineWindowSaveTest::openRecentWorksAfterManyOpens()
{
    QMenu* recent = window->Part(LinePart::Recent);
    QVERIFY(recent->menuAction()->isEnabled());
    const QString path = SteelRodCopy();
    QStringList paths;
    for (int k = 0; k < 20; ++k) {
        paths << scratch->FilePath(QStringLiteral("line%1.toml").arg(k));
        QVERIFY(QFile::copy(path, paths.back()));
        QVERIFY(window->Open(paths.back()));
        if (k % 2 == 0)
            QVERIFY(window->SaveTo(paths.back()));
    }
    QVERIFY(recent->menuAction()->isEnabled());
    const QList<QAction*> entries = recent->actions();
    QVERIFY(entries.size() >= 2);
    QVERIFY(entries.size() <= 10);
    QCOMPARE(entries.front()->text(), QDir::toNativeSeparators(paths.back()));
    QVERIFY(entries.front()->isEnabled());
    // The entry opens its file.
    QVERIFY(window->Open(paths.front()));
    recent->actions().at(1)->trigger();
    QCOMPARE(window->Path(), paths.back());
    QVERIFY(sink->messages.empty());
}

QTEST_MAIN(LineWindowSaveTest)
#include "LineWindowSaveTest.moc"
