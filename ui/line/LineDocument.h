#pragma once
// The line window's document: the line, the file it came from, its undo
// stack, and reading and writing it with the recent files remembered.
// Every edit is an undoable command holding the line before and after;
// the panels change the line only through Change, and hear of it by
// LineSet (an edit, undo or redo) and Replaced (a new line).

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "line/Line.h"

// The line window's name in its captions and message boxes, as the desktop
// names the program.
inline constexpr char LineProgramName[] = "Vorelda Line";

class QUndoStack;

class TLineDocument final : public QObject {
    Q_OBJECT
public:
    // A new window's line, untitled.
    explicit TLineDocument(QObject* parent);

    const TLine& Line() const { return line_; }
    // The file's absolute path; empty while untitled.
    QString Path() const { return path_; }
    bool Modified() const;
    QUndoStack* UndoStack() const { return undoStack_; }

    // line in place of the line as an undoable command, "what" its text.
    // zoneBefore and zoneAfter: the zone to make current on undo and on
    // redo (-1: leave it). typing: the number of a run of keystrokes in one
    // field (Typing), whose changes are one command; 0 for one on its own.
    void Change(TLine line, const QString& what, int zoneBefore = -1, int zoneAfter = -1, int typing = 0);
    // The number of the run of keystrokes in the field of key: the same
    // while the keystrokes stay in that field, a new one after EndTyping or
    // in another field.
    int Typing(const std::string& key);
    void EndTyping();

    // A new line, untitled: no undo across it.
    void New();
    // A line from elsewhere (a run of the main window), untitled, with where it came from.
    void Adopt(TLine line, const QString& origin);
    // Reads a line file as the line from now on. A file that cannot be read
    // says where and why in a message, and the line stays. Returns whether
    // it was read.
    bool Open(const QString& path);
    // The target the file opened last gave ([answers] target), to show.
    const std::optional<TQuantity>& FileTarget() const { return fileTarget_; }
    // Writes the line and the target through a file that replaces the old
    // one only when whole: the opened file's own text with only what
    // changed replaced (EditLineText), else a fresh file. What that text
    // cannot keep as the file said it is put to confirm first (false: not
    // saved). A failure says why, and the line keeps its changes and its path.
    bool SaveTo(const QString& path, const std::optional<TQuantity>& target,
                const std::function<bool(const QString& question)>& confirm);

    // What the window's title calls the line: the file's name, "untitled
    // line" or "line from ..."; and the question about its changes.
    QString Title() const;
    QString QuestionName() const;
    // Where its file dialogs start: the file's folder, else the last recent file's.
    QString Folder() const;
    // The files opened or saved last, newest first.
    QStringList RecentFiles() const;

signals:
    // The line was changed, undone or redone; zone: the zone to make
    // current (-1: leave it); structure: zones were added, removed, moved
    // or renamed.
    void LineSet(int zone, bool structure);
    // A new line in place of the old (New, Open, Adopt).
    void Replaced();
    // The line came to match its file, or ceased to.
    void ModifiedChanged();
    // The recent files changed.
    void RecentChanged();

private:
    void Replace(TLine line, const QString& path, const QString& origin);
    void Set(const TLine& line, int zone);
    void RememberRecent(const QString& path);

    TLine line_;
    QString path_;
    QString origin_; // where an untitled line came from
    // The file's text as read or last written, to edit on saving; empty for
    // a line of no file.
    std::string fileText_;
    std::optional<TQuantity> fileTarget_;
    QUndoStack* undoStack_;
    int typing_ = 0; // the run of keystrokes in one field now going on
    std::string typingKey_;
};

// Whether two lines have the same zones, by name, in the same order.
bool SameZones(const TLine& a, const TLine& b);

// The section's shapes the window offers: a layered section is hollow by its
// bore's diameter alone.
enum class TSectionKind { Solid, Hollow, Layered, LayeredHollow };
TSectionKind SectionKindOf(const TLine& line);

// The commands on a line's section, each the whole line after it, for
// TLineDocument::Change. What carries over does: the one material becomes
// the first layer's and back, the bore stays where the section has room for
// it (converted to a diameter for a layered one); a new hollow section is
// an SDR 11 pipe, its bore insulated.
TLine WithSectionKind(const TLine& line, TSectionKind kind);
// A hollow section of one material with its bore given by key (one of the
// wire's optional keys: the bore, the wall or the ratio), the same bore in
// the wire diameter's unit.
TLine WithBoreGivenAs(const TLine& line, const TLineKey& key);
// The bore insulated (none), or convecting at an h of 10 W/(m²·K) to 20 °C.
TLine WithBoreConvecting(const TLine& line, bool convecting);
// A layer added after layer (outermost at the end): a tenth of the outer
// diameter thick, of the material of the layer it follows, named anew.
TLine WithLayerAdded(const TLine& line, std::size_t after);
TLine WithLayerRemoved(const TLine& line, std::size_t layer);
// Layer and the one outside it change places.
TLine WithLayersSwapped(const TLine& line, std::size_t layer);
// Which of the wire's BoreKeys (line/Section.h) the line gives, or nullptr.
const TLineKey* GivenBoreKey(const TLine& line);
