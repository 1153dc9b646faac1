#include "ui/line/LineDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUndoStack>

#include "platform/MessageSink.h"
#include "report/LineFile.h"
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
    const TLineFileReading reading = ReadLineFile(Local(path));
    if (!reading.Line) {
        ShowMessage(LineProblemText(Local(QDir::toNativeSeparators(path)), reading.Problem));
        return false;
    }
    Replace(*reading.Line, QFileInfo(path).absoluteFilePath(), QString());
    RememberRecent(path);
    return true;
}

bool TLineDocument::SaveTo(const QString& path)
{
    QString reason;
    if (!WriteWholeFile(path, QByteArray::fromStdString(WriteLineText(line_)), reason)) {
        ShowMessage(
            Local(QStringLiteral("Cannot save the line to \"%1\": %2").arg(QDir::toNativeSeparators(path), reason)));
        return false;
    }
    path_ = QFileInfo(path).absoluteFilePath();
    origin_.clear();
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
