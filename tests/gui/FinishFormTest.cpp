// The completion dialog's keys and placement, and the window's message boxes.

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "ui/main/F_Form.h"
#include "ui/common/QtMessageSink.h"

// Tests of the completion dialog and of the message sink's boxes. init gives each test a fresh
// TFinishForm and cleanup destroys it, so no position or result carries over between tests.
class FinishFormTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysOnTheOpenDialog_data();
    void keysOnTheOpenDialog();
    void closeBoxClosesWithCancelAndTheDialogCanShowAgain();
    void firstShowingIsCentredLaterOnesStayWhereLeft();
    void modalShowingReturnsWhenOkIsPressed();

    void messageBoxes_data();
    void messageBoxes();

private:
    void ShowDialog();

    std::unique_ptr<TFinishForm> dialog;
};

void FinishFormTest::init() { dialog = std::make_unique<TFinishForm>(); }

void FinishFormTest::cleanup() { dialog.reset(); }

// The dialog must be active before keys are sent, or a key click could reach another window's
// focus widget.
void FinishFormTest::ShowDialog()
{
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
}

void FinishFormTest::keysOnTheOpenDialog_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Return presses OK") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter presses OK") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space presses OK") << int(Qt::Key_Space) << true;
    QTest::newRow("Escape does nothing") << int(Qt::Key_Escape) << false;
}

void FinishFormTest::keysOnTheOpenDialog()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    ShowDialog();
    QCOMPARE(QApplication::focusWidget(), dialog->BitBtn1);
    // A result of -1 is neither Accepted nor Rejected, so a key that does nothing leaves -1. That
    // separates "untouched" from "closed with Cancel" in the Escape row.
    dialog->setResult(-1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(dialog->isVisible(), !closes);
    QCOMPARE(dialog->result(), closes ? int(QDialog::Accepted) : -1);
}

void FinishFormTest::closeBoxClosesWithCancelAndTheDialogCanShowAgain()
{
    ShowDialog();
    // close() returns true only when the close was accepted. Closing a dialog this way rejects it,
    // which the next check confirms.
    QVERIFY(dialog->close());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // The second showing must put the focus back on BitBtn1, or Return would not press OK.
    ShowDialog();
    QCOMPARE(QApplication::focusWidget(), dialog->BitBtn1);
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void FinishFormTest::firstShowingIsCentredLaterOnesStayWhereLeft()
{
    ShowDialog();
    const QPoint screenCentre = dialog->screen()->availableGeometry().center();
    const QPoint offset = dialog->geometry().center() - screenCentre;
    // The window's own geometry is compared, not its frame, and a Manhattan distance of 2 is
    // allowed. For example, an offset of (1,1) has length 2 and passes.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 off centre").arg(offset.x()).arg(offset.y())));
    // The arbitrary offset makes the left position differ from the centred one. The dialog is
    // reshown after accept, so an equal pos proves it is not re-centred.
    const QPoint left = dialog->pos() + QPoint(37, -23);
    dialog->move(left);
    dialog->accept();
    ShowDialog();
    QCOMPARE(dialog->pos(), left);
}

void FinishFormTest::modalShowingReturnsWhenOkIsPressed()
{
    bool wasModal = false;
    // exec blocks in its own modal loop, and the watchdog's timer fires inside that loop. There
    // the handler claims only this dialog and presses Return on OK, while any other modal window
    // is left unclaimed and so recorded.
    TModalWatchdog watchdog([&](QWidget* modal) {
        if (modal != dialog.get())
            return false;
        wasModal = true;
        QTest::keyClick(dialog->BitBtn1, Qt::Key_Return);
        return true;
    });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QVERIFY(wasModal);
    QVERIFY(watchdog.unexpected.isEmpty());
}

void FinishFormTest::messageBoxes_data()
{
    QTest::addColumn<bool>("errorReport");
    QTest::addColumn<int>("icon");
    QTest::newRow("message: no icon") << false << int(QMessageBox::NoIcon);
    QTest::newRow("error report: error icon") << true << int(QMessageBox::Critical);
}

void FinishFormTest::messageBoxes()
{
    QFETCH(bool, errorReport);
    QFETCH(int, icon);
    // The box is gone once ShowMessage returns, so its properties are copied while it is open. An
    // icon of -1 means the handler never saw a box.
    struct TSeen {
        bool modal = false;
        int icon = -1;
        QString caption, text;
        QStringList buttons;
        bool okIsDefaultAndEscape = false;
    } seen;
    TModalWatchdog watchdog([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        seen.modal = box->isModal();
        seen.icon = box->icon();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton* button : box->buttons())
            seen.buttons.append(button->text().remove(QLatin1Char('&')));
        seen.okIsDefaultAndEscape = box->buttons().size() == 1 && box->defaultButton() == box->buttons().front() &&
                                    box->escapeButton() == box->buttons().front();
        // Escape closes the box through its escape button.
        QTest::keyClick(box, Qt::Key_Escape);
        return true;
    });
    TQtMessageSink messageSink;
    const char* text = "File can not open!";
    // Either call blocks in the box's modal loop until the watchdog presses Escape.
    if (errorReport)
        messageSink.ShowErrorReport(text);
    else
        messageSink.ShowMessage(text);

    QVERIFY(watchdog.unexpected.isEmpty());
    QVERIFY(seen.modal);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.text, QString::fromLatin1(text));
    // completeBaseName drops only the last suffix, so the caption is the executable's name without
    // its extension.
    QCOMPARE(seen.caption, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(seen.okIsDefaultAndEscape);
}

QTEST_MAIN(FinishFormTest)
#include "FinishFormTest.moc"
