// The results viewer on a screen of the size the platform gives (the suite
// runs once for each of 1024x768, 1600x1000 and 1920x1080): where it opens
// it leaves the main window's buttons uncovered, it fits the screen, and
// every label and tick text of its charts lies inside its area.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "ui/main/Controls.h"
#include "ui/main/F_Form.h"
#include "ui/main/FolderChoosers.h"
#include "ui/main/Form1.h"
#include "ui/viewer/ResultsViewer.h"

// Each private slot is a Qt Test hook: initTestCase and cleanupTestCase run once around the whole
// case, while init and cleanup run around every test function.
class ViewerLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // The decimal symbol is fixed to '.' for every test; cleanupTestCase hands the choice back
    // with std::nullopt.
    void initTestCase() { SetDecimalSymbol('.'); }
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void init();
    void cleanup();
    void viewersLeaveTheButtonsFreeAndFitTheScreen();

private:
    // All fixtures are held by unique_ptr, so init builds a fresh set for each test and cleanup
    // can destroy them in a chosen order.
    std::unique_ptr<TScratchFolder> scratch;
    std::unique_ptr<RecordingSink> sink;
    std::unique_ptr<TFinishForm> finishForm;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TModalWatchdog> watchdog;
};

void ViewerLayoutTest::init()
{
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    sink = std::make_unique<RecordingSink>();
    watchdog = std::make_unique<TModalWatchdog>([this](QWidget* modal) {
        if (modal != finishForm.get())
            return false;
        finishForm->BitBtn1->click();
        return true;
    });
    form = std::make_unique<TForm1>();
    // Form1 and FinishForm are globals that other code reads, so they must point at these
    // instances while the test runs.
    Form1 = form.get();
    finishForm = std::make_unique<TFinishForm>();
    FinishForm = finishForm.get();
    CentreOnScreen(form.get()); // as at start-up
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

// Teardown runs in reverse: the viewers are closed first, then the globals are cleared before the
// objects they point to are destroyed, so no global is left dangling.
void ViewerLayoutTest::cleanup()
{
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    for (TResultsViewer* viewer : OpenResultsViewers())
        viewer->close();
    // Deferred deletions waiting in the event queue are delivered here, while the forms they may
    // refer to still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    watchdog.reset();
    FinishForm = nullptr;
    Form1 = nullptr;
    finishForm.reset();
    form.reset();
    sink.reset();
    scratch.reset();
}

namespace {

// The rectangle is moved into screen coordinates, because the viewer's frameGeometry is compared
// against it in that same space.
QRect GlobalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// Every text of a chart's layout inside the chart's area.
void CheckTextsInside(const TChartView* view, const char* name)
{
    const ChartLayout layout = view->CurrentLayout();
    for (const ChartText& text : layout.texts) {
        if (text.text.isEmpty())
            continue;
        // The area is widened by half a pixel on each side to absorb rounding. For an area of 0,0
        // 400x300, a text ending at x = 400.4 still passes.
        QVERIFY2(layout.area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(text.rect),
                 qPrintable(QStringLiteral("%1: \"%2\" at %3,%4 %5x%6 outside %7x%8")
                                .arg(QString::fromLatin1(name), text.text)
                                .arg(text.rect.x())
                                .arg(text.rect.y())
                                .arg(text.rect.width())
                                .arg(text.rect.height())
                                .arg(layout.area.width())
                                .arg(layout.area.height())));
    }
}

} // namespace

void ViewerLayoutTest::viewersLeaveTheButtonsFreeAndFitTheScreen()
{
    // availableGeometry leaves out the screen space taken by desktop panels, which is the space a
    // viewer may use.
    const QRect screen = form->screen()->availableGeometry();
    qInfo("screen %dx%d", screen.width(), screen.height());
    form->Edit12->setText(QStringLiteral("result.txt"));
    QTest::mouseClick(form->Start, Qt::LeftButton);
    // The button rectangles are taken once, after the first run, and both viewers are checked
    // against them.
    const QRect buttons[] = {GlobalRect(form->Start), GlobalRect(form->Close)};
    for (int opened = 0; opened < 2; ++opened) {
        // A second file, so that a second viewer opens beside the first.
        const QString name = opened == 0 ? QStringLiteral("result.txt") : QStringLiteral("second.txt");
        if (opened == 1) {
            form->Edit12->setText(name);
            QTest::mouseClick(form->Start, Qt::LeftButton);
        }
        // The viewer opens the file that the preceding Start run wrote to the scratch folder under
        // this name.
        TResultsViewer* viewer = OpenResultsViewer(scratch->FilePath(name), form.get());
        QVERIFY(viewer);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        const QRect frame = viewer->frameGeometry();
        qInfo("viewer %d at %d,%d %dx%d", opened, frame.x(), frame.y(), frame.width(), frame.height());
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
        for (const QRect& button : buttons)
            QVERIFY(!frame.intersects(button));
        // The size it got holds its layout: no widget is squeezed over another.
        const QSize needed = viewer->layout()->totalMinimumSize();
        // If the layout needs more space than the viewer got, its widgets would overlap.
        QVERIFY2(needed.width() <= viewer->width() && needed.height() <= viewer->height(),
                 qPrintable(QStringLiteral("needs %1x%2").arg(needed.width()).arg(needed.height())));
        // The charts: every tab's texts inside its area, whatever size the viewer got.
        viewer->TargetEdit->setText(QStringLiteral("60"));
        // Each tab is made current and the events are processed, so that every chart is laid out
        // at its visible size before CurrentLayout is read.
        for (QWidget* page : {static_cast<QWidget*>(viewer->CoolingPage), static_cast<QWidget*>(viewer->DeviationView),
                              viewer->ProfilePage}) {
            viewer->Tabs->setCurrentWidget(page);
            QCoreApplication::processEvents();
        }
        CheckTextsInside(viewer->CoolingView, "cooling");
        CheckTextsInside(viewer->DeviationView, "deviation");
        CheckTextsInside(viewer->ProfileView, "profile");
        // The widgets' own labels and buttons show their texts whole.
        for (const QLabel* label : viewer->findChildren<QLabel*>()) {
            // Word-wrapped labels are skipped because they break their text across lines. The
            // measured advance may exceed the contents width by one pixel.
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
                continue;
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width() + 1,
                     qPrintable(label->text()));
        }
        // A button narrower than its size hint would clip its text. Check boxes are only checked
        // while they are visible.
        for (const QPushButton* button : viewer->findChildren<QPushButton*>())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        for (const QCheckBox* check : viewer->findChildren<QCheckBox*>())
            if (check->isVisible())
                QVERIFY2(check->width() >= check->sizeHint().width(), qPrintable(check->text()));
    }
    const std::vector<TResultsViewer*> viewers = OpenResultsViewers();
    // Exactly two viewers must be open, one for each file.
    QCOMPARE(viewers.size(), std::size_t{2});
    // The viewers must have different top-left corners, so the second does not hide the first.
    QVERIFY(viewers[0]->frameGeometry().topLeft() != viewers[1]->frameGeometry().topLeft());
    // No messages may have reached the sink during the test.
    QVERIFY(sink->messages.empty());
}

QTEST_MAIN(ViewerLayoutTest)
#include "ViewerLayoutTest.moc"
