#pragma once
// Every change of the line window's line as one undoable command: the line
// before and after, whole. A line is a few zones and numbers, so keeping it
// twice costs nothing, and a zone added, removed, duplicated or moved
// undoes as simply as a value typed.

#include <QUndoCommand>

#include <functional>

#include "line/Line.h"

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
