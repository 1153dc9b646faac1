// The line window on a small screen: at 800x600 and at its least (no larger),
// with a solve's answer shown and with a long reason for stale answers, on
// every tab, no control lies over another where it shows, every label shows
// its text whole (a wrapped one on as many lines as it needs), the chart
// keeps four temperature ticks or more over the data's own range, and a
// stale chart is drawn as stale. The drop-downs' lists show their longest
// entries whole.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "tests/support/ExampleLines.h"
#include "ui/common/ChartView.h"
#include "ui/line/LineWindow.h"

namespace {

// The fibre example's path, made into a QString once and opened by every test that needs a
// three-zone line.
const QString Fibre = QString::fromStdString(FibreLinePath().string());

// The part of a widget on screen, in global coordinates: inside a scroll
// area, what its viewport leaves in view.
QRect ShownRect(const QWidget* widget)
{
    // The visible region is in the widget's own coordinates and leaves out what its ancestors
    // clip. So a 200x40 button with its lower 10 rows scrolled off gives a 200x30 rectangle,
    // placed at the button's global top-left.
    const QRect local = widget->visibleRegion().boundingRect();
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// isVisible alone stays true for a widget scrolled wholly out of a viewport. The empty-region test
// drops such widgets, so they are checked neither for cut text nor for overlap.
bool Shown(const QWidget* widget) { return widget->isVisible() && !widget->visibleRegion().isEmpty(); }

QString Describe(const QWidget* widget)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (auto* combo = qobject_cast<const QComboBox*>(widget))
        text = combo->currentText();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

// The width must be measured on the text as drawn: a lone & marks a shortcut and is not drawn,
// while && draws one &. The doubled ones are parked first, or the removal would take both. "Save
// &As" gives "Save As", and "A&&B" goes to "A\x01B" and back to "A&B".
QString WithoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The controls a user sees, each checked for its text; the answers' box
// among them.
void CheckControls(const TLineWindow& window, const QString& where, std::vector<const QWidget*>& controls)
{
    // findChildren reaches every descendant, including those on tabs not shown; Shown leaves out
    // all but what is in view.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!Shown(widget))
            continue;
        if (auto* label = qobject_cast<const QLabel*>(widget)) {
            // A label with no text, or one showing a pixmap, has nothing to cut. It is not added
            // to the controls either, so it never counts in the overlap check.
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            // A wrapped label is held to the height its text needs at its present content width.
            // An unwrapped one is held to the one-line advance of its drawn text.
            if (label->wordWrap())
                QVERIFY2(label->heightForWidth(label->contentsRect().width()) <= label->contentsRect().height(),
                         qPrintable(where + QStringLiteral(": cut: ") + Describe(label)));
            else
                QVERIFY2(label->fontMetrics().horizontalAdvance(WithoutMnemonic(label->text())) <=
                             label->contentsRect().width(),
                         qPrintable(where + QStringLiteral(": cut: ") + Describe(label)));
            controls.push_back(widget);
        } else if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // Buttons that belong to a tab bar or a scroll bar are those widgets' own arrows. They
            // are neither checked nor counted.
            if (button->parent()->inherits("QTabBar") || button->parent()->inherits("QScrollBar"))
                continue;
            // A button narrower than its size hint may cut its text, so the hint is the least
            // width allowed.
            QVERIFY2(button->width() >= button->sizeHint().width(),
                     qPrintable(where + QStringLiteral(": narrow: ") + Describe(button)));
            controls.push_back(widget);
        } else if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
            // A combo is held only to its minimum size hint, the least width it reports for
            // itself.
            QVERIFY2(combo->width() >= combo->minimumSizeHint().width(),
                     qPrintable(where + QStringLiteral(": narrow: ") + Describe(combo)));
            controls.push_back(widget);
        } else if (qobject_cast<const QLineEdit*>(widget)) {
            // The line edits inside spin boxes and combos are those widgets' editors. The outer
            // widget is counted instead.
            if (!widget->parent()->inherits("QAbstractSpinBox") && !widget->parent()->inherits("QComboBox"))
                controls.push_back(widget);
        } else if (qobject_cast<const QPlainTextEdit*>(widget)) {
            // A text box squeezed below its minimum height would show too few lines; its height is
            // reported on failure.
            QVERIFY2(widget->height() >= widget->minimumHeight(),
                     qPrintable(where + QStringLiteral(": squeezed to %1: ").arg(widget->height()) + Describe(widget)));
            controls.push_back(widget);
        } else if (qobject_cast<const QSpinBox*>(widget) || qobject_cast<const TChartView*>(widget)) {
            // Spin boxes and charts carry no text to check, but they still must not lie under
            // other controls.
            controls.push_back(widget);
        }
    }
}

void CheckNothingOverlaps(const TLineWindow& window, const QString& where)
{
    std::vector<const QWidget*> controls;
    CheckControls(window, where, controls);
    // A failed QVERIFY2 returns from CheckControls only; stopping here keeps one failure from
    // bringing on a flood of overlap messages.
    if (QTest::currentTestFailed())
        return;
    // The window's client area in global coordinates, the same coordinates ShownRect gives, so
    // each control must fit inside it.
    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
    // Each pair is compared once (b starts after a): 10 controls make 45 comparisons.
    for (std::size_t a = 0; a < controls.size(); ++a) {
        QVERIFY2(inside.contains(ShownRect(controls[a])),
                 qPrintable(where + QStringLiteral(": out: ") + Describe(controls[a])));
        for (std::size_t b = a + 1; b < controls.size(); ++b) {
            // A control inside another lies within it by design, as with a label inside a panel
            // that is itself counted, so such pairs are skipped.
            if (controls[a]->isAncestorOf(controls[b]) || controls[b]->isAncestorOf(controls[a]))
                continue;
            // A QRect's right edge is its last pixel inside, so two controls that only abut do not
            // intersect.
            QVERIFY2(!ShownRect(controls[a]).intersects(ShownRect(controls[b])),
                     qPrintable(where + QStringLiteral(": ") + Describe(controls[a]) + QStringLiteral(" over ") +
                                Describe(controls[b])));
        }
    }
}

} // namespace

class LineWindowSmallScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Clears the decimal symbol fixed in initTestCase once every test has run.
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void fitsASmallScreen_data();
    void fitsASmallScreen();
    void chartTicksAtEverySize_data();
    void chartTicksAtEverySize();
    void dropDownListsShowWholeEntries();
    void theSweepPageTakesTheRoomFromTheAnswers();

private:
    // The scratch folder for QSettings; it and the settings in it go away when the test object
    // does.
    std::unique_ptr<QTemporaryDir> settings;
};

void LineWindowSmallScreenTest::initTestCase()
{
    // A fixed point, so tick texts made with '.' match whatever the machine's locale would give.
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    // From here on, user-scope settings are read from and written to the scratch folder. This must
    // come before any window reads them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineWindowSmallScreenTest::fitsASmallScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("stale");
    // Six rows: 800x600, the least (a 1x1 request, which the window's minimum size holds off), and
    // the 1024x700 first size, each plain and with stale answers.
    for (const QSize size : {QSize(800, 600), QSize(1, 1), QSize(1024, 700)})
        for (const bool stale : {false, true})
            QTest::addRow("%dx%d%s", size.width(), size.height(), stale ? ", stale" : "") << size << stale;
}

void LineWindowSmallScreenTest::fitsASmallScreen()
{
    QFETCH(QSize, size);
    QFETCH(bool, stale);
    // Made before the window, so the watchdog is in place for everything the window does.
    TModalWatchdog watchdog;
    TLineWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.Open(Fibre));
    window.Part(LinePart::Target)->setText(QStringLiteral("60"));
    // A target and answers before the resize, so the layout is measured with the answers' text in
    // it.
    window.AnswerNow();
    window.resize(size);
    // Lets the resize and the layout it sets off take effect before anything is measured.
    QCoreApplication::processEvents();
    const QSize least = window.minimumSizeHint();
    qInfo("window %dx%d, least %dx%d", window.width(), window.height(), least.width(), least.height());
    // The least size must fit 800x600, or a small screen could not show the whole window.
    QVERIFY2(least.width() <= 800 && least.height() <= 600,
             qPrintable(QStringLiteral("least %1x%2").arg(least.width()).arg(least.height())));
    // For requests under 800x600 the window may stay as large as 800x600 (its least may be
    // anything up to that); otherwise it must not exceed the request. A 1x1 request allows up to
    // 800x600, and 1024x700 allows up to 1024x700.
    QVERIFY(window.width() <= std::max(size.width(), 800) && window.height() <= std::max(size.height(), 600));

    window.StartSolve();
    // The solve gets up to a minute here, since its marches may be slow on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(!window.SolveRunning(), 60000);
    QTest::qWait(50); // laid out anew for the solve's answer
    QVERIFY(window.Part(LinePart::SolveText)->isVisible());
    // Only with 700 pixels or more must the Solve button be shown with nothing clipped; a shown
    // size equal to its full size means no scrolling was needed.
    if (size.height() >= 700) {
        // Room enough: the solve's buttons whole without scrolling.
        const QPushButton* solve = window.Part(LinePart::Solve);
        QVERIFY(Shown(solve) && ShownRect(solve).size() == solve->size());
    }
    TChartView* chart = window.Part(LinePart::LineChart);
    // The chart must be current before the stale case is set up, so that the change to stale later
    // is the edit's doing.
    QCOMPARE(chart->State(), ChartState::Current);
    if (stale) {
        // A reason as long as any: a field's text that is no quantity.
        QLineEdit* diameter = window.Part(LinePart::Field("wire.diameter"));
        diameter->setFocus();
        diameter->selectAll();
        // Typed over the selection one key at a time, as a user would type it.
        QTest::keyClicks(diameter, QStringLiteral("eight millimetres and a little more, give or take"));
        // Answers are asked for at once, so the stale state and its reason are in place before the
        // layout is checked.
        window.AnswerNow();
        QTest::qWait(50);
        QVERIFY(window.AnswersStale());
        QCOMPARE(chart->State(), ChartState::Stale);
        // A status of more than 60 characters shows that the long reason really is in the status
        // and the layout is checked with it.
        QVERIFY(window.Part(LinePart::Status)->text().size() > 60);
    }
    // Each tab in turn; the processEvents lets the newly shown page lay itself out.
    for (int tab = 0; tab < window.Part(LinePart::Tabs)->count(); ++tab) {
        window.Part(LinePart::Tabs)->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        CheckNothingOverlaps(window,
                             QStringLiteral("tab %1 at %2x%3").arg(tab).arg(window.width()).arg(window.height()));
        // The first tab that fails ends the test, so later tabs add no messages.
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(watchdog.unexpected.isEmpty());
}

void LineWindowSmallScreenTest::chartTicksAtEverySize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x700, the window's first size") << QSize(1024, 700);
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("least") << QSize(1, 1);
}

void LineWindowSmallScreenTest::chartTicksAtEverySize()
{
    QFETCH(QSize, size);
    TLineWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The steel rod, whose temperatures span hundreds of degrees, tests tick choice over a wide
    // range.
    QVERIFY(window.Open(QString::fromStdString(ExampleLinePath("steel-rod").string())));
    window.AnswerNow();
    window.resize(size);
    QCoreApplication::processEvents();
    // The chart's present layout; its y axis gives the tick values and the decimals they are
    // written with.
    const ChartLayout layout = window.Part(LinePart::LineChart)->CurrentLayout();
    QStringList labels;
    for (double value : layout.y.values)
        labels << TickText(value, layout.y.decimals, QLatin1Char('.'));
    const QString shown = labels.join(QLatin1Char(' '));
    // The steel rod runs from 900 C down to its ambients of 25 and 30 C.
    QVERIFY2(labels.size() >= 4, qPrintable(shown));
    // The ticks must start at 0 and end at 800 or 900: round values that span the data's own
    // range.
    QVERIFY2(labels.front() == QStringLiteral("0"), qPrintable(shown));
    QVERIFY2(labels.back() == QStringLiteral("800") || labels.back() == QStringLiteral("900"), qPrintable(shown));
    // The axis ends must stay close to the data, neither far below 0 nor far above 900.
    QVERIFY2(layout.y.low > -50 && layout.y.high < 1200, qPrintable(shown));
}

// At the window's first size, two keys' controls above the map left it
// 25 pixels: the sweep's page takes the answers' room while it shows, and
// gives it back when the chart along the line does.
void LineWindowSmallScreenTest::theSweepPageTakesTheRoomFromTheAnswers()
{
    TModalWatchdog watchdog;
    TLineWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.Open(Fibre));
    window.resize(1024, 700);
    QTest::qWait(50);
    QTabWidget* tabs = window.Part(LinePart::Tabs);
    // The line chart's height on the first tab, taken before the sweep page ever shows.
    const int lineChart = window.Part(LinePart::LineChart)->height();
    tabs->setCurrentWidget(window.Part(LinePart::SweepPage));
    // QTRY because the layout settles over later events; the actual height is printed on failure.
    QTRY_VERIFY2(window.Part(LinePart::SweepViews)->height() >= 150,
                 qPrintable(QString::number(window.Part(LinePart::SweepViews)->height())));
    tabs->setCurrentIndex(0);
    // Back on the first tab, the chart must get back the very height it had.
    QTRY_COMPARE(window.Part(LinePart::LineChart)->height(), lineChart);
}

void LineWindowSmallScreenTest::dropDownListsShowWholeEntries()
{
    TModalWatchdog watchdog;
    TLineWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.Open(Fibre));
    window.resize(800, 600);
    // The sweep page is shown so that its combos are laid out at this size.
    window.Part(LinePart::Tabs)->setCurrentWidget(window.Part(LinePart::SweepPage));
    QCoreApplication::processEvents();
    for (QComboBox* combo : {window.Part(LinePart::SweepKey), window.Part(LinePart::SolveUnknown)}) {
        int longest = 0;
        // Widths are compared in pixels, not characters; ties keep the earlier entry. The scan
        // starts at index 1, taking index 0 as the first candidate.
        for (int index = 1; index < combo->count(); ++index)
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(index)) >
                combo->fontMetrics().horizontalAdvance(combo->itemText(longest)))
                longest = index;
        const QString text = combo->itemText(longest);
        // The longest entry must be wider than half the combo, or the test would pass without it
        // being at risk.
        QVERIFY2(combo->fontMetrics().horizontalAdvance(text) > combo->width() / 2, qPrintable(text));
        combo->showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView* list = combo->view();
        QVERIFY(list->isVisible());
        // Scrolled into view first, so the item's rectangle is the one drawn in the list's
        // viewport.
        list->scrollTo(list->model()->index(longest, 0));
        const QRect item = list->visualRect(list->model()->index(longest, 0));
        // The entry's whole text and the delegate's margins, inside the list.
        QVERIFY2(list->fontMetrics().horizontalAdvance(text) + 6 <= item.width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(text).arg(item.width())));
        // The item must also end inside the viewport, so nothing of it lies past the list's right
        // side.
        QVERIFY2(item.right() <= list->viewport()->width(), qPrintable(text));
        QCOMPARE(list->textElideMode(), Qt::ElideNone);
        // QComboMenuDelegate is a Qt-internal class, so it can only be checked by name.
        QVERIFY2(!combo->itemDelegate()->inherits("QComboMenuDelegate"), qPrintable(text));
        // The popup is closed before the next combo's is opened.
        combo->hidePopup();
        QCoreApplication::processEvents();
    }
    QVERIFY(watchdog.unexpected.isEmpty());
}

QTEST_MAIN(LineWindowSmallScreenTest)
#include "LineWindowSmallScreenTest.moc"
