/*
 * Lets the user pick an unknown (the fastest speed or one zone's length) and one of the line's
 * named temperatures, solves for it on a background job, and offers the answer for an undoable
 * Apply. Start checks the target and the line, builds a TLineSolveRequest from the two boxes and
 * gives the job its own copy of the line. Finish gets that same copy with the reply, and keeps a
 * solved line only while the document's zones still match it. ShowLine must be called after the
 * line changes, so that the unknown box's indices keep matching the zones.
 */
#include "ui/line/LineSolvePanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "run/LineAnswerText.h"
#include "run/LineQuestion.h"
#include "ui/common/ElidingComboBox.h"
#include "ui/line/BackgroundJob.h"
#include "ui/line/LineDocument.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineWidgets.h"

TLineSolvePanel::TLineSolvePanel(TLineDocument& document, std::function<std::optional<double>()> target,
                                 QWidget* parent)
    : QWidget(parent)
    , document_(document)
    , target_(std::move(target))
{
    // Any failure of the background work comes back through Failed, which turns Solve back on and
    // shows the reason.
    job_ = Named(new TBackgroundJob([this](const QString& reason) { Failed(reason); }, this), LinePart::SolveJob);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* solveLine = new QHBoxLayout;
    unknownCombo_ = Named<QComboBox>(new TElidingComboBox(this), LinePart::SolveUnknown);
    // A zone's name may be long: cut short in the box, whole in its list.
    unknownCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    unknownCombo_->setMinimumContentsLength(14);
    unknownCombo_->setToolTip(QStringLiteral("What to solve for, the rest of the line as it is"));
    quantityCombo_ = Named(new QComboBox(this), LinePart::SolveQuantity);
    quantityCombo_->setToolTip(QStringLiteral("The temperature that is to reach the target"));
    auto* solveCaption = new QLabel(QStringLiteral("Sol&ve for:"), this);
    solveCaption->setBuddy(unknownCombo_);
    solveButton_ = Named(new QPushButton(QStringLiteral("&Solve"), this), LinePart::Solve);
    cancelButton_ = Named(new QPushButton(QStringLiteral("Cancel"), this), LinePart::SolveCancel);
    // Cancel is on only while a job runs: Start turns it on, and Finish and Failed turn it off.
    cancelButton_->setEnabled(false);
    applyButton_ = Named(new QPushButton(QStringLiteral("&Apply"), this), LinePart::Apply);
    // Apply stays off until Finish keeps a solved line, and ForgetSolved turns it off again.
    applyButton_->setEnabled(false);
    applyButton_->setToolTip(QStringLiteral("Sets the solved value in the line (undoable)"));
    // What to solve for on one line, the buttons below it: the two side by
    // side are wider than the window on a small screen.
    solveLine->addWidget(solveCaption);
    solveLine->addWidget(unknownCombo_, 1);
    solveLine->addWidget(quantityCombo_);
    auto* buttonLine = new QHBoxLayout;
    buttonLine->addWidget(solveButton_);
    buttonLine->addWidget(cancelButton_);
    buttonLine->addWidget(applyButton_);
    buttonLine->addStretch(1);
    layout->addLayout(solveLine);
    layout->addLayout(buttonLine);
    solveText_ = Named(new QLabel(this), LinePart::SolveText);
    solveText_->setTextFormat(Qt::PlainText);
    solveText_->setWordWrap(true);
    solveText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    solveText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Any width, and as high as its wrapped lines need at that width (a
    // policy set after the wrapping would forget that).
    QSizePolicy wrapped(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wrapped.setHeightForWidth(true);
    solveText_->setSizePolicy(wrapped);
    // Shown once there is an answer, so that the answers above have its room until then.
    solveText_->hide();
    layout->addWidget(solveText_);
    connect(solveButton_, &QPushButton::clicked, this, [this] { Start(); });
    // Cancel only asks the job to stop; the buttons are reset later, when the job ends through
    // Finish or Failed.
    connect(cancelButton_, &QPushButton::clicked, this, [this] { job_->RequestStop(); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { Apply(); });
}

// Index 0 of the unknown box is always the speed and index z + 1 is zone z, which is the mapping
// Start reads back. The choice is kept by its position and clamped: with index 3 chosen and a line
// now of one zone, the box holds 2 items and index 1 is chosen.
void TLineSolvePanel::ShowLine()
{
    const TLine& line = document_.Line();
    // Read before the clear, which resets it; the blockers keep the rebuild from signalling a
    // choice.
    const int current = unknownCombo_->currentIndex();
    const QSignalBlocker blocker(unknownCombo_);
    unknownCombo_->clear();
    unknownCombo_->addItem(QStringLiteral("the fastest speed"));
    for (int zone = 0; zone < static_cast<int>(line.Zones.size()); ++zone)
        unknownCombo_->addItem(QStringLiteral("the length of %1").arg(Text(ZoneText(line, zone))));
    // An empty box gives -1, which the clamp turns into 0, the speed.
    unknownCombo_->setCurrentIndex(std::clamp(current, 0, unknownCombo_->count() - 1));
    // The line's named temperatures, the mean first; the one chosen kept by
    // its name while the line has it.
    const QString chosen = quantityCombo_->currentData().toString();
    const QSignalBlocker quantityBlocker(quantityCombo_);
    quantityCombo_->clear();
    std::vector<TNamedTemperature> named = NamedTemperatures(line);
    // The partition is stable, so the temperatures keep their order within each group.
    std::stable_partition(named.begin(), named.end(),
                          [](const TNamedTemperature& temperature) { return temperature.Kind == TNamedKind::Mean; });
    for (const TNamedTemperature& temperature : named)
        quantityCombo_->addItem(QStringLiteral("for the %1").arg(Text(temperature.Name)), Text(temperature.Name));
    // A name the line no longer has gives -1, and max turns that into the first item, a mean
    // temperature when the line has one.
    quantityCombo_->setCurrentIndex(std::max(0, quantityCombo_->findData(chosen)));
}

void TLineSolvePanel::ForgetSolved()
{
    solvedLine_.reset();
    applyButton_->setEnabled(false);
}

void TLineSolvePanel::Clear()
{
    ForgetSolved();
    ShowText(QString());
}

bool TLineSolvePanel::Running() const { return job_->Running(); }

void TLineSolvePanel::RequestStop() { job_->RequestStop(); }

void TLineSolvePanel::Start()
{
    // A second Solve while one runs is ignored.
    if (job_->Running())
        return;
    const std::optional<double> target = target_();
    if (!target) {
        ShowText(QStringLiteral("Give a target temperature to solve for."));
        return;
    }
    if (const std::optional<TLineProblem> problem = CheckLine(document_.Line())) {
        ShowText(Text(problem->Key + " " + problem->Message));
        return;
    }
    TLineSolveRequest request;
    const int unknown = unknownCombo_->currentIndex();
    // An index of 0 or -1 (an empty box) means the speed; otherwise the zone is the index less
    // one, so index 2 asks for the length of zone 1.
    request.Unknown = unknown <= 0 ? TLineUnknown::Speed : TLineUnknown::ZoneLength;
    request.Zone = std::max(0, unknown - 1);
    // When the chosen name is not found on the line, request.Named keeps its default.
    if (const auto named =
            FindNamedTemperature(document_.Line(), quantityCombo_->currentData().toString().toStdString()))
        request.Named = *named;
    request.Target = *target;
    // An older solved value is dropped first, so that Apply cannot set it while the new solve
    // runs.
    ForgetSolved();
    solveButton_->setEnabled(false);
    cancelButton_->setEnabled(true);
    ShowText(QStringLiteral("Solving…"));
    // The job works on a copy of the line taken now, so edits made during the solve do not change
    // what is solved; the copy is also passed to Finish for comparison.
    job_->Start([this, request, line = document_.Line()](const TJobRun& run) {
        // The stop flag lets a Cancel end the solve early.
        TLineSolveReply reply = SolveLineQuestion(line, request, LineDecimalSymbol, &run.StopFlag());
        run.Deliver([this, request, line, reply = std::move(reply)] { Finish(request, line, reply); });
    });
}

void TLineSolvePanel::ShowText(const QString& text)
{
    solveText_->setText(text);
    // An empty text hides the label and gives its room back to the widgets above.
    solveText_->setVisible(!text.isEmpty());
}

void TLineSolvePanel::Finish(const TLineSolveRequest& request, const TLine& line, const TLineSolveReply& reply)
{
    solveButton_->setEnabled(true);
    cancelButton_->setEnabled(false);
    // A march that raised says why beside what the solve could say.
    ShowText(Text(reply.Fault ? reply.Text + " (" + *reply.Fault + ")" : reply.Text));
    // The answer is shown but not kept when the reply has no figure, or when SameZones finds the
    // document's zones no longer match the copy that was solved, since the zone index could then
    // point at another zone.
    if (!reply.Shown || !SameZones(line, document_.Line()))
        return;
    // The figure the answer shows, which still reaches the target.
    TLine solved = document_.Line();
    if (request.Unknown == TLineUnknown::Speed)
        solved.Wire.Speed = *reply.Shown;
    else
        solved.Zones[static_cast<std::size_t>(request.Zone)].Length = *reply.Shown;
    solvedLine_ = std::move(solved);
    applyButton_->setEnabled(true);
}

void TLineSolvePanel::Failed(const QString& reason)
{
    solveButton_->setEnabled(true);
    cancelButton_->setEnabled(false);
    ShowText(QStringLiteral("The solve could not be worked out: %1").arg(reason));
}

void TLineSolvePanel::Apply()
{
    // Nothing happens when no solved line is held.
    if (!solvedLine_)
        return;
    TLine line = document_.Line();
    // Only the solved value: edits made since stay.
    line.Wire.Speed = solvedLine_->Wire.Speed;
    // Lengths are copied only for zones that both lines have.
    for (std::size_t z = 0; z < line.Zones.size() && z < solvedLine_->Zones.size(); ++z)
        line.Zones[z].Length = solvedLine_->Zones[z].Length;
    // Forgotten before the change, so the button is off once the change is made; the change is one
    // undoable step under this label.
    ForgetSolved();
    document_.Change(std::move(line), QStringLiteral("Apply the solved value"));
}
