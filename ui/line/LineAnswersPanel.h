#pragma once
// The line window's answers: the target temperature, whether the answers
// shown are those of the line as it stands (and why not), and the answers'
// texts, the target's crossings first.

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TLineDocument;
struct TLineAnswers;

class TLineAnswersPanel final : public QWidget {
    Q_OBJECT
public:
    explicit TLineAnswersPanel(QWidget* parent);

    // The target typed, in °C; none while empty or when it does not read
    // (error then says why).
    std::optional<double> Target(QString* error = nullptr) const;
    // "Target: " and why the target typed cannot be used; empty when it can.
    QString TargetReason() const;
    void Show(const TLineAnswers& answers);
    // reason: why the answers shown are stale, empty when they are not;
    // working: new answers are on their way; answered: there are answers.
    void ShowStatus(const QString& reason, bool working, bool answered);
    QString Shown() const;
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
    QLabel* statusLabel_;
    QPlainTextEdit* answersText_;
};
