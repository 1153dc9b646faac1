#include "ui/line/LineWindowUndo.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QUndoStack>

#include "report/LineFile.h"

namespace {

// The id of every typing run: mergeWith tells one run from another.
constexpr int TypingId = 1;

// Lines the file writes alike answer alike: what it leaves out (a constant
// beside a table, an air speed outside the cross flow) no answer reads.
bool SameLine(const TLine& a, const TLine& b) { return WriteLineText(a) == WriteLineText(b); }

enum class TFieldKey { None, Undo, Redo };

TFieldKey FieldKey(const QKeyEvent& key)
{
    if (key.matches(QKeySequence::Undo))
        return TFieldKey::Undo;
    const QKeyCombination combination = key.keyCombination();
    if (key.matches(QKeySequence::Redo) || combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
        combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z))
        return TFieldKey::Redo;
    return TFieldKey::None;
}

// The field's own undo keeps this visit's typing alone, the run of
// keystrokes the window's stack holds as one step: what was typed before is
// the stack's to undo. Quietly, as the text stays what it is.
void ForgetOwnTyping(QLineEdit* field)
{
    if (!field->isUndoAvailable() && !field->isRedoAvailable())
        return;
    const int cursor = field->cursorPosition();
    const int start = field->selectionStart();
    const int length = field->selectionLength();
    const QSignalBlocker quiet(field);
    field->setText(field->text());
    if (length > 0)
        field->setSelection(start, length);
    else
        field->setCursorPosition(cursor);
}

class TFieldUndo final : public QObject {
public:
    TFieldUndo(QLineEdit* field, QUndoStack* stack, std::function<void()> beforeStack)
        : QObject(field)
        , field_(field)
        , stack_(stack)
        , beforeStack_(std::move(beforeStack))
    {
        field->installEventFilter(this);
        // After the panel has ended the run (its own editingFinished).
        connect(
            field, &QLineEdit::editingFinished, this, [this] { ForgetOwnTyping(field_); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field_ && event->type() == QEvent::FocusIn)
            ForgetOwnTyping(field_);
        if (watched != field_ || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
            return false;
        const TFieldKey key = FieldKey(*static_cast<QKeyEvent*>(event));
        if (key == TFieldKey::None)
            return false;
        // The field takes the keys, so that no shortcut of the window takes them first.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // Undo: the field's own typing first, the latest; redo: the window's
        // first, as undone last, so that as many redoes retrace the undoes.
        if (key == TFieldKey::Undo ? field_->isUndoAvailable() : !stack_->canRedo() && field_->isRedoAvailable()) {
            key == TFieldKey::Undo ? field_->undo() : field_->redo();
            return true;
        }
        if (key == TFieldKey::Undo ? stack_->canUndo() : stack_->canRedo()) {
            if (beforeStack_)
                beforeStack_();
            key == TFieldKey::Undo ? stack_->undo() : stack_->redo();
        }
        return true;
    }

private:
    QLineEdit* field_;
    QUndoStack* stack_;
    std::function<void()> beforeStack_;
};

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
    setObsolete(SameLine(before_, after_));
    return true;
}

TTextChange::TTextChange(Apply apply, QString before, QString after, const QString& text, int typing)
    : QUndoCommand(text)
    , apply_(std::move(apply))
    , before_(std::move(before))
    , after_(std::move(after))
    , typing_(typing)
{}

int TTextChange::id() const { return typing_ != 0 ? TypingId : -1; }

bool TTextChange::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const TTextChange*>(other);
    if (!next || next->typing_ != typing_ || next->text() != text())
        return false;
    after_ = next->after_;
    setObsolete(before_ == after_);
    return true;
}

TUndoStep::TUndoStep(const QString& text, std::function<void()> undo, std::function<void()> redo)
    : QUndoCommand(text)
    , undo_(std::move(undo))
    , redo_(std::move(redo))
{}

void UndoInField(QLineEdit* field, QUndoStack* stack, std::function<void()> beforeStack)
{
    new TFieldUndo(field, stack, std::move(beforeStack));
}
