#pragma once
// The line window: a line of zones edited in place, answered live. Every
// edit is an undoable command; the line is answered on a worker thread a
// moment after the last edit (the stale run cancelled), and the chart along
// the line, the radial profile and the answers follow. It solves for the
// fastest speed or a zone's length, sweeps any key of the line on every
// core, and reads and writes the line file.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "line/Line.h"
#include "line/LineAnswers.h"
#include "ui/line/LineSweepView.h"
#include "ui/line/LineWindowAnswers.h"
#include "ui/line/LineWindowFields.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QUndoStack;
class TChartView;
class TLineZoneModel;

// A computation on a thread of its own that polls a stop flag; it hands
// its results back itself (queued to the window).
class TBackgroundJob {
public:
    TBackgroundJob() = default;
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;
    ~TBackgroundJob();
    // Only once the previous job has finished.
    void Start(std::function<void(const std::atomic<bool>& stop)> work);
    void RequestStop() { stop_ = true; }
    // Stops the job and waits for it.
    void Stop();
    bool Running() const { return running_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::jthread thread_;
};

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

    const TLine& Line() const { return line_; }
    QString Path() const { return path_; }
    bool Modified() const;
    QUndoStack* UndoStack() const { return undoStack_; }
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
    const TLineSweepOutcome& SweepOutcome() const { return sweep_; }
    bool SweepRunning() const { return sweepJob_.Running(); }
    bool SolveRunning() const { return solveJob_.Running(); }

    // Replaced by the tests: the three questions a user answers in a dialog.
    std::function<TUnsavedChoice(const QString& question)> AskUnsaved;
    std::function<QString(const QString& caption, const QString& filter)> ChooseOpenFile;
    std::function<QString(const QString& caption, const QString& suggestion, const QString& filter)> ChooseSaveFile;

    // The fields of the wire, the material and the solver, by key.
    QLineEdit* QuantityEdit(const std::string& key) const;
    // The small sign beside a field that tells why its value cannot be used.
    QLabel* ProblemSign(const std::string& key) const;

    QComboBox* UnitsCombo;
    QComboBox* MaterialCombo;
    QComboBox* SchemeCombo;
    QLineEdit* ToleranceEdit;
    QLabel* ToleranceSign;
    QSpinBox* LayersSpin;
    TLineZoneModel* ZoneModel;
    QTableView* ZoneTable;
    QAction* AddZoneAction;
    QAction* DuplicateZoneAction;
    QAction* RemoveZoneAction;
    QAction* MoveZoneUpAction;
    QAction* MoveZoneDownAction;
    QTabWidget* Tabs;
    TChartView* LineView;
    QWidget* ProfilePage;
    TChartView* ProfileView;
    QSlider* ProfileSlider;
    QLabel* ProfileLabel;
    QLineEdit* TargetEdit;
    QLabel* TargetSign;
    QLabel* StatusLabel;
    QPlainTextEdit* AnswersText;
    QComboBox* SolveUnknownCombo;
    QComboBox* SolveQuantityCombo;
    QPushButton* SolveButton;
    QPushButton* SolveCancelButton;
    QPushButton* ApplyButton;
    QLabel* SolveText;
    QWidget* SweepPage;
    QComboBox* SweepKeyCombo;
    QLineEdit* SweepFromEdit;
    QLineEdit* SweepToEdit;
    QSpinBox* SweepCountSpin;
    QCheckBox* SweepSecondCheck;
    QComboBox* SweepSecondKeyCombo;
    QLineEdit* SweepSecondFromEdit;
    QLineEdit* SweepSecondToEdit;
    QSpinBox* SweepSecondCountSpin;
    QPushButton* SweepRunButton;
    QPushButton* SweepCancelButton;
    QPushButton* SweepExportButton;
    QProgressBar* SweepProgress;
    QLabel* SweepStatus;
    QStackedWidget* SweepViews;
    TChartView* SweepChartView;
    TColourMapView* SweepMapView;
    QAction* NewAction;
    QAction* OpenAction;
    QMenu* RecentMenu;
    QAction* SaveAction;
    QAction* SaveAsAction;
    QAction* ExportChartAction;
    QAction* ExportTableAction;
    QAction* QuitAction;
    QAction* UndoAction;
    QAction* RedoAction;

    // A field of the wire, the material or the solver: its key, its caption, what it is.
    struct FieldSpec {
        const char* Key;
        const char* Caption;
        const char* Help;
    };

    // Starts the sweep of the keys and ranges in the sweep page; false with
    // the reason in SweepStatus when they cannot be used.
    bool StartSweep();
    void CancelSweep();
    void StartSolve();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct QuantityField;

    void AddFields(QWidget* group, QGridLayout* grid, int firstRow, std::span<const FieldSpec> specs);
    void BuildMenus();
    QWidget* BuildInputs();
    QWidget* BuildSolver();
    QWidget* BuildZones();
    QWidget* BuildAnswers();
    QWidget* BuildSweep();

    // Puts line in the window: the undo stack's commands call it.
    void SetLine(const TLine& line, int zone);
    // Replaces the line as a new document (New, Open): no undo across it.
    void Replace(TLine line, const QString& path);
    void Change(TLine line, const QString& what, int zoneBefore = -1, int zoneAfter = -1, int typing = 0);
    void ShowLine(bool units);
    void FieldEdited(QuantityField& field);
    void ToleranceEdited();
    void ZoneCommand(int action);
    int CurrentZone() const;

    void ScheduleAnswers();
    void AskForAnswers();
    void Present(std::shared_ptr<const TLineAnswers> answers);
    void MarkStale(const QString& reason);
    void MarkProblem(const std::optional<TLineProblem>& problem);
    void ShowStatus();
    void ShowProfile();
    void ShowSweep();
    // refill: the ranges from the line's values again, even for a key kept.
    void FillSweepKeys(bool refill);
    std::optional<double> Target(QString* error = nullptr) const;
    void FinishSolve(TLineSolveRequest request, TLine line, TLineSolve solve);
    void Apply();
    void ShowSolveText(const QString& text);
    void FillSolveUnknowns();
    void UpdateTitle();
    void RememberRecent(const QString& path);
    void FillRecentMenu();
    QString Folder() const;
    bool WriteLines(const QString& path, const std::vector<std::string>& lines, QString& reason) const;

    TLine line_;
    QString path_;
    QString origin_; // where an untitled line came from
    TUnitSystem units_ = TUnitSystem::AsWritten;
    QUndoStack* undoStack_;
    int typing_ = 0; // the run of keystrokes in one field now going on
    std::string typingKey_;
    std::vector<std::unique_ptr<QuantityField>> fields_;
    bool toleranceUnread_ = false;
    double toleranceShown_ = 0.0;
    bool showing_ = false;
    bool placedAnswers_ = false;
    QSplitter* splitter_ = nullptr;
    QWidget* answersPanel_ = nullptr; // the fields are being filled from the line, not edited

    TLineAnswerer* answerer_;
    QTimer answerTimer_;
    std::uint64_t awaiting_ = 0; // the answerer's number of the question asked last; 0: none
    std::shared_ptr<const TLineAnswers> answers_;
    bool stale_ = true;
    QString staleReason_;
    QString failure_;

    TBackgroundJob solveJob_;
    std::shared_ptr<std::atomic<bool>> solveCurrent_;
    std::optional<TLine> solvedLine_; // the line the Apply button would set

    TBackgroundJob sweepJob_;
    TLineSweepOutcome sweep_;
};

// Opens a line window of its own for line (closed with the program).
TLineWindow* OpenLineWindow(TLine line, const QString& origin);
