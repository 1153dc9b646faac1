/*
 * Helpers for the window tests. TModalWatchdog polls the active modal widget from a 50 ms timer.
 * It offers that widget to the test's handler, and anything the handler does not claim is recorded
 * and closed, so a test that opens an unexpected box fails instead of hanging. TScratchFolder
 * makes a temporary folder the current directory for its lifetime. ReadLines and the Describe
 * functions turn files, descriptors, folder trees and recorded messages into string lists that
 * QCOMPARE can print.
 */
#include "GuiTestSupport.h"

#include "tests/support/ProcessProbes.h"
#include "tests/support/TextLines.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QWidget>

TModalWatchdog::TModalWatchdog(Handler handler) : handler_(std::move(handler))
{
    connect(&timer_, &QTimer::timeout, this, &TModalWatchdog::Poll);
    timer_.start(50);
}

void TModalWatchdog::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // With no modal widget there is nothing to do. A handler returning true has claimed the
    // widget, while an empty handler claims nothing.
    if (!modal || (handler_ && handler_(modal)))
        return;
    // The class name and caption identify the stray window. A dialog is rejected so that its exec
    // returns, and any other modal widget is closed.
    unexpected.append(
        QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle()));
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

TScratchFolder::TScratchFolder() : previous_(QDir::currentPath())
{
    if (folder_.isValid()) {
        // The canonical path is stored so that Path compares equal to what QDir::currentPath
        // reports once this folder is entered.
        path_ = QDir(folder_.path()).canonicalPath();
        // If the folder cannot be entered, entered_ stays false and IsValid reports the failure.
        entered_ = QDir::setCurrent(path_);
    }
}

// The destructor body runs before folder_ is destroyed, so the previous directory is current again
// before the temporary folder is removed.
TScratchFolder::~TScratchFolder() { QDir::setCurrent(previous_); }

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty list, which a later size check then reports.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringList lines;
    // Each byte becomes one character under Latin-1, so no byte sequence can fail to decode.
    for (const std::string& line : SplitLines(std::string_view(bytes.constData(), std::size_t(bytes.size())), "\r\n"))
        lines.append(QString::fromLatin1(line.data(), qsizetype(line.size())));
    return lines;
}

QStringList DescribeOpenDescriptors()
{
    QStringList described;
    for (const auto& [number, target] : OpenDescriptors())
        described.append(QStringLiteral("%1 -> %2").arg(number).arg(QString::fromStdString(target)));
    return described;
}

QStringList DescribeFolderTree(const QString& root)
{
    QStringList described;
    for (const auto& [path, size] : FolderTree(QFile::encodeName(root).toStdString()))
        described.append(QStringLiteral("%1 (%2)").arg(QString::fromStdString(path)).arg(size));
    return described;
}

QStringList Describe(const std::vector<RecordedMessage>& messages)
{
    QStringList described;
    for (const RecordedMessage& message : messages)
        described.append(QString::fromStdString(Describe(message)));
    return described;
}
