#include "ui/line/LineDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QUndoStack>

#include "platform/MessageSink.h"
#include "platform/InputFile.h"
#include "report/LineFile.h"
#include "report/LineFileEdit.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/WholeFile.h"
#include "ui/line/LineStartUp.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowFields.h"
#include "ui/line/LineWindowUndo.h"

namespace {

constexpr int MostRecentFiles = 8;

QSettings Settings() { return QSettings(QStringLiteral("Vorelda"), QStringLiteral("vorelda-line")); }

} // namespace

TLineDocument::TLineDocument(QObject* parent) : QObject(parent), line_(NewLine())
{
    undoStack_ = new QUndoStack(this);
    connect(undoStack_, &QUndoStack::cleanChanged, this, [this] { emit ModifiedChanged(); });
}

bool TLineDocument::Modified() const { return !undoStack_->isClean(); }

void TLineDocument::Change(TLine line, const QString& what, int zoneBefore, int zoneAfter, int typing)
{
    undoStack_->push(new TLineChange([this](const TLine& next, int zone) { Set(next, zone); }, line_, std::move(line),
                                     what, zoneBefore, zoneAfter, typing));
}

void TLineDocument::Set(const TLine& line, int zone)
{
    const bool structure = !SameZones(line, line_);
    line_ = line;
    emit LineSet(zone, structure);
}

int TLineDocument::Typing(const std::string& key)
{
    if (typingKey_ != key) {
        typingKey_ = key;
        ++typing_;
    }
    return typing_;
}

void TLineDocument::EndTyping() { typingKey_.clear(); }

void TLineDocument::Replace(TLine line, const QString& path, const QString& origin)
{
    undoStack_->clear();
    fileText_.clear();
    fileTarget_.reset();
    path_ = path;
    origin_ = origin;
    typingKey_.clear();
    line_ = std::move(line);
    undoStack_->setClean();
    emit Replaced();
}

void TLineDocument::New() { Replace(NewLine(), QString(), QString()); }

void TLineDocument::Adopt(TLine line, const QString& origin) { Replace(std::move(line), QString(), origin); }

bool TLineDocument::Open(const QString& path)
{
    // The text is kept to be edited on saving: read once, what is shown is what is edited.
    std::string text;
    std::string reason;
    TLineFileReading reading;
    if (!ReadFileStart(Local(path), MaxLineFileBytes + 1, text, reason))
        reading = ReadLineFile(Local(path));
    else
        reading = text.size() > MaxLineFileBytes ? ReadLineFile(Local(path)) : ReadLineText(text);
    if (!reading.Line) {
        ShowMessageBox(QMessageBox::Warning, QString::fromUtf8(LineProgramName),
                       Text(LineProblemText(Local(QDir::toNativeSeparators(path)), reading.Problem)));
        return false;
    }
    Replace(*reading.Line, QFileInfo(path).absoluteFilePath(), QString());
    fileText_ = std::move(text);
    fileTarget_ = reading.Target;
    RememberRecent(path);
    return true;
}

namespace {

// Why a file cannot be written, naming the folder when it is the folder
// that refuses new files (a save writes a new file beside the old and
// renames it): a read-only folder would otherwise read as the file's fault.
QString WriteProblem(const QString& path, const QString& reason)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString shown = QStringLiteral("Cannot save the line to \"%1\": ").arg(QDir::toNativeSeparators(path));
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vorelda-XXXXXX")));
    if (QFileInfo(folder).isDir() && !probe.open()) {
        QString why = probe.errorString();
        if (!why.isEmpty())
            why[0] = why[0].toLower();
        return shown +
               QStringLiteral("cannot write into the folder \"%1\": %2").arg(QDir::toNativeSeparators(folder), why);
    }
    if (!QFileInfo(folder).isDir())
        return shown + QStringLiteral("there is no folder \"%1\"").arg(QDir::toNativeSeparators(folder));
    return shown + reason;
}

} // namespace

bool TLineDocument::SaveTo(const QString& path, const std::optional<TQuantity>& target,
                           const std::function<bool(const QString& question)>& confirm)
{
    std::string text;
    if (fileText_.empty()) {
        text = WriteLineText(line_, target);
    } else {
        TLineFileEdit edit = EditLineText(fileText_, line_, target);
        if (!edit.Losses.empty()) {
            QString losses;
            for (const std::string& loss : edit.Losses)
                losses += QStringLiteral("\n\u2022 ") + Text(loss);
            const QString question =
                QStringLiteral("Saving writes %1 anew, without its comments and layout:%2\n\nSave it so?")
                    .arg(QFileInfo(path).fileName(), losses);
            if (!confirm(question))
                return false;
        }
        text = std::move(edit.Text);
    }
    QString reason;
    if (!WriteWholeFile(path, QByteArray::fromStdString(text), reason)) {
        ShowMessageBox(QMessageBox::Critical, QString::fromUtf8(LineProgramName), WriteProblem(path, reason));
        return false;
    }
    path_ = QFileInfo(path).absoluteFilePath();
    origin_.clear();
    fileText_ = std::move(text);
    fileTarget_ = target;
    undoStack_->setClean();
    RememberRecent(path_);
    return true;
}

QString TLineDocument::Title() const
{
    if (!path_.isEmpty())
        return QFileInfo(path_).fileName();
    return origin_.isEmpty() ? QStringLiteral("untitled line") : QStringLiteral("line from %1").arg(origin_);
}

QString TLineDocument::QuestionName() const
{
    return path_.isEmpty() ? QStringLiteral("the untitled line") : QFileInfo(path_).fileName();
}

QString TLineDocument::Folder() const
{
    if (!path_.isEmpty())
        return QFileInfo(path_).absolutePath();
    const QStringList recent = RecentFiles();
    return recent.isEmpty() ? QDir::currentPath() : QFileInfo(recent.front()).absolutePath();
}

QStringList TLineDocument::RecentFiles() const
{
    return Settings().value(QStringLiteral("recentFiles")).toStringList();
}

void TLineDocument::RememberRecent(const QString& path)
{
    QSettings settings = Settings();
    QStringList recent = settings.value(QStringLiteral("recentFiles")).toStringList();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > MostRecentFiles)
        recent.removeLast();
    settings.setValue(QStringLiteral("recentFiles"), recent);
    emit RecentChanged();
}

bool SameZones(const TLine& a, const TLine& b)
{
    if (a.Zones.size() != b.Zones.size())
        return false;
    for (std::size_t z = 0; z < a.Zones.size(); ++z)
        if (a.Zones[z].Name != b.Zones[z].Name)
            return false;
    return true;
}
