#pragma once
// The line window: a line of zones edited in place, answered live. Every
// edit is an undoable command; the line is answered on a worker thread a
// moment after the last edit (the stale run cancelled), and the chart along
// the line, the radial profile and the answers follow. It solves for the
// fastest speed or a zone's length, sweeps any key of the line on every
// core, and reads and writes the line file.
//
// The window holds the document (the line, its file and its undo stack)
// and lays out its panels, each with its own widgets: the inputs, the
// zones, the charts, the answers, the solve and the sweep. It passes the
// document's changes to the panels and asks for the answers.

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "line/Line.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineSweepView.h"
#include "ui/line/LineWindowAnswers.h"

class QMenu;
class QSplitter;
class QUndoStack;
class TLineAnswersPanel;
class TLineChartsPanel;
class TLineDocument;
class TLineInputsPanel;
class TLineMeasurementsPanel;
class TLineSolvePanel;
class TLineSweepPanel;
class TLineZonesPanel;

enum class TUnsavedChoice { Save, Discard, Cancel };

class TLineWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TLineWindow(QWidget* parent = nullptr);
    ~TLineWindow() override;

    // Reads a line file into the window, as the line to edit from now on
    // (without asking about unsaved changes: the caller has). A file that
    // cannot be read says where and why in a message, and the window keeps
    // its line. Returns whether it was read.
    bool Open(const QString& path);
    // A line from elsewhere (a run of the main window), untitled.
    void Adopt(TLine line, const QString& origin);
    // Writes the line to path through a file that replaces the old one only
    // when whole. A failure says why and keeps the line and its changes.
    bool SaveTo(const QString& path);

    // The menu's commands, each asking what it needs.
    void NewLine();
    void OpenChosen();
    bool Save();
    bool SaveAs();
    void ExportChart();
    void ExportTable();
    // Asks about unsaved changes; false when the user cancels.
    bool KeepChangesOrDiscard();

    const TLine& Line() const;
    QString Path() const;
    bool Modified() const;
    QUndoStack* UndoStack() const;
    // The last answers shown (the line they answer included); null before the first.
    const std::shared_ptr<const TLineAnswers>& Answers() const { return answers_; }
    // The answers shown are not those of the line as it stands.
    bool AnswersStale() const { return stale_; }
    // Why, when they are stale: a field's or the line's problem.
    QString StaleReason() const { return staleReason_; }
    // An edit is waiting for its answers.
    bool AnswersPending() const;
    // Answers the line in place, now (tests and benchmarks).
    void AnswerNow();
    // The texts of the answers panel.
    QString AnswersShown() const;
    // The sweep's points so far.
    const TLineSweepOutcome& SweepOutcome() const;
    bool SweepRunning() const;
    bool SolveRunning() const;

    // Starts the sweep of the keys and ranges in the sweep page; false with
    // the reason beside the sweep when they cannot be used.
    bool StartSweep();
    void CancelSweep();
    void StartSolve();
    // The measurements' page: the plant's measurements and the fit to them.
    TLineMeasurementsPanel& Measurements() const { return *measurements_; }

    // Replaced by the tests: the questions a user answers in a dialog.
    std::function<TUnsavedChoice(const QString& question)> AskUnsaved;
    // Whether to save when the file cannot keep what it said as it said it.
    std::function<bool(const QString& question)> ConfirmSave;
    std::function<QString(const QString& caption, const QString& filter)> ChooseOpenFile;
    std::function<QString(const QString& caption, const QString& suggestion, const QString& filter)> ChooseSaveFile;

    // A widget, action or job of the window by its name (LineParts.h), for
    // the tests and benchmarks; null when there is none.
    template <class Object>
    Object* Part(const TLinePart<Object>& part) const
    {
        return findChild<Object*>(QString::fromStdString(part.Name));
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildPanels();
    void BuildDialogs();
    void BuildMenus();
    void ConnectPanels();

    void ShowReplaced();
    void ShowChange(int zone, bool structure);
    void ShowLine(bool units);
    void ScheduleAnswers();
    void AskForAnswers();
    void Present(std::shared_ptr<const TLineAnswers> answers);
    void MarkProblem(const std::optional<TLineProblem>& problem);
    void ShowStatus();
    void ExportSweep();
    void UpdateTitle();
    void FillRecentMenu();
    // The sweep's or the measurements' page is the charts' current one.
    bool SweepShown() const;
    // The answers in the charts, with the measurements over the line's.
    void ShowCharts();
    bool WriteLines(const QString& path, const std::vector<std::string>& lines, QString& reason) const;

    TLineDocument* document_;
    TLineInputsPanel* inputs_ = nullptr;
    TLineZonesPanel* zones_ = nullptr;
    TLineChartsPanel* charts_ = nullptr;
    TLineSweepPanel* sweep_ = nullptr;
    TLineAnswersPanel* answersPanel_ = nullptr;
    TLineSolvePanel* solve_ = nullptr;
    TLineMeasurementsPanel* measurements_ = nullptr;
    QWidget* answersArea_ = nullptr; // the answers and the solve, below the charts
    QSplitter* splitter_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    bool placedAnswers_ = false;

    TLineAnswerer* answerer_;
    QTimer answerTimer_;
    std::uint64_t awaiting_ = 0; // the answerer's number of the question asked last; 0: none
    std::shared_ptr<const TLineAnswers> answers_;
    bool stale_ = true;
    QString staleReason_;
    QString failure_;
};

// Opens a line window of its own for line (closed with the program).
TLineWindow* OpenLineWindow(TLine line, const QString& origin);
