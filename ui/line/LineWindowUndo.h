#pragma once
// Every change of the line window's line as one undoable command: the line
// before and after, whole. A line is a few zones and numbers, so keeping it
// twice costs nothing, and a zone added, removed, duplicated or moved
// undoes as simply as a value typed. Beside the line: a step of the window
// that is no change of the line (a refused text in a cell, the target),
// and Ctrl+Z inside a field, which undoes the field's own typing first and
// then goes on to the window's stack.

#include <QString>
#include <QUndoCommand>

#include <functional>

#include "line/Line.h"

class QLineEdit;
class QUndoStack;

class TLineChange final : public QUndoCommand {
public:
    using Apply = std::function<void(const TLine& line, int zone)>;
    // zone: the zone to make current once the line is set (-1: leave it);
    // before and after each have their own. typing: the number of a run of
    // keystrokes in one field, whose changes merge into one command; 0 for
    // a change that stands alone.
    TLineChange(Apply apply, TLine before, TLine after, const QString& text, int zoneBefore = -1, int zoneAfter = -1,
                int typing = 0);

    void undo() override;
    void redo() override;
    int id() const override;
    // A run of keystrokes that ends where it began (its field's typing
    // undone) is no step at all: the stack drops it.
    bool mergeWith(const QUndoCommand* other) override;

    const TLine& Before() const { return before_; }
    const TLine& After() const { return after_; }

private:
    Apply apply_;
    TLine before_;
    TLine after_;
    int zoneBefore_;
    int zoneAfter_;
    int typing_;
};

// A text of the window outside the line (the target), before and after;
// apply sets it. Merges as TLineChange does.
class TTextChange final : public QUndoCommand {
public:
    using Apply = std::function<void(const QString& text)>;
    TTextChange(Apply apply, QString before, QString after, const QString& text, int typing);

    void undo() override { apply_(before_); }
    void redo() override { apply_(after_); }
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    Apply apply_;
    QString before_;
    QString after_;
    int typing_;
};

// A step given by what undoes and redoes it.
class TUndoStep final : public QUndoCommand {
public:
    TUndoStep(const QString& text, std::function<void()> undo, std::function<void()> redo);
    void undo() override { undo_(); }
    void redo() override { redo_(); }

private:
    std::function<void()> undo_;
    std::function<void()> redo_;
};

// Ctrl+Z inside field: the field's own undo while it has any (the typing
// of this visit to the field, up to Return), then the stack's; Ctrl+Shift+Z or Ctrl+Y: the stack's redo while it has any, then
// the field's. The field's own undo and redo are edits (textEdited), which
// its panel follows as it follows keystrokes. beforeStack, when given,
// runs before the stack's (a cell's editor closes, its typing dropped).
void UndoInField(QLineEdit* field, QUndoStack* stack, std::function<void()> beforeStack = {});
