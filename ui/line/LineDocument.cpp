/*
 * Keeps the line window's one line with its undo stack, its file's path and the file's own text,
 * and builds the whole lines that the section and layer commands put in place. Edits go through
 * Change, which pushes a TLineChange holding the lines before and after and given Set as its way
 * to put a line in place; Set stores it and emits LineSet. Replace, behind New, Adopt and Open,
 * empties the undo stack and emits Replaced instead. SaveTo edits the kept file text when there is
 * one, else writes fresh text, then marks the stack clean; the recent files live in QSettings,
 * newest first.
 */
#include "ui/line/LineDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QUndoStack>

#include <algorithm>
#include <variant>
#include <vector>

#include "platform/MessageSink.h"
#include "platform/InputFile.h"
#include "line/Section.h"
#include "report/LineFile.h"
#include "report/LineFileEdit.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/WholeFile.h"
#include "ui/line/LineStartUp.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowFields.h"
#include "ui/line/LineWindowUndo.h"

namespace {

// RememberRecent drops the oldest entries past this many.
constexpr int MostRecentFiles = 8;

// The same organisation and application names on every call, so RecentFiles and RememberRecent
// read and write one list.
QSettings Settings() { return QSettings(QStringLiteral("Vorelda"), QStringLiteral("vorelda-line")); }

} // namespace

TLineDocument::TLineDocument(QObject* parent) : QObject(parent), line_(NewLine())
{
    undoStack_ = new QUndoStack(this);
    // cleanChanged fires when the stack reaches or leaves its clean index: after setClean in
    // Replace or SaveTo, or on undoing back to the state saved; Modified reads the same index.
    connect(undoStack_, &QUndoStack::cleanChanged, this, [this] { emit ModifiedChanged(); });
}

bool TLineDocument::Modified() const { return !undoStack_->isClean(); }

void TLineDocument::Change(TLine line, const QString& what, int zoneBefore, int zoneAfter, int typing)
{
    // QUndoStack::push runs the command's redo at once, so the new line reaches line_ through Set
    // before Change returns.
    undoStack_->push(new TLineChange([this](const TLine& next, int zone) { Set(next, zone); }, line_, std::move(line),
                                     what, zoneBefore, zoneAfter, typing));
}

void TLineDocument::Set(const TLine& line, int zone)
{
    // Compared before line_ is overwritten, the incoming line against the old; a zone added,
    // removed, moved or renamed makes it true.
    const bool structure = !SameZones(line, line_);
    line_ = line;
    emit LineSet(zone, structure);
}

int TLineDocument::Typing(const std::string& key)
{
    // The same key keeps the run's number and a new key starts the next: three keystrokes in one
    // field give 5, 5, 5, then a keystroke in another field gives 6. EndTyping clears the key, so
    // a later visit to the same field starts a new run too.
    if (typingKey_ != key) {
        typingKey_ = key;
        ++typing_;
    }
    return typing_;
}

void TLineDocument::EndTyping() { typingKey_.clear(); }

void TLineDocument::Replace(TLine line, const QString& path, const QString& origin)
{
    // The stack is cleared first so no command keeps the old line to undo into; setClean after the
    // new line makes it unmodified. line_ is set directly, not through Set, so only Replaced is
    // emitted, not LineSet.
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
    // One byte past the limit tells a file over the limit from one exactly at it; a file that
    // cannot be read here, or is over the limit, is read by path instead, and that reading carries
    // the problem reported.
    if (!ReadFileStart(Local(path), MaxLineFileBytes + 1, text, reason))
        reading = ReadLineFile(Local(path));
    else
        reading = text.size() > MaxLineFileBytes ? ReadLineFile(Local(path)) : ReadLineText(text);
    // Returns before Replace, so on a failed reading the line, its path and its undo history stay
    // as they were.
    if (!reading.Line) {
        ShowMessageBox(QMessageBox::Warning, QString::fromUtf8(LineProgramName),
                       Text(LineProblemText(Local(QDir::toNativeSeparators(path)), reading.Problem)));
        return false;
    }
    // Replace empties fileText_ and fileTarget_, so they are set only after it.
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
    // The probe tries to create a temporary file in the folder and removes it again on leaving; a
    // folder that exists yet takes no new file is blamed, with the system's reason lowercased to
    // continue the sentence.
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
    // A missing folder gets its own message; otherwise the writer's reason stands.
    if (!QFileInfo(folder).isDir())
        return shown + QStringLiteral("there is no folder \"%1\"").arg(QDir::toNativeSeparators(folder));
    return shown + reason;
}

} // namespace

bool TLineDocument::SaveTo(const QString& path, const std::optional<TQuantity>& target,
                           const std::function<bool(const QString& question)>& confirm)
{
    std::string text;
    // No kept text (a new or adopted line) means fresh text. Otherwise the kept text is edited,
    // and each of its Losses, what that text cannot keep as written, becomes a bulleted line of
    // the question; declining returns false with nothing written.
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
    // On a failed write nothing below runs: the path, the kept text and the clean mark all stay,
    // so the line still shows as modified.
    if (!WriteWholeFile(path, QByteArray::fromStdString(text), reason)) {
        ShowMessageBox(QMessageBox::Critical, QString::fromUtf8(LineProgramName), WriteProblem(path, reason));
        return false;
    }
    // The line now belongs to this file: its absolute path, no origin, the written text kept for
    // the next save to edit, and the target it holds.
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
    // Examples: a path gives "pipe.line", an untitled line with origin "run 3" gives "line from
    // run 3", one with no origin "untitled line".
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
    // Untitled: the folder of the newest recent file, else the process's current directory.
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
    // An entry already listed moves to the front: [a, b, c] and opening b gives [b, a, c]; paths
    // are made absolute first so one file is never listed twice by two spellings.
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > MostRecentFiles)
        recent.removeLast();
    settings.setValue(QStringLiteral("recentFiles"), recent);
    emit RecentChanged();
}

// Only names and their order count; zones whose contents differ still match.
bool SameZones(const TLine& a, const TLine& b)
{
    if (a.Zones.size() != b.Zones.size())
        return false;
    for (std::size_t z = 0; z < a.Zones.size(); ++z)
        if (a.Zones[z].Name != b.Zones[z].Name)
            return false;
    return true;
}

const TLineKey* GivenBoreKey(const TLine& line)
{
    // The first of BoreKeys, in their order, for which the line yields a quantity.
    for (const TLineKey* key : BoreKeys())
        if (QuantityOf(*key, line))
            return key;
    return nullptr;
}

namespace {

// Standard dimension ratio: outer diameter over wall thickness, as WithBoreGivenAs computes it.
constexpr double NewPipeSdr = 11.0;
constexpr double NewBoreCoefficient = 10.0; // W/(m²·K): still air
constexpr double NewBoreAmbient = 20.0;     // °C
// The digits RoundedIn keeps for a bore converted from SI.
constexpr int ConvertedDigits = 6;

// The bore key that writes member, found by writing each into a blank line.
const TLineKey& BoreKeyOf(std::optional<TQuantity> TWire::*member)
{
    // Writing into a blank probe sets only the member that key writes, so the first key whose
    // write leaves member set is the one; none found falls back to the first key.
    for (const TLineKey* key : BoreKeys()) {
        TLine probe;
        QuantityOf(*key, probe);
        if ((probe.Wire.*member).has_value())
            return *key;
    }
    return *BoreKeys().front();
}

void ClearBore(TWire& wire)
{
    wire.Bore.reset();
    wire.WallThickness.reset();
    wire.Sdr.reset();
}

// The length si in the unit the wire's diameter is written in.
TQuantity LengthLikeDiameter(const TLine& line, double si)
{
    // The metre when the diameter was written with no unit.
    const TUnit& unit = line.Wire.Diameter.Unit ? *line.Wire.Diameter.Unit : Units::Metre;
    return RoundedIn(QuantityFromSi(si, TQuantityKind::Length), unit, ConvertedDigits);
}

// The bore's radius of a section SectionOf makes, else 0.
double InnerRadius(const TLine& line)
{
    const auto section = SectionOf(line);
    const auto* made = std::get_if<TSection>(&section);
    // 0 when SectionOf yields no TSection, or one without layers.
    return made && !made->Layers.empty() ? made->Layers.front().Inner : 0.0;
}

std::string NewLayerName(const TLine& line)
{
    // Counts up from one past the number of layers, past names taken: with "layer 2" and "layer 3"
    // it tries "layer 3", then returns "layer 4".
    for (std::size_t number = line.Layers.size() + 1;; ++number) {
        const std::string name = "layer " + std::to_string(number);
        if (std::none_of(line.Layers.begin(), line.Layers.end(),
                         [&name](const TLayer& layer) { return layer.Name == name; }))
            return name;
    }
}

} // namespace

TSectionKind SectionKindOf(const TLine& line)
{
    // Layered by its layers, hollow by any bore key given.
    if (!line.Layers.empty())
        return GivenBoreKey(line) ? TSectionKind::LayeredHollow : TSectionKind::Layered;
    return GivenBoreKey(line) ? TSectionKind::Hollow : TSectionKind::Solid;
}

TLine WithSectionKind(const TLine& line, TSectionKind kind)
{
    TLine next = line;
    // Read from the line as it was, before the section changes below alter what SectionOf would
    // make.
    const double inner = InnerRadius(line);
    const bool layered = kind == TSectionKind::Layered || kind == TSectionKind::LayeredHollow;
    const bool hollow = kind == TSectionKind::Hollow || kind == TSectionKind::LayeredHollow;
    // Leaving layers, the first layer's material becomes the one material; entering them, one
    // layer takes the one material and the outer diameter.
    if (!layered && !line.Layers.empty()) {
        next.Material = line.Layers.front().Material;
        next.Layers.clear();
    }
    if (layered && line.Layers.empty()) {
        TLayer core;
        core.Name = hollow ? "wall" : "core";
        core.Material = line.Material;
        core.OuterDiameter = line.Wire.Diameter;
        next.Layers.push_back(std::move(core));
        // Unused beside layers, and so unset as a file of layers reads.
        next.Material = {};
    }
    // The bore is always cleared and rebuilt: a solid section also loses its bore surface; a
    // layered one keeps an existing bore as a diameter, 2 × the inner radius in the diameter's
    // unit; an unlayered one keeps the wire as it was, bore key included.
    ClearBore(next.Wire);
    if (!hollow) {
        next.BoreSurface.reset();
    } else if (inner > 0.0 && layered) {
        next.Wire.Bore = LengthLikeDiameter(line, 2.0 * inner);
    } else if (inner > 0.0) {
        next.Wire = line.Wire;
    } else if (layered) {
        // Half the first layer's diameter, the layer keeping its own thickness or end.
        const auto section = SectionOf(next);
        const auto* made = std::get_if<TSection>(&section);
        // The first layer's outer value from SectionOf of the new line; if that yields no section,
        // half the wire's diameter, e.g. 10 mm for 20 mm.
        next.Wire.Bore = LengthLikeDiameter(line, made ? made->Layers.front().Outer : line.Wire.Diameter.Si / 2.0);
    } else {
        // A new pipe with no bore to carry over is given by its ratio alone.
        next.Wire.Sdr = QuantityIn(NewPipeSdr, Units::PureNumber);
    }
    if (layered)
        FitDiameter(next);
    return next;
}

TLine WithBoreGivenAs(const TLine& line, const TLineKey& key)
{
    TLine next = line;
    // Both radii come from the line before its bore keys are cleared.
    const double inner = InnerRadius(line);
    const double outer = line.Wire.Diameter.Si / 2.0;
    ClearBore(next.Wire);
    TQuantity* given = QuantityOf(key, next);
    // With an outer radius of 10 mm and an inner of 8 mm: bore 16 mm, wall 2 mm, ratio 2 × 10 / 2
    // = 10. With no section made the inner radius is 0, giving bore 0, wall 10 mm and ratio 2.
    if (&key == &BoreKeyOf(&TWire::Bore))
        *given = LengthLikeDiameter(line, 2.0 * inner);
    else if (&key == &BoreKeyOf(&TWire::WallThickness))
        *given = LengthLikeDiameter(line, outer - inner);
    else
        *given = RoundedIn(QuantityFromSi(2.0 * outer / (outer - inner), key.Kind), Units::PureNumber, ConvertedDigits);
    return next;
}

TLine WithBoreConvecting(const TLine& line, bool convecting)
{
    TLine next = line;
    if (!convecting)
        next.BoreSurface.reset();
    else if (!next.BoreSurface)
        next.BoreSurface = TBoreSurface{QuantityIn(NewBoreCoefficient, Units::WattPerSquareMetreKelvin),
                                        QuantityIn(NewBoreAmbient, Units::Celsius)};
    return next;
}

TLine WithLayerAdded(const TLine& line, std::size_t after)
{
    TLine next = line;
    // Placed after layer, clamped to the end: with three layers, after 1 inserts at 2 and after 5
    // at 3; with none, at 0.
    const std::size_t at = std::min(after + 1, next.Layers.size());
    TLayer layer;
    layer.Name = NewLayerName(line);
    // The material of layer after, clamped to the last layer, or the one material when there are
    // none.
    if (!line.Layers.empty())
        layer.Material = line.Layers[std::min(after, line.Layers.size() - 1)].Material;
    else
        layer.Material = line.Material;
    // A tenth of the wire's diameter in millimetres, two digits kept: 20 mm across gives 2 mm.
    layer.Thickness =
        RoundedIn(QuantityFromSi(line.Wire.Diameter.Si / 10.0, TQuantityKind::Length), Units::Millimetre, 2);
    // A layer put inside others given by their outer diameters must end inside them too.
    if (at < next.Layers.size() && next.Layers[at].OuterDiameter) {
        const auto section = SectionOf(line);
        // The new layer's thickness becomes half the span between outer and inner of the layer
        // that will lie outside it, taken from SectionOf of the old line.
        if (const auto* made = std::get_if<TSection>(&section); made && at < made->Layers.size()) {
            const TSectionLayer& outside = made->Layers[at];
            layer.Thickness = LengthLikeDiameter(line, (outside.Outer - outside.Inner) / 2.0);
        }
    }
    next.Layers.insert(next.Layers.begin() + static_cast<std::ptrdiff_t>(at), std::move(layer));
    FitDiameter(next);
    return next;
}

TLine WithLayerRemoved(const TLine& line, std::size_t layer)
{
    TLine next = line;
    // An index out of range, or the only layer, leaves the layers as they are; FitDiameter still
    // runs.
    if (layer < next.Layers.size() && next.Layers.size() > 1)
        next.Layers.erase(next.Layers.begin() + static_cast<std::ptrdiff_t>(layer));
    FitDiameter(next);
    return next;
}

TLine WithLayersSwapped(const TLine& line, std::size_t layer)
{
    TLine next = line;
    // Nothing changes for the outermost layer or an index past it.
    if (layer + 1 < next.Layers.size())
        std::swap(next.Layers[layer], next.Layers[layer + 1]);
    FitDiameter(next);
    return next;
}
