#pragma once
// The line window's solve: the fastest speed, or a zone's length, at which
// the temperature chosen reaches the target, worked out on a thread of its
// own (cancellable); Apply sets the figure the answer shows, undoably.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "line/Line.h"
#include "line/LineAnswers.h"
#include "run/LineQuestion.h"

class QComboBox;
class QLabel;
class QPushButton;
class TBackgroundJob;
class TLineDocument;

class TLineSolvePanel final : public QWidget {
    Q_OBJECT
public:
    // target: the target typed, in °C; none when there is none to use.
    TLineSolvePanel(TLineDocument& document, std::function<std::optional<double>()> target, QWidget* parent);

    void Start();
    void RequestStop();
    bool Running() const;
    // The unknowns of the line as it stands (a zone's name may have changed).
    void ShowLine();
    // The solved value no longer belongs to the line (zones added, removed or moved).
    void ForgetSolved();
    // A new line: no solved value, and no answer shown.
    void Clear();

private:
    void Finish(const TLineSolveRequest& request, const TLine& line, const TLineSolveReply& reply);
    void Failed(const QString& reason);
    void Apply();
    void ShowText(const QString& text);

    TLineDocument& document_;
    std::function<std::optional<double>()> target_;
    TBackgroundJob* job_;
    std::optional<TLine> solvedLine_; // the line the Apply button would set
    QComboBox* unknownCombo_;
    QComboBox* quantityCombo_;
    QPushButton* solveButton_;
    QPushButton* cancelButton_;
    QPushButton* applyButton_;
    QLabel* solveText_;
};
