#pragma once
// The line window's zone table: one row per zone, one column per entry of
// ZoneColumns (its name, then its quantities, as the line's keys describe
// them), each cell the quantity's text in the window's units. An edit that
// reads becomes a new line handed to the window; one that does not stays
// in its cell, marked, with the reason as its tool tip, and the line keeps
// its last good value. Such a refusal is a step of the undo stack too, so
// that Undo takes the text back off the cell.

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "line/Line.h"
#include "ui/line/LineWindowFields.h"

struct TZoneColumn {
    const char* Title;   // the header
    const char* Key;     // the member of zone.N. in the line file; the name's for the name
    TQuantityKind Kind;  // unused for the name
    bool Optional;       // empty text: none (the surroundings: the ambient's)
    const char* Help;    // the header's tool tip
    const TLineKey* Row; // the key the column shows
};

// The zone's keys of the line (LineKeysOf(TLineTable::Zone)) but the air
// speed, which the coefficient's correlation holds: a key added there is a
// column here.
std::span<const TZoneColumn> ZoneColumns();
// The column of a member key (a TLineKey's Name), or -1.
int ZoneColumnOf(std::string_view key);

class TLineZoneModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // change receives the new line and what was changed ("zone 2 length").
    using Change = std::function<void(TLine line, const QString& what, int zone)>;
    // step receives a refusal as an undoable step: its text, and what undoes
    // and redoes it (redo is done at once, as a command pushed).
    using Step = std::function<void(const QString& what, std::function<void()> undo, std::function<void()> redo)>;
    TLineZoneModel(const TLine& line, Change change, Step step, QObject* parent = nullptr);

    // The line or the units changed: every cell shows them anew. A cell
    // whose text did not read keeps it while its quantity is unchanged,
    // unless structure (zones added, removed, moved) says otherwise.
    void Refresh(TUnitSystem system, bool structure);
    // Marks a cell with a problem of the whole line (CheckLine's), or none.
    void SetProblem(std::optional<std::pair<int, int>> cell, const QString& message);
    // Forgets every text that did not read.
    void ForgetTyping();

    // The zone's coefficient in place of row's, as the coefficient's editor
    // gives it: one change of the line; the cell's unread text goes.
    void SetCoefficient(int row, const TZone& coefficient);

    // The reason a cell is marked, empty when it is not.
    QString CellProblem(int row, int column) const;
    bool HasUnreadText() const { return !unread_.empty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A cell's text did not read, or one that did not now does.
    void UnreadChanged();

private:
    struct Unread {
        QString Text;
        QString Error;
        std::optional<TQuantity> Shown;                        // the quantity the cell showed before
        TCoefficientModel Model = TCoefficientModel::Constant; // and the zone's coefficient model
    };
    struct Reading {
        QString Error; // why the text cannot be used
        bool Unchanged = false;
    };
    QString CellText(int row, int column) const;
    const TQuantity* CellQuantity(int row, int column) const;
    // The text typed into the cell, read into line.
    Reading ReadCell(int row, int column, const QString& text, TLine& line) const;
    // The cell's unread text and reason from now on, or none.
    void SetUnread(int row, int column, std::optional<Unread> unread);
    // The same, as an undoable step where the model has step_.
    void ChangeUnread(int row, int column, std::optional<Unread> unread);
    void Refuse(int row, int column, const QString& text, const QString& error);
    QString What(int row, int column) const;

    const TLine& line_;
    Change change_;
    Step step_;
    TUnitSystem system_ = TUnitSystem::AsWritten;
    int rows_ = 0;
    std::map<std::pair<int, int>, Unread> unread_;
    std::optional<std::pair<int, int>> problemCell_;
    QString problem_;
};
