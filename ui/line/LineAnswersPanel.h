#pragma once
// The line window's answers: the target temperature, whether the answers
// shown are those of the line as it stands (and why not), and the answers'
// texts, the target's crossings first; while new answers take long, a busy
// bar and the time they have taken.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "line/Units.h"
#include "ui/line/LineParts.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class TLineDocument;
struct TLineAnswers;

namespace LinePart {
// Beside the answers' status while new answers take long.
inline const TLinePart<QProgressBar> AnswersBusy{"answers.busy"};
} // namespace LinePart

// New answers that take longer than this show the busy bar and the time so far.
inline constexpr int AnswersBusyAfterMs = 500;

class TLineAnswersPanel final : public QWidget {
    Q_OBJECT
public:
    explicit TLineAnswersPanel(QWidget* parent);

    // The target typed, in °C; none while empty or when it does not read
    // (error then says why).
    std::optional<double> Target(QString* error = nullptr) const;
    // The same as typed, in its own unit, for the line file.
    std::optional<TQuantity> TargetQuantity() const;
    // "Target: " and why the target typed cannot be used; empty when it can.
    QString TargetReason() const;
    // A target from elsewhere (the line file's) in the field; none: empty.
    void ShowTarget(const std::optional<TQuantity>& target);
    void Show(const TLineAnswers& answers);
    // Beneath the answers: their uncertainty from a fit, as run/ words it; empty: none.
    void ShowUncertainty(const QStringList& lines);
    // reason: why the answers shown are stale, empty when they are not;
    // working: new answers are on their way; answered: there are answers.
    void ShowStatus(const QString& reason, bool working, bool answered);
    QString Shown() const;
    // The busy bar is showing.
    bool Busy() const;
    // The target's edits as steps of the document's undo stack, the
    // keystrokes of one visit to the field one step.
    void TrackUndo(TLineDocument& document);

signals:
    void TargetEdited();

private:
    void TargetTyped();

    QLineEdit* targetEdit_;
    QString targetShown_;  // the target's text now
    QString targetBefore_; // and before its last change
    QLabel* targetSign_;
    void ShowWorking();

    QLabel* statusLabel_;
    QProgressBar* busy_;
    QPlainTextEdit* answersText_;
    QStringList answerLines_;
    QStringList uncertaintyLines_;
    // Since new answers were first on their way; ticks while they are.
    QElapsedTimer working_;
    QTimer workingTick_;
};
