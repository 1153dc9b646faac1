// The line window at 1024x700 and at its smallest, in each system of units
// and on each tab, with the example line and a target: every label, field,
// button and table cell shows its text whole, no control lies over another,
// and every text of the charts lies inside its chart.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "tests/support/ExampleLines.h"
#include "platform/DecimalSymbol.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineZoneModel.h"
#include "ui/common/ChartView.h"

namespace {

// The example line's path, converted once to a QString so that Open can take it in every row.
const QString Fibre = QString::fromStdString(FibreLinePath().string());

// The widget's rectangle in screen coordinates, so that widgets with different parents can be
// tested against each other and against the window for overlap and containment.
QRect GlobalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// Builds a failure message from the class name and the shown text, as in QPushButton "Save"; a
// widget of none of the four kinds gets empty quotes.
QString Describe(const QWidget* widget)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->text();
    else if (auto* combo = qobject_cast<const QComboBox*>(widget))
        text = combo->currentText();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text);
}

// A label's text as shown: the mnemonic's marker left out.
QString Shown(QString text)
{
    // A literal "&&" is parked as \x01 so that removing the single markers leaves it standing;
    // "&Save && close" becomes "Save & close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// Whether a widget is on screen: it and its parents visible, and not on a tab not shown.
bool Shown(const QWidget* widget) { return widget->isVisible() && !widget->visibleRegion().isEmpty(); }

// The room a line edit gives its text, as QLineEdit works it out.
int TextRoom(const QLineEdit* edit)
{
    // The style option is filled as the line edit fills it for itself, so the style returns the
    // same contents rectangle the edit draws its text in.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // The frame width counts only when the edit has a frame; a frameless edit gets a line width of
    // 0.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 4; // QLineEdit's own horizontal margin, 2 a side
}

} // namespace

class LineWindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Clears the decimal symbol fixed in initTestCase, so later code sees the system's own symbol
    // again.
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void everythingShowsWhole_data();
    void everythingShowsWhole();

private:
    // A temporary folder that holds the user-scope settings for the whole run, so no real settings
    // are read or written; it is removed when the pointer is destroyed.
    std::unique_ptr<QTemporaryDir> settings;
};

void LineWindowLayoutTest::initTestCase()
{
    // The decimal symbol is fixed to '.' so that the measured texts, and hence their widths, do
    // not depend on the machine's locale.
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineWindowLayoutTest::everythingShowsWhole_data()
{
    QTest::addColumn<bool>("smallest");
    QTest::addColumn<int>("units");
    // Six rows: each of the two sizes with unit indices 0, 1 and 2.
    for (const bool smallest : {false, true})
        for (int units = 0; units < 3; ++units)
            QTest::addRow("%s, units %d", smallest ? "smallest" : "1024x700", units) << smallest << units;
}

void LineWindowLayoutTest::everythingShowsWhole()
{
    QFETCH(bool, smallest);
    QFETCH(int, units);
    // Records any modal box that opens; the record must be empty at the end.
    TModalWatchdog watchdog;
    TLineWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.Open(Fibre));
    window.Part(LinePart::Target)->setText(QStringLiteral("60"));
    window.Part(LinePart::Units)->setCurrentIndex(units);
    // The answers are computed before anything is measured, so the charts and the table hold the
    // answered line's texts.
    window.AnswerNow();
    // A 1x1 request is clamped by Qt to the window's minimum size, so the size is read back rather
    // than assumed.
    if (smallest)
        window.resize(1, 1);
    else
        window.resize(1024, 700);
    QCoreApplication::processEvents();
    const QSize size = window.size();
    qInfo("window %dx%d, least %dx%d", size.width(), size.height(), window.minimumSizeHint().width(),
          window.minimumSizeHint().height());
    // Even the smallest window must fit inside 1024x700.
    QVERIFY(size.width() <= 1024 && size.height() <= 700);
    if (!smallest)
        QCOMPARE(size, QSize(1024, 700));

    // Each tab is shown in turn: widgets on a hidden tab have an empty visible region and are
    // skipped by Shown.
    for (int tab = 0; tab < window.Part(LinePart::Tabs)->count(); ++tab) {
        window.Part(LinePart::Tabs)->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QString where = QStringLiteral("tab %1 at %2x%3").arg(tab).arg(size.width()).arg(size.height());
        std::vector<const QWidget*> controls;
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            if (!Shown(widget))
                continue;
            if (auto* label = qobject_cast<const QLabel*>(widget)) {
                // Word-wrapped labels, empty labels and pixmap labels are skipped, since a
                // single-line advance does not measure them.
                if (!label->wordWrap() && !label->text().isEmpty() && label->pixmap().isNull())
                    QVERIFY2(label->fontMetrics().horizontalAdvance(Shown(label->text())) <=
                                 label->contentsRect().width(),
                             qPrintable(where + QStringLiteral(": ") + Describe(label)));
                controls.push_back(widget);
            } else if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
                // A spin box's inner edit is judged through the spin box's own minimum width; the
                // inner edits of spin boxes and combo boxes stay out of the overlap list, and the
                // outer control stands for them.
                if (!edit->parent()->inherits("QAbstractSpinBox"))
                    QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= TextRoom(edit),
                             qPrintable(where + QStringLiteral(": ") + Describe(edit)));
                if (!edit->parent()->inherits("QAbstractSpinBox") && !edit->parent()->inherits("QComboBox"))
                    controls.push_back(widget);
            } else if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                // Buttons belonging to the tab bar are left to the tab bar.
                if (button->parent()->inherits("QTabBar") || button->inherits("QHeaderView"))
                    continue;
                // The width must reach the full size hint, but the height only the minimum size
                // hint.
                QVERIFY2(button->width() >= button->sizeHint().width(),
                         qPrintable(where + QStringLiteral(": ") + Describe(button)));
                QVERIFY2(button->height() >= button->minimumSizeHint().height(),
                         qPrintable(where + QStringLiteral(": ") + Describe(button)));
                controls.push_back(widget);
            } else if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
                QVERIFY2(combo->width() >= combo->minimumSizeHint().width(),
                         qPrintable(where + QStringLiteral(": ") + Describe(combo)));
                controls.push_back(widget);
            } else if (qobject_cast<const QSpinBox*>(widget)) {
                QVERIFY2(widget->width() >= widget->minimumSizeHint().width(),
                         qPrintable(where + QStringLiteral(": spin box")));
                controls.push_back(widget);
            }
        }
        // No control over another (a control inside another aside) and none out of the window.
        const QRect inside = GlobalRect(&window);
        // Each pair is tested once, because b starts after a. A pair where one widget contains the
        // other is skipped, since such widgets overlap by nature.
        for (std::size_t a = 0; a < controls.size(); ++a) {
            QVERIFY2(inside.contains(GlobalRect(controls[a])),
                     qPrintable(where + QStringLiteral(": out: ") + Describe(controls[a])));
            for (std::size_t b = a + 1; b < controls.size(); ++b) {
                if (controls[a]->isAncestorOf(controls[b]) || controls[b]->isAncestorOf(controls[a]))
                    continue;
                QVERIFY2(!GlobalRect(controls[a]).intersects(GlobalRect(controls[b])),
                         qPrintable(where + QStringLiteral(": ") + Describe(controls[a]) + QStringLiteral(" over ") +
                                    Describe(controls[b])));
            }
        }
        // The chart of the tab: every text inside its area.
        for (const TChartView* view : {window.Part(LinePart::LineChart), window.Part(LinePart::ProfileChart),
                                       window.Part(LinePart::SweepChart)}) {
            if (!Shown(view))
                continue;
            // The area is widened by half a pixel on each side, so a text rectangle that touches
            // the edge at a fractional coordinate still counts as inside.
            const ChartLayout layout = view->CurrentLayout();
            for (const ChartText& text : layout.texts)
                if (!text.text.isEmpty())
                    QVERIFY2(layout.area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(text.rect),
                             qPrintable(where + QStringLiteral(": chart text \"%1\"").arg(text.text)));
        }
    }

    // Every cell and header of the zone table shows whole.
    window.Part(LinePart::Tabs)->setCurrentIndex(0);
    QCoreApplication::processEvents();
    const QTableView* table = window.Part(LinePart::ZoneTable);
    const TLineZoneModel* zones = window.Part(LinePart::ZoneModel);
    // The columns together must fit the viewport, so no horizontal scrolling hides a cell.
    QVERIFY(table->horizontalHeader()->length() <= table->viewport()->width());
    for (int column = 0; column < zones->columnCount(); ++column) {
        const int width = table->columnWidth(column);
        const QString title = zones->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // A title must be strictly narrower than its column.
        QVERIFY2(table->horizontalHeader()->fontMetrics().horizontalAdvance(title) < width, qPrintable(title));
        for (int row = 0; row < zones->rowCount(); ++row) {
            const QString text = zones->index(row, column).data().toString();
            // Six pixels are allowed for cell padding: a text with an advance of 50 needs a column
            // of at least 56.
            QVERIFY2(table->fontMetrics().horizontalAdvance(text) + 6 <= width,
                     qPrintable(QStringLiteral("cell %1,%2 \"%3\" in %4").arg(row).arg(column).arg(text).arg(width)));
        }
    }
    // No modal box may have opened anywhere in the run.
    QVERIFY(watchdog.unexpected.isEmpty());
}

// Creates the application object and runs each slot, with each data row for everythingShowsWhole.
QTEST_MAIN(LineWindowLayoutTest)
#include "LineWindowLayoutTest.moc"
