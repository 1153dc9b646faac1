#pragma once
// The line window's answers: the target temperature, whether the answers
// shown are those of the line as it stands (and why not), and the answers'
// texts, the target's crossings first.

#include <QString>
#include <QWidget>

#include <optional>

#include "line/Units.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct TLineAnswers;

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
    // reason: why the answers shown are stale, empty when they are not;
    // working: new answers are on their way; answered: there are answers.
    void ShowStatus(const QString& reason, bool working, bool answered);
    QString Shown() const;

signals:
    void TargetEdited();

private:
    QLineEdit* targetEdit_;
    QLabel* targetSign_;
    QLabel* statusLabel_;
    QPlainTextEdit* answersText_;
};
