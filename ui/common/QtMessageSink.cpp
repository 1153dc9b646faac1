#include "ui/common/QtMessageSink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "ui/common/ScreenCentre.h"

namespace {

// A message box placed in the middle of the screen rather than over its
// owner, where a dialog with a parent would open.
class TMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        // The box has its final size only once QMessageBox has handled the event.
        QMessageBox::showEvent(event);
        CentreOnScreen(this);
    }
};

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, std::string_view text)
{
    TMessageBox box(owner);
    // A caption with only a close box, like the program's other windows.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setIcon(icon);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

QString MessageCaption() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

void TQtMessageSink::ShowMessage(std::string_view text)
{
    ShowBox(owner_, QMessageBox::NoIcon, MessageCaption(), text);
}

void TQtMessageSink::ShowErrorReport(std::string_view text)
{
    ShowBox(owner_, QMessageBox::Critical, MessageCaption(), text);
}

void TQtMessageSink::Show(QMessageBox::Icon icon, const QString& caption, std::string_view text)
{
    ShowBox(owner_, icon, caption, text);
}
