/*
 * The line's main window: inputs on the left, charts with the sweep and fit tabs over the answers
 * and the solve in a splitter, zones below, and the menus. The document's signals lead into
 * ShowReplaced, ShowChange and UpdateTitle; each edit restarts a short timer whose timeout checks
 * the line and submits it to the answerer, and only the reply numbered as awaited is presented.
 * ShowStatus shows the first reason the answers cannot be trusted. Opening, new and closing first
 * ask about unsaved changes, and saving is refused while any value on screen is refused. The
 * panels are built before the menus, the connections and the first ShowReplaced, which all use
 * them.
 */
#include "ui/line/LineWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/MessageSink.h"
#include "plot/ChartExport.h"
#include "report/LineCsv.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/QtMessageSink.h"
#include "ui/common/WholeFile.h"
#include "ui/line/LineAnswersPanel.h"
#include "ui/line/LineChartsPanel.h"
#include "ui/line/LineDocument.h"
#include "ui/line/LineInputsPanel.h"
#include "ui/line/LineMeasurementsPanel.h"
#include "ui/line/LineSolvePanel.h"
#include "ui/line/LineSweepPanel.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineZoneModel.h"
#include "ui/line/LineZonesPanel.h"

namespace {

// Edits a moment apart are answered once: a burst of keystrokes costs one march.
constexpr int AnswerDelayMs = 30;

// Exported pictures, SVG or PNG, are drawn at this size in pixels.
const QSize ExportSize(800, 600);

QString Caption() { return QString::fromUtf8(LineProgramName); }

void Warn(const QString& text) { ShowMessageBox(QMessageBox::Warning, Caption(), text); }

// A problem of the line as the status shows it: the key, then what is
// wrong, unless the message already names its zone ("zone 3 has the name
// ...").
QString ProblemShown(const TLineProblem& problem)
{
    // A zone's key is the zone table's name, a dot, the zone's number, then a dot and the column:
    // for a key with number 3 the message is shown alone when it starts with "zone 3 ". With no
    // second dot, find gives npos and substr takes the rest of the key.
    const std::string zone = std::string(TableName(TLineTable::Zone)) + ".";
    if (problem.Key.rfind(zone, 0) == 0) {
        const std::string number = problem.Key.substr(zone.size(), problem.Key.find('.', zone.size()) - zone.size());
        if (problem.Message.rfind("zone " + number + " ", 0) == 0)
            return Text(problem.Message);
    }
    return Text(problem.Key + " " + problem.Message);
}

// Every zone cell whose text is refused, "zone 2 length: why", while any is.
QStringList RefusedCells(const TLineZoneModel& model, bool anyRefused)
{
    QStringList refused;
    // With anyRefused false the loops never run: the model is scanned only when the zones panel
    // reports a reason. Rows are counted from 0, so row 1 with column "Length" gives "• zone 2
    // length: why".
    for (int row = 0; anyRefused && row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            if (const QString problem = model.CellProblem(row, column); !problem.isEmpty())
                refused << QStringLiteral("\u2022 zone %1 %2: %3")
                               .arg(row + 1)
                               .arg(QString::fromUtf8(ZoneColumns()[static_cast<std::size_t>(column)].Title).toLower(),
                                    problem);
    return refused;
}

// Scrolls up and down only, without a frame of its own: what it holds keeps
// its width and may be taller than the window.
QScrollArea* NewVerticalScroll(QWidget* contents, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(contents);
    // The contents take the viewport's width; with the horizontal bar off they never scroll
    // sideways, only up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes through what it holds, not to the area itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

// Calls back whenever the watched widgets' layouts ask for another size or
// the widgets are resized.
class TLayoutWatch final : public QObject {
public:
    // The watch is a child of the first widget watched and goes with it; the list must not be
    // empty.
    TLayoutWatch(std::initializer_list<QWidget*> watched, std::function<void()> changed)
        : QObject(*watched.begin())
        , changed_(std::move(changed))
    {
        for (QWidget* widget : watched)
            widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, changed_);
        // The event is passed on unchanged: the watch only looks.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

// The answers' part of the splitter as tall as the answers need, as far as
// the charts' least height allows: at first exactly, later never shorter
// than the user made it. Where the charts' page wants the room (the sweep's
// controls above its map), the answers take their least and scroll.
void FitAnswers(QSplitter* splitter, bool initial, bool chartsFirst)
{
    const QList<int> sizes = splitter->sizes();
    auto* scroll = qobject_cast<QScrollArea*>(splitter->widget(1));
    // Does nothing unless the splitter holds exactly its two parts and the second is a scroll area
    // with contents.
    if (sizes.size() != 2 || !scroll || !scroll->widget())
        return;
    const QWidget* answers = scroll->widget();
    const int total = sizes[0] + sizes[1];
    // Wrapped texts (a stale reason, a solve's answer) as many lines high as
    // the width makes them.
    const int wanted =
        chartsFirst ? scroll->minimumHeight()
                    : std::max(answers->minimumSizeHint().height(),
                               answers->hasHeightForWidth() ? answers->heightForWidth(scroll->viewport()->width()) : 0);
    // The charts keep their least height, but the answers never get less than the scroll's least.
    // Example: total 600, charts' least 300, scroll's least 80 gives most 300.
    const int most = std::max(total - splitter->widget(0)->minimumSizeHint().height(), scroll->minimumHeight());
    // With wanted 250 and most 300: initially 250; later, if the user had dragged the answers to
    // 280, they stay 280; had they wanted 400, they get 300 and scroll.
    const int height = std::min(initial ? wanted : std::max(wanted, sizes[1]), most);
    // Sizes are set only when they differ, so a call that changes nothing causes no resize and so
    // no further call from the watch.
    if (height != sizes[1])
        splitter->setSizes({total - height, height});
}

} // namespace

TLineWindow::TLineWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("LineWindow"));
    // The document and the answerer are children of the window; the answerer is deleted first, in
    // the destructor.
    document_ = new TLineDocument(this);
    answerer_ = new TLineAnswerer(this);
    // Restarted on every edit, a single-shot timer fires once after the last edit of a burst.
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(AnswerDelayMs);
    connect(&answerTimer_, &QTimer::timeout, this, &TLineWindow::AskForAnswers);
    connect(answerer_, &TLineAnswerer::Answered, this,
            [this](std::uint64_t number, std::shared_ptr<const TLineAnswers> answers) {
                // Each submission gets a number and awaiting_ holds the latest; a reply to an
                // older line, or one arriving after AnswerNow or a bad line set awaiting_ to 0, is
                // dropped.
                if (number == awaiting_)
                    Present(std::move(answers));
            });

    BuildPanels();
    BuildMenus();
    ConnectPanels();
    BuildDialogs();

    resize(1024, 700);
    // Fills every panel from the document's line and schedules the first answers.
    ShowReplaced();
}

TLineWindow::~TLineWindow()
{
    // The answerer and the panels' jobs hand their results to this window,
    // and the panels call the document as they go (a field losing focus
    // ends its typing): all of them go while the window and the document
    // are still whole.
    delete answerer_;
    // The panels made with the window as parent were moved by addTab, setWidget and the layouts
    // under the central widget, so deleting it deletes them all.
    delete centralWidget();
}

// The widgets are made in the order of the tab chain: the charts, the
// sweep, the answers and the solve, the inputs, the zones.
void TLineWindow::BuildPanels()
{
    auto* central = new QWidget(this);
    // Reads answersPanel_ when called, not now: it is made further down, so no panel may ask for
    // the target while it is being built.
    auto target = [this] { return answersPanel_->Target(); };
    charts_ = new TLineChartsPanel(central);
    sweep_ = new TLineSweepPanel(*document_, target, this);
    // addTab makes the tab widget the sweep's parent in place of the window.
    charts_->addTab(sweep_, QStringLiteral("S&weep"));
    measurements_ = new TLineMeasurementsPanel(
        *document_, target,
        [this](const QString& caption, const QString& filter) { return ChooseOpenFile(caption, filter); }, this);
    charts_->addTab(measurements_, QStringLiteral("F&it to measurements"));
    // The answers may take more room than the chart can spare: the user
    // decides, and what does not fit scrolls rather than lying over the
    // solve's line.
    splitter_ = new QSplitter(Qt::Vertical, central);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(charts_);
    answersArea_ = new QWidget(this);
    answersPanel_ = new TLineAnswersPanel(answersArea_);
    solve_ = new TLineSolvePanel(*document_, target, answersArea_);
    auto* answersLayout = new QVBoxLayout(answersArea_);
    answersLayout->setContentsMargins(0, 0, 0, 0);
    answersLayout->addWidget(answersPanel_);
    answersLayout->addWidget(solve_);
    QScrollArea* answersScroll = NewVerticalScroll(answersArea_, central);
    // The target's line and a line of answers at least: the rest scrolls.
    answersScroll->setMinimumHeight(answersPanel_->minimumSizeHint().height() / 3);
    splitter_->addWidget(answersScroll);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // Refits after any change of the answers' layout or the splitter's size, keeping the height
    // the user chose unless the answers need more.
    new TLayoutWatch({answersArea_, splitter_}, [this] { FitAnswers(splitter_, false, SweepShown()); });
    // A tab that wants room (the sweep, the fit) and one that does not call for different heights,
    // so the answers are fitted afresh, but only after the first showing has placed them.
    connect(charts_, &QTabWidget::currentChanged, this, [this] {
        if (placedAnswers_)
            FitAnswers(splitter_, true, SweepShown());
    });
    inputs_ = new TLineInputsPanel(*document_, this);
    // The inputs are taller than a small screen: they scroll.
    QScrollArea* inputsScroll = NewVerticalScroll(inputs_, central);
    // Fixed at the inputs' width plus the bar's, so the bar never covers the inputs and the
    // splitter takes all the width left.
    inputsScroll->setFixedWidth(inputs_->width() + inputsScroll->verticalScrollBar()->sizeHint().width());
    auto* top = new QHBoxLayout;
    top->addWidget(inputsScroll, 0);
    top->addWidget(splitter_, 1);
    zones_ = new TLineZonesPanel(*document_, this);
    auto* layout = new QVBoxLayout(central);
    // The inputs and splitter take the height the zones do not need.
    layout->addLayout(top, 1);
    layout->addWidget(zones_, 0);
    setCentralWidget(central);
}

void TLineWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    Named(file->addAction(QStringLiteral("&New"), this, [this] { NewLine(); }), LinePart::New)
        ->setShortcut(QKeySequence::New);
    Named(file->addAction(QStringLiteral("&Open…"), this, [this] { OpenChosen(); }), LinePart::Open)
        ->setShortcut(QKeySequence::Open);
    Named(file->addAction(QStringLiteral("Open &measurements…"), this,
                          [this] {
                              // Switches to the measurements tab first, so what is opened or
                              // pasted is seen.
                              charts_->setCurrentWidget(measurements_);
                              measurements_->OpenChosen();
                          }),
          LinePart::OpenMeasurements);
    Named(file->addAction(QStringLiteral("&Paste measurements"), this,
                          [this] {
                              charts_->setCurrentWidget(measurements_);
                              measurements_->Paste();
                          }),
          LinePart::PasteMeasurements);
    recentMenu_ = Named(file->addMenu(QStringLiteral("Open &Recent")), LinePart::Recent);
    // A menu greyed out never shows, so it is filled whenever its list
    // changes (here or in another window), never only as it opens.
    connect(document_, &TLineDocument::RecentChanged, this, [this] { FillRecentMenu(); });
    connect(file, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    // Filled at once, so the list is there before the menu first opens.
    FillRecentMenu();
    Named(file->addAction(QStringLiteral("&Save"), this, [this] { Save(); }), LinePart::Save)
        ->setShortcut(QKeySequence::Save);
    // Some platforms give Save As no keys; Ctrl+Shift+S would then fall
    // through to Save and write over the open file.
    QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    if (saveAsKeys.isEmpty())
        saveAsKeys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
    Named(file->addAction(QStringLiteral("Save &As…"), this, [this] { SaveAs(); }), LinePart::SaveAs)
        ->setShortcuts(saveAsKeys);
    file->addSeparator();
    Named(file->addAction(QStringLiteral("Export &chart…"), this, [this] { ExportChart(); }), LinePart::ExportChart)
        ->setToolTip(QStringLiteral("The chart of the tab shown, as SVG or PNG"));
    Named(file->addAction(QStringLiteral("Export &table…"), this, [this] { ExportTable(); }), LinePart::ExportTable)
        ->setToolTip(QStringLiteral("The table along the line as CSV"));
    file->addSeparator();
    Named(file->addAction(QStringLiteral("&Quit"), this, [this] { close(); }), LinePart::Quit)
        ->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // The undo stack enables these actions and names them after the command they would undo or
    // redo.
    QAction* undo = Named(document_->UndoStack()->createUndoAction(this, QStringLiteral("&Undo")), LinePart::Undo);
    undo->setShortcuts(QKeySequence::Undo);
    QAction* redo = Named(document_->UndoStack()->createRedoAction(this, QStringLiteral("&Redo")), LinePart::Redo);
    redo->setShortcuts(QKeySequence::Redo);
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    // The zones panel's commands join the Edit menu; zones_ must already exist.
    for (QAction* action : zones_->Commands())
        edit->addAction(action);
}

void TLineWindow::ConnectPanels()
{
    connect(document_, &TLineDocument::LineSet, this, &TLineWindow::ShowChange);
    connect(document_, &TLineDocument::Replaced, this, &TLineWindow::ShowReplaced);
    connect(document_, &TLineDocument::ModifiedChanged, this, &TLineWindow::UpdateTitle);
    // Units change how every value is shown: the line is shown again with units, and the zones
    // refreshed without rebuilding their structure.
    connect(inputs_, &TLineInputsPanel::UnitsChanged, this, [this] {
        ShowLine(true);
        zones_->Refresh(inputs_->Units(), false);
    });
    connect(inputs_, &TLineInputsPanel::UnreadChanged, this, &TLineWindow::ShowStatus);
    connect(inputs_, &TLineInputsPanel::AnswersWanted, this, &TLineWindow::ScheduleAnswers);
    connect(zones_, &TLineZonesPanel::UnreadChanged, this, &TLineWindow::ShowStatus);
    connect(answersPanel_, &TLineAnswersPanel::TargetEdited, this, &TLineWindow::ScheduleAnswers);
    // The fit also depends on the target, so an edit of it reaches both the answers and the
    // measurements panel.
    connect(answersPanel_, &TLineAnswersPanel::TargetEdited, measurements_, &TLineMeasurementsPanel::TargetChanged);
    connect(measurements_, &TLineMeasurementsPanel::PointsChanged, this, &TLineWindow::ShowCharts);
    connect(measurements_, &TLineMeasurementsPanel::UncertaintyChanged, this,
            [this] { answersPanel_->ShowUncertainty(measurements_->UncertaintyLines()); });
    answersPanel_->TrackUndo(*document_);
    connect(sweep_, &TLineSweepPanel::ExportRequested, this, &TLineWindow::ExportSweep);
}

void TLineWindow::BuildDialogs()
{
    // The window's dialogs are held as callable members and every question below is asked through
    // them.
    AskUnsaved = [this](const QString& question) {
        QMessageBox box(QMessageBox::Question, Caption(), question,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Save);
        switch (box.exec()) {
        case QMessageBox::Save:
            return TUnsavedChoice::Save;
        case QMessageBox::Discard:
            return TUnsavedChoice::Discard;
        // Closing the box by Escape or its frame counts as Cancel.
        default:
            return TUnsavedChoice::Cancel;
        }
    };
    ConfirmSave = [this](const QString& question) {
        QMessageBox box(QMessageBox::Warning, Caption(), question, QMessageBox::Save | QMessageBox::Cancel, this);
        // Cancel is the default, so Enter alone never saves.
        box.setDefaultButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Save;
    };
    ChooseOpenFile = [this](const QString& caption, const QString& filter) {
        // Files to open are chosen starting in the document's folder.
        return QFileDialog::getOpenFileName(this, caption, document_->Folder(), filter);
    };
    ChooseSaveFile = [this](const QString& caption, const QString& suggestion, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, suggestion, filter);
    };
}

const TLine& TLineWindow::Line() const { return document_->Line(); }

QString TLineWindow::Path() const { return document_->Path(); }

bool TLineWindow::Modified() const { return document_->Modified(); }

bool TLineWindow::SweepShown() const
{
    // The fit tab counts too: both pages want the room, so the answers are fitted to their least.
    return charts_->currentWidget() == sweep_ || charts_->currentWidget() == measurements_;
}

QUndoStack* TLineWindow::UndoStack() const { return document_->UndoStack(); }

const TLineSweepOutcome& TLineWindow::SweepOutcome() const { return sweep_->Outcome(); }

bool TLineWindow::SweepRunning() const { return sweep_->Running(); }

bool TLineWindow::SolveRunning() const { return solve_->Running(); }

bool TLineWindow::StartSweep() { return sweep_->Start(); }

void TLineWindow::CancelSweep() { sweep_->Cancel(); }

void TLineWindow::StartSolve() { solve_->Start(); }

QString TLineWindow::AnswersShown() const { return answersPanel_->Shown(); }

// Everything tied to the line before is forgotten first (typing unread, solved result, sweep),
// then the new line is shown, with the sweep's ranges taken afresh from its values.
void TLineWindow::ShowReplaced()
{
    inputs_->Forget();
    zones_->Forget();
    solve_->Clear();
    sweep_->Clear();
    measurements_->ShowReplaced();
    ShowLine(true);
    zones_->Refresh(inputs_->Units(), true);
    zones_->SelectFirst();
    sweep_->FillKeys(true);
    UpdateTitle();
    ScheduleAnswers();
}

void TLineWindow::ShowChange(int zone, bool structure)
{
    // A change of structure makes the solved answer meaningless and may remove keys the sweep
    // uses; the sweep's keys are refilled, keeping each range whose key remains.
    if (structure)
        solve_->ForgetSolved();
    ShowLine(false);
    zones_->Refresh(inputs_->Units(), structure);
    zones_->SelectZone(zone);
    if (structure)
        sweep_->FillKeys(false);
    measurements_->ShowChange();
    ScheduleAnswers();
}

void TLineWindow::ShowLine(bool units)
{
    inputs_->ShowLine(units);
    solve_->ShowLine();
    UpdateTitle();
}

void TLineWindow::ScheduleAnswers()
{
    // Restarting pushes the march back by AnswerDelayMs from this edit; the status at once shows
    // the answers pending, as the timer is active.
    answerTimer_.start();
    ShowStatus();
}

void TLineWindow::MarkProblem(const std::optional<TLineProblem>& problem)
{
    inputs_->MarkProblem(problem);
    zones_->MarkProblem(problem);
}

void TLineWindow::AskForAnswers()
{
    // A line that fails its check is never submitted: the field at fault is marked, the problem
    // becomes the stale reason, and awaiting_ at 0 drops any reply still coming.
    const std::optional<TLineProblem> problem = CheckLine(Line());
    MarkProblem(problem);
    if (problem) {
        awaiting_ = 0;
        staleReason_ = ProblemShown(*problem);
        ShowStatus();
        return;
    }
    staleReason_.clear();
    failure_.clear();
    // Submit returns the number the reply will carry; earlier replies no longer match and are
    // dropped.
    awaiting_ = answerer_->Submit({Line(), answersPanel_->Target()});
    ShowStatus();
}

void TLineWindow::AnswerNow()
{
    // Answers here and now, not through the answerer: the timer is stopped so a pending march does
    // not follow.
    answerTimer_.stop();
    const std::optional<TLineProblem> problem = CheckLine(Line());
    MarkProblem(problem);
    awaiting_ = 0; // whatever the worker is answering is stale now
    if (problem) {
        staleReason_ = ProblemShown(*problem);
        ShowStatus();
        return;
    }
    staleReason_.clear();
    failure_.clear();
    Present(std::make_shared<const TLineAnswers>(AnswerLineQuestion({Line(), answersPanel_->Target()})));
}

// Answers are pending while the timer runs or a submitted line's reply is still awaited.
bool TLineWindow::AnswersPending() const { return answerTimer_.isActive() || awaiting_ != 0; }

void TLineWindow::Present(std::shared_ptr<const TLineAnswers> answers)
{
    awaiting_ = 0;
    // A failure keeps the answers shown before; only the status changes, showing the failure as
    // its reason until the next line is submitted.
    if (!answers->Failure.empty()) {
        failure_ = Text(answers->Failure);
        ShowStatus();
        return;
    }
    answers_ = std::move(answers);
    // The charts are shown before the answers panel, each from the same answers.
    ShowCharts();
    answersPanel_->Show(*answers_);
    ShowStatus();
}

void TLineWindow::ShowCharts()
{
    if (!answers_)
        return;
    std::vector<TMeasuredPoint> points = measurements_->Points();
    if (points.empty()) {
        charts_->Show(answers_);
        return;
    }
    // A copy takes the measured points, so the shared answers kept in answers_ stay as the
    // answerer gave them.
    auto shown = std::make_shared<TLineAnswers>(*answers_);
    shown->Extras.Measured = std::move(points);
    charts_->Show(std::move(shown));
}

void TLineWindow::ShowStatus()
{
    const QString reasons[] = {inputs_->UnreadReason(), zones_->UnreadReason(), staleReason_, failure_,
                               answersPanel_->TargetReason()};
    // The first reason given wins, in this order: the inputs, the zones, the line's problem, the
    // failure, the target. With both an unread input and a failure, the input's reason is shown.
    const auto first =
        std::find_if(std::begin(reasons), std::end(reasons), [](const QString& why) { return !why.isEmpty(); });
    const QString reason = first != std::end(reasons) ? *first : QString();
    const bool working = AnswersPending();
    // The answers are stale when there are none, when new ones are pending, or when a reason
    // stands.
    stale_ = !answers_ || working || !reason.isEmpty();
    answersPanel_->ShowStatus(reason, working, answers_ != nullptr);
    // As the answers' text: stale once there is a reason, not while a moment's march is awaited.
    charts_->ShowStale(answers_ != nullptr && !reason.isEmpty());
}

void TLineWindow::UpdateTitle()
{
    // [*] marks where setWindowModified shows the mark of unsaved changes.
    setWindowTitle(QStringLiteral("%1[*] \u2013 Vorelda line").arg(document_->Title()));
    setWindowModified(Modified());
}

void TLineWindow::FillRecentMenu()
{
    recentMenu_->clear();
    const QStringList recent = document_->RecentFiles();
    for (const QString& path : recent)
        recentMenu_->addAction(QDir::toNativeSeparators(path), this, [this, path] {
            if (KeepChangesOrDiscard())
                Open(path);
        });
    if (recent.isEmpty())
        recentMenu_->addAction(QStringLiteral("No recent files"))->setEnabled(false);
}

bool TLineWindow::KeepChangesOrDiscard()
{
    if (!Modified())
        return true;
    switch (AskUnsaved(QStringLiteral("Save the changes to %1?").arg(document_->QuestionName()))) {
    case TUnsavedChoice::Save:
        // A save that fails or is cancelled, or whose values are refused, stops what was asked as
        // well.
        return Save();
    case TUnsavedChoice::Discard:
        return true;
    case TUnsavedChoice::Cancel:
        break;
    }
    return false;
}

void TLineWindow::NewLine()
{
    if (!KeepChangesOrDiscard())
        return;
    document_->New();
}

void TLineWindow::OpenChosen()
{
    if (!KeepChangesOrDiscard())
        return;
    const QString path =
        ChooseOpenFile(QStringLiteral("Open a line"), QStringLiteral("Line files (*.toml);;All files (*)"));
    if (!path.isEmpty())
        Open(path);
}

bool TLineWindow::Open(const QString& path)
{
    // When the document cannot open the file, the answers panel's target is left as it was.
    if (!document_->Open(path))
        return false;
    // The target is asked of the line, so it comes and goes with its file.
    answersPanel_->ShowTarget(document_->FileTarget());
    ScheduleAnswers();
    return true;
}

void TLineWindow::Adopt(TLine line, const QString& origin) { document_->Adopt(std::move(line), origin); }

bool TLineWindow::SaveTo(const QString& path)
{
    // A value refused stays on screen while the line keeps the one before:
    // saving would write what the user does not see.
    QStringList refused;
    // The inputs' and target's reasons come first, then each refused zone cell.
    for (const QString& reason : {inputs_->UnreadReason(), answersPanel_->TargetReason()})
        if (!reason.isEmpty())
            refused << QStringLiteral("\u2022 ") + reason;
    refused << RefusedCells(*Part(LinePart::ZoneModel), !zones_->UnreadReason().isEmpty());
    if (!refused.isEmpty()) {
        Warn(QStringLiteral("The line is not saved: these values are refused.\n%1\nMend or undo them, then save.")
                 .arg(refused.join(QLatin1Char('\n'))));
        return false;
    }
    // The document is handed ConfirmSave to ask its own questions before it writes.
    if (!document_->SaveTo(path, answersPanel_->TargetQuantity(), ConfirmSave))
        return false;
    // The title loses its modified mark and may take the new file's name.
    UpdateTitle();
    return true;
}

bool TLineWindow::Save()
{
    // A line never saved has no path, so it is saved under one chosen.
    if (Path().isEmpty())
        return SaveAs();
    return SaveTo(Path());
}

bool TLineWindow::SaveAs()
{
    // A new line is suggested as line.toml in the document's folder, a saved one under its own
    // path.
    const QString suggestion =
        Path().isEmpty() ? QDir(document_->Folder()).filePath(QStringLiteral("line.toml")) : Path();
    const QString path =
        ChooseSaveFile(QStringLiteral("Save the line"), suggestion, QStringLiteral("Line files (*.toml)"));
    if (path.isEmpty())
        return false;
    return SaveTo(path);
}

bool TLineWindow::WriteLines(const QString& path, const std::vector<std::string>& lines, QString& reason) const
{
    QByteArray bytes;
    // Each line, the last too, ends with CR LF; the whole file is written in one go.
    for (const std::string& line : lines)
        bytes += QByteArray::fromStdString(line) + "\r\n";
    return WriteWholeFile(path, bytes, reason);
}

void TLineWindow::ExportChart()
{
    const QString base = Path().isEmpty() ? QStringLiteral("line") : QFileInfo(Path()).completeBaseName();
    const QString name = ChooseSaveFile(QStringLiteral("Export the chart"),
                                        QDir(document_->Folder()).filePath(base + QStringLiteral(".svg")),
                                        QStringLiteral("SVG pictures (*.svg);;PNG pictures (*.png)"));
    if (name.isEmpty())
        return;
    // The name's suffix, not the filter chosen, decides the format.
    const std::optional<ChartFormat> format = ChartFormatOf(name);
    if (!format) {
        Warn(QStringLiteral("Cannot write the picture \"%1\": give it the suffix .svg or .png").arg(name));
        return;
    }
    QString reason;
    // On the sweep's tab the sweep draws its own chart or map; on any other, the chart that tab
    // shows is written.
    const bool written = charts_->currentWidget() == sweep_
                             ? sweep_->WritePicture(name, *format, ExportSize, reason)
                             : WriteChartFile(charts_->ChartShown(), ExportSize, *format, name, reason);
    if (!written)
        ShowMessageBox(QMessageBox::Critical, Caption(),
                       QStringLiteral("Cannot write the picture \"%1\": %2").arg(name, reason));
}

void TLineWindow::ExportTable()
{
    // The table comes from the last answers presented, even when the status shows them stale.
    if (!answers_) {
        ShowMessageBox(QMessageBox::Information, Caption(), QStringLiteral("The line has no answers yet to export."));
        return;
    }
    const QString base = Path().isEmpty() ? QStringLiteral("line") : QFileInfo(Path()).completeBaseName();
    const QString name = ChooseSaveFile(QStringLiteral("Export the table as CSV"),
                                        QDir(document_->Folder()).filePath(base + QStringLiteral(".csv")),
                                        QStringLiteral("CSV files (*.csv)"));
    if (name.isEmpty())
        return;
    QString reason;
    if (!WriteLines(name, LineCsv(answers_->Line, answers_->Result), reason))
        ShowMessageBox(QMessageBox::Critical, Caption(),
                       QStringLiteral("Cannot write the table \"%1\": %2").arg(name, reason));
}

void TLineWindow::ExportSweep()
{
    const QString name = ChooseSaveFile(QStringLiteral("Export the sweep as CSV"),
                                        QDir(document_->Folder()).filePath(QStringLiteral("sweep.csv")),
                                        QStringLiteral("CSV files (*.csv)"));
    if (name.isEmpty())
        return;
    QString reason;
    // A cancelled sweep's outcome is written as far as it went, its CSV noting the points not run.
    if (!WriteLines(name, LineSweepCsv(sweep_->Outcome()), reason))
        ShowMessageBox(QMessageBox::Critical, Caption(),
                       QStringLiteral("Cannot write the sweep \"%1\": %2").arg(name, reason));
}

void TLineWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first showing places the answers; later ones keep what the user made.
    if (placedAnswers_)
        return;
    placedAnswers_ = true;
    // Once laid out: the answers at their least height, the chart the rest.
    QTimer::singleShot(0, this, [this] { FitAnswers(splitter_, true, SweepShown()); });
}

void TLineWindow::closeEvent(QCloseEvent* event)
{
    if (!KeepChangesOrDiscard()) {
        event->ignore();
        return;
    }
    // Running jobs are told to stop only once the user has agreed to close, so a close that is
    // refused leaves them running.
    solve_->RequestStop();
    sweep_->RequestStop();
    measurements_->Cancel();
    event->accept();
}

TLineWindow* OpenLineWindow(TLine line, const QString& origin)
{
    auto* window = new TLineWindow;
    // The window deletes itself when closed; nothing else owns it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The line is adopted before the window is shown, so it never appears empty.
    window->Adopt(std::move(line), origin);
    window->show();
    return window;
}
