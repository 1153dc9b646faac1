#include "ui/line/LineWindowUndo.h"

namespace {

// The id of every typing run: mergeWith tells one run from another.
constexpr int TypingId = 1;

} // namespace

TLineChange::TLineChange(Apply apply, TLine before, TLine after, const QString& text, int zoneBefore, int zoneAfter,
                         int typing)
    : QUndoCommand(text)
    , apply_(std::move(apply))
    , before_(std::move(before))
    , after_(std::move(after))
    , zoneBefore_(zoneBefore)
    , zoneAfter_(zoneAfter)
    , typing_(typing)
{}

void TLineChange::undo() { apply_(before_, zoneBefore_); }

void TLineChange::redo() { apply_(after_, zoneAfter_); }

int TLineChange::id() const { return typing_ != 0 ? TypingId : -1; }

bool TLineChange::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const TLineChange*>(other);
    if (!next || next->typing_ != typing_ || next->text() != text())
        return false;
    after_ = next->after_;
    zoneAfter_ = next->zoneAfter_;
    return true;
}
