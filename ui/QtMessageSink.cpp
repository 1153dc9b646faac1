/*
 * Shows each message as a modal box captioned with the executable's base name, with plain local
 * 8-bit text and one OK button that answers both Enter and Escape. Messages get no icon and error
 * reports the critical one.
 */
#include "ui/QtMessageSink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

void ShowBox(QMessageBox::Icon icon, std::string_view text)
{
    QMessageBox box;
    box.setIcon(icon);
    box.setWindowTitle(MessageCaption());
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

QString MessageCaption()
{
    // completeBaseName drops only the last suffix: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TQtMessageSink::ShowMessage(std::string_view text) { ShowBox(QMessageBox::NoIcon, text); }

void TQtMessageSink::ShowErrorReport(std::string_view text) { ShowBox(QMessageBox::Critical, text); }
