/*
 * Sets up a sweep of one key, or of two keys over a grid, across evenly spaced values, and runs
 * every march of it on a background job, drawing a chart for one key or a colour map for two as
 * the points arrive. The keys offered come from SweepKeys, and choosing one fills its range from
 * StartingRange. Start turns each row into the text that ReadLineSweep parses, checks the size and
 * the target, and hands a copy of the request to Run. Points come back through Arrived into
 * sweep_, and a single-shot timer turns them into at most one redraw per interval. FillKeys must
 * follow any change of the line; Clear abandons the job and empties the sweep.
 */
#include "ui/line/LineSweepPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/NumberText.h"
#include "run/LineAnswerText.h"
#include "ui/common/ChartView.h"
#include "ui/common/ElidingComboBox.h"
#include "ui/line/BackgroundJob.h"
#include "ui/line/LineDocument.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowFields.h"

namespace {

// A sweep of thousands of points redraws its chart this often as they come
// in, not once a point.
constexpr int ChartIntervalMs = 100;

// Whether a sweep may vary the key on this line (part: the zone of a zone's
// key, the layer of a layer's, MaterialOfLayer of a layer's material's):
// a quantity the line uses, but not the latent heat and its band, nor the
// accurate scheme's report interval; the air speed where the zone's
// cross-flow correlation reads it; the classic scheme's own under that
// scheme. A layered section's diameter and material are its layers'.
bool Sweepable(const TLineKey& key, const TLine& line, std::size_t part = 0)
{
    // A key that cannot be read from a file is never offered.
    if (!key.Quantity.Read)
        return false;
    const bool layered = !line.Layers.empty();
    switch (key.Table) {
    case TLineTable::Wire:
        // An optional wire quantity is offered only when the line holds it.
        if (key.Quantity.MayBeAbsent)
            return QuantityOf(key, line) != nullptr;
        // On a layered line the wire's lengths are left to the layers.
        return !layered || key.Kind != TQuantityKind::Length;
    case TLineTable::Material:
        // A part above 0 stands for a layer's material and is offered only on a layered line; part
        // 0, the wire's own material, only on an unlayered one, and in either case only property
        // keys.
        return key.Form == TKeyForm::Property && (part > 0) == layered;
    case TLineTable::Zone:
        // Here part must be a valid zone index: a cross-flow key is offered only for a zone that
        // uses the cross-flow coefficient model.
        return key.Form != TKeyForm::CrossFlow || line.Zones[part].CoefficientModel == TCoefficientModel::CrossFlow;
    case TLineTable::Bore:
    case TLineTable::Layer:
        return QuantityOf(key, line, part) != nullptr;
    case TLineTable::Solver:
    case TLineTable::Answers:
        // The solver and answer tables, and any other table, fall through to the classic-scheme
        // test below.
        break;
    }
    return key.ClassicOnly && line.Solver.Scheme == TScheme::Classic;
}

// The keys of a zone or a layer, by its name.
template <class Part>
void AddPartKeys(const TLine& line, const std::vector<Part>& parts, TLineTable table, std::vector<std::string>& keys)
{
    for (std::size_t index = 0; index < parts.size(); ++index) {
        // A prefix of the table's name, the part's name and a dot; a layer's material keys go
        // under the same prefix as the layer's own keys.
        const std::string prefix = std::string(TableName(table)) + "." + parts[index].Name + ".";
        for (const TLineKey& key : LineKeysOf(table))
            if (Sweepable(key, line, index))
                keys.push_back(prefix + key.Name);
        if (table == TLineTable::Layer)
            for (const TLineKey& key : LineKeysOf(TLineTable::Material))
                if (Sweepable(key, line, MaterialOfLayer(index)))
                    keys.push_back(prefix + key.Name);
    }
}

// The keys a sweep may vary on this line, in the order of the file; a
// zone's and a layer's by its name, part by part.
std::vector<std::string> SweepKeys(const TLine& line)
{
    std::vector<std::string> keys;
    for (const TLineKey& key : LineKeys()) {
        if (key.Table == TLineTable::Zone || key.Table == TLineTable::Layer) {
            // The zone and layer keys are added as one block, at the first key of their table, so
            // they come grouped part by part; the table's other keys add nothing here.
            if (&key == &LineKeysOf(key.Table).front())
                key.Table == TLineTable::Zone ? AddPartKeys(line, line.Zones, key.Table, keys)
                                              : AddPartKeys(line, line.Layers, key.Table, keys);
        } else if (Sweepable(key, line)) {
            keys.push_back(DottedKey(key));
        }
    }
    return keys;
}

// The wire's key of a quantity, to offer first.
QString WireKeyOf(TQuantityKind kind)
{
    // The first wire key of that kind, or an empty text when there is none, which FillKeys then
    // fails to find and so falls back to the first key.
    for (const TLineKey& key : LineKeysOf(TLineTable::Wire))
        if (key.Kind == kind)
            return Text(DottedKey(key));
    return {};
}

// A range to start from: the value now, halved and half as much again (an
// emissivity over its whole range, a temperature 50 degrees either way).
// An absent quantity starts from 0 in its SI unit.
std::pair<QString, QString> StartingRange(const TLine& line, const std::string& dotted)
{
    const std::optional<TKeyInLine> found = FindLineKey(line, dotted);
    // An unknown or unreadable key gives two empty texts, which leave the from and to fields
    // empty.
    if (!found || !found->Key->Quantity.Read)
        return {};
    const TQuantityKind kind = found->Key->Kind;
    const TQuantity* held = QuantityOf(*found->Key, line, found->Zone);
    // An absent quantity starts from 0, which gives 0 to 0 for most kinds and -50 to 50 for a
    // temperature.
    const TQuantity quantity = held ? *held : QuantityFromSi(0.0, kind);
    if (kind == TQuantityKind::Emissivity)
        return {QStringLiteral("0"), QStringLiteral("1")};
    // A quantity with no unit is written in its kind's number unit.
    const TUnit& unit = quantity.Unit ? *quantity.Unit : NumberUnit(kind);
    const double value = ValueIn(quantity, unit);
    // Six significant digits, then a space and the unit's text.
    auto text = [&](double number) { return Text(SignificantText(number, 6)) + QLatin1Char(' ') + UnitText(unit); };
    if (kind == TQuantityKind::Temperature)
        return {text(value - 50), text(value + 50)};
    // A value of 2 gives 1 to 3; a negative one runs downwards, so -4 gives -2 to -6.
    return {text(value / 2), text(value * 1.5)};
}

} // namespace

TLineSweepPanel::TLineSweepPanel(TLineDocument& document, std::function<std::optional<double>()> target,
                                 QWidget* parent)
    : QWidget(parent)
    , document_(document)
    , target_(std::move(target))
{
    Named<QWidget>(this, LinePart::SweepPage);
    job_ = Named(new TBackgroundJob([this](const QString& reason) { Failed(reason); }, this), LinePart::SweepJob);
    // Single-shot, and started by Arrived only when idle, so points arriving within one interval
    // share one redraw.
    chartTimer_.setSingleShot(true);
    chartTimer_.setInterval(ChartIntervalMs);
    connect(&chartTimer_, &QTimer::timeout, this, [this] { ShowSweep(); });

    // The part names of the two rows, indexed like ranges_.
    const TLinePart<QComboBox>* keys[] = {&LinePart::SweepKey, &LinePart::SweepSecondKey};
    const TLinePart<QLineEdit>* froms[] = {&LinePart::SweepFrom, &LinePart::SweepSecondFrom};
    const TLinePart<QLineEdit>* tos[] = {&LinePart::SweepTo, &LinePart::SweepSecondTo};
    const TLinePart<QSpinBox>* counts[] = {&LinePart::SweepCount, &LinePart::SweepSecondCount};
    auto* grid = new QGridLayout;
    auto* firstCaption = new QLabel(QStringLiteral("&Key:"), this);
    AddRange(grid, 0, firstCaption, ranges_[0]);
    firstCaption->setBuddy(ranges_[0].Key);
    secondCheck_ = Named(new QCheckBox(QStringLiteral("A&nd:"), this), LinePart::SweepSecond);
    secondCheck_->setToolTip(QStringLiteral("A second key, for a grid of every pair of values"));
    AddRange(grid, 1, secondCheck_, ranges_[1]);
    for (std::size_t row = 0; row < ranges_.size(); ++row) {
        Named(ranges_[row].Key, *keys[row]);
        Named(ranges_[row].From, *froms[row]);
        Named(ranges_[row].To, *tos[row]);
        Named(ranges_[row].Count, *counts[row]);
    }
    grid->setColumnStretch(1, 1);
    // The second row stays off until its box is ticked; Start reads that row only when the box is
    // checked.
    auto enableSecond = [this](bool on) {
        const TRange& second = ranges_[1];
        for (QWidget* widget : std::initializer_list<QWidget*>{second.Key, second.From, second.To, second.Count})
            widget->setEnabled(on);
    };
    enableSecond(false);
    connect(secondCheck_, &QCheckBox::toggled, this, enableSecond);

    answerCombo_ = new QComboBox(this);
    answerCombo_->setObjectName(QStringLiteral("sweep.answer"));
    // Cut short in the box, whole in its list, so that the bar keeps its room.
    answerCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    answerCombo_->setMinimumContentsLength(14);
    answerCombo_->setToolTip(QStringLiteral("What the colour map of two keys shows at each point; a fastest speed "
                                            "or a shortest zone is solved at each point for the target"));
    auto* answerCaption = new QLabel(QStringLiteral("&Map:"), this);
    answerCaption->setBuddy(answerCombo_);
    QHBoxLayout* runLine = BuildRun();
    // Beside the status: on the run's line it would widen the window, on a
    // row of its own take the views' height.
    auto* statusLine = new QHBoxLayout;
    statusLine->addWidget(status_, 1);
    statusLine->addWidget(answerCaption);
    statusLine->addWidget(answerCombo_);
    // Changing the answer redraws, but only a map of two keys uses it; a one-key sweep draws the
    // same chart.
    connect(answerCombo_, &QComboBox::currentIndexChanged, this, [this] { ShowSweep(); });
    QStackedWidget* views = BuildViews();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(grid);
    layout->addLayout(runLine);
    layout->addLayout(statusLine);
    layout->addWidget(views, 1);

    connect(runButton_, &QPushButton::clicked, this, [this] { Start(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
    // Export only signals: the file is written by whoever handles ExportRequested.
    connect(exportButton_, &QPushButton::clicked, this, &TLineSweepPanel::ExportRequested);
}

// Row 0 or 1 of ranges_, which takes grid rows 2·row and 2·row + 1; row 1 takes rows 2 and 3.
void TLineSweepPanel::AddRange(QGridLayout* grid, int row, QWidget* first, TRange& range)
{
    QComboBox* key = range.Key = new TElidingComboBox(this);
    // Long keys are cut short in the box and whole in its list.
    key->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    key->setMinimumContentsLength(16);
    key->setToolTip(QStringLiteral("The key of the line to vary"));
    QLineEdit* from = range.From = new QLineEdit(this);
    QLineEdit* to = range.To = new QLineEdit(this);
    from->setPlaceholderText(QStringLiteral("from"));
    to->setPlaceholderText(QStringLiteral("to"));
    from->setToolTip(QStringLiteral("The first value: a number and its unit, or a number alone in the unit the "
                                    "line writes the key in"));
    to->setToolTip(QStringLiteral("The last value, in the unit of the first"));
    for (QLineEdit* edit : {from, to})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0.00000 W/(m\u00B2\u00B7K)")) + 12);
    range.Count = new QSpinBox(this);
    // From 1 to 1000 values; the defaults of 21 and 11 make a grid of 231 points.
    range.Count->setRange(1, 1000);
    range.Count->setSuffix(QStringLiteral(" values"));
    range.Count->setValue(row == 0 ? 21 : 11);
    range.Count->setToolTip(QStringLiteral("How many values, evenly spaced"));
    // The key and its count on one line, its range below: all side by side
    // they are wider than the window on a small screen.
    auto* keyLine = new QHBoxLayout;
    keyLine->addWidget(key, 1);
    keyLine->addWidget(range.Count);
    auto* rangeLine = new QHBoxLayout;
    rangeLine->addWidget(from, 1);
    rangeLine->addWidget(new QLabel(QStringLiteral("to"), this));
    rangeLine->addWidget(to, 1);
    grid->addWidget(first, 2 * row, 0);
    grid->addLayout(keyLine, 2 * row, 1);
    grid->addLayout(rangeLine, 2 * row + 1, 1);
    // The tooltip shows the whole key, which the box may cut short; an empty text, as when the box
    // is cleared, leaves the range alone.
    connect(key, &QComboBox::currentTextChanged, this, [this, key, from, to](const QString& chosen) {
        key->setToolTip(chosen);
        if (chosen.isEmpty())
            return;
        const auto [low, high] = StartingRange(document_.Line(), chosen.toStdString());
        from->setText(low);
        to->setText(high);
        // The cursor goes to the start, so the beginning of a long text is what shows.
        from->setCursorPosition(0);
        to->setCursorPosition(0);
    });
}

QHBoxLayout* TLineSweepPanel::BuildRun()
{
    auto* runLine = new QHBoxLayout;
    runButton_ = Named(new QPushButton(QStringLiteral("Run sweep"), this), LinePart::SweepRun);
    cancelButton_ = Named(new QPushButton(QStringLiteral("Cancel"), this), LinePart::SweepCancel);
    cancelButton_->setEnabled(false);
    exportButton_ = Named(new QPushButton(QStringLiteral("E&xport CSV…"), this), LinePart::SweepExport);
    exportButton_->setEnabled(false);
    progress_ = Named(new QProgressBar(this), LinePart::SweepProgress);
    // A range of 0 to 1 at 0 shows an empty bar until Start sets the number of marches.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    status_ = Named(new QLabel(this), LinePart::SweepStatus);
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    // Any width, and as high as its wrapped lines need at that width (a
    // policy set after the wrapping would forget that).
    QSizePolicy wrapped(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wrapped.setHeightForWidth(true);
    status_->setSizePolicy(wrapped);
    runLine->addWidget(runButton_);
    runLine->addWidget(cancelButton_);
    runLine->addWidget(progress_, 1);
    runLine->addWidget(exportButton_);
    return runLine;
}

QStackedWidget* TLineSweepPanel::BuildViews()
{
    // The chart for a sweep of one key and the map for two; Start picks which one shows.
    views_ = Named(new QStackedWidget(this), LinePart::SweepViews);
    chartView_ = Named(new TChartView(views_), LinePart::SweepChart);
    mapView_ = Named(new TColourMapView(views_), LinePart::SweepMap);
    // The sweep's controls above it must not make the window taller than the line's chart does.
    chartView_->setMinimumSize(300, 80);
    mapView_->setMinimumSize(300, 80);
    views_->addWidget(chartView_);
    views_->addWidget(mapView_);
    return views_;
}

void TLineSweepPanel::FillAnswers()
{
    const TLine& line = document_.Line();
    const QString keptText = answerCombo_->currentText();
    // answers_ runs parallel to the box's items, entry i describing item i. With two zones there
    // are seven: the exit mean, two zone-end means, the target position, the fastest speed and two
    // zone lengths. The default entry stands for the exit mean.
    answers_.clear();
    QStringList items;
    answers_.push_back({});
    items << QStringLiteral("exit mean");
    for (std::size_t zone = 0; zone < line.Zones.size(); ++zone) {
        answers_.push_back({{TLineSweepAnswer::ZoneEndMean, static_cast<int>(zone)}, std::nullopt, 0});
        items << QStringLiteral("mean at the end of %1").arg(Text(ZoneText(line, static_cast<int>(zone))));
    }
    answers_.push_back({{TLineSweepAnswer::TargetPosition, 0}, std::nullopt, 0});
    items << QStringLiteral("where the mean reaches the target");
    answers_.push_back({{TLineSweepAnswer::Solved, 0}, TLineUnknown::Speed, 0});
    items << QStringLiteral("the fastest speed for the target");
    for (std::size_t zone = 0; zone < line.Zones.size(); ++zone) {
        answers_.push_back({{TLineSweepAnswer::Solved, 0}, TLineUnknown::ZoneLength, static_cast<int>(zone)});
        items << QStringLiteral("the shortest %1 for the target").arg(Text(ZoneText(line, static_cast<int>(zone))));
    }
    const QSignalBlocker blocker(answerCombo_);
    answerCombo_->clear();
    answerCombo_->addItems(items);
    // The choice is kept by its text, otherwise the exit mean.
    const int same = static_cast<int>(items.indexOf(keptText));
    answerCombo_->setCurrentIndex(same >= 0 ? same : 0);
}

TLineSweepMapping TLineSweepPanel::Mapping() const
{
    const int chosen = answerCombo_->currentIndex();
    // No choice (-1 in an empty box) gives the default mapping.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= answers_.size())
        return {};
    return answers_[static_cast<std::size_t>(chosen)].Mapping;
}

std::optional<TLineSolveRequest> TLineSweepPanel::ChosenSolve(double target) const
{
    const int chosen = answerCombo_->currentIndex();
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= answers_.size())
        return std::nullopt;
    const TAnswerChoice& choice = answers_[static_cast<std::size_t>(chosen)];
    // Only the solved answers carry an unknown; the others ask for no solve.
    if (!choice.Unknown)
        return std::nullopt;
    TLineSolveRequest solve;
    solve.Unknown = *choice.Unknown;
    solve.Zone = choice.Zone;
    solve.Target = target;
    return solve;
}

void TLineSweepPanel::FillKeys(bool refill)
{
    FillAnswers();
    const std::vector<std::string> keys = SweepKeys(document_.Line());
    for (const TRange& range : ranges_) {
        QComboBox* combo = range.Key;
        const QString current = combo->currentText();
        QStringList items;
        for (const std::string& key : keys)
            items << Text(key);
        {
            const QSignalBlocker blocker(combo);
            combo->clear();
            combo->addItems(items);
        }
        // The key shown before is kept by its text when the line still offers it; otherwise the
        // first row prefers the wire's speed and the second its length, and failing that the first
        // key.
        const int keep = static_cast<int>(items.indexOf(current));
        // The speed first, then the diameter.
        const QString preferred = WireKeyOf(&range == &ranges_[0] ? TQuantityKind::Speed : TQuantityKind::Length);
        const int chosen = keep >= 0 ? keep : std::max(0, static_cast<int>(items.indexOf(preferred)));
        combo->setCurrentIndex(chosen);
        // Emitting explicitly makes the range be refilled for a new key, or whenever refill asks
        // for it, even when setCurrentIndex changed nothing and so signalled nothing.
        if (keep < 0 || refill)
            emit combo->currentTextChanged(combo->currentText());
    }
}

bool TLineSweepPanel::ReadAxis(const TRange& range, TLineSweepRequest& request)
{
    // The row in the form key=from:to:count, for example a key, 1, 3 and 21 give "key=1:3:21".
    const QString composed =
        QStringLiteral("%1=%2:%3:%4")
            .arg(range.Key->currentText(), range.From->text().trimmed(), range.To->text().trimmed())
            .arg(range.Count->value());
    std::string error;
    std::optional<TLineSweepAxis> axis = ReadLineSweep(Local(composed), document_.Line(), error);
    if (!axis) {
        // The reader names the option it was given; here the fields are in view.
        const std::string prefix = "--sweep " + Local(composed) + ": ";
        // The prefix is stripped only when the error starts with it.
        if (error.rfind(prefix, 0) == 0)
            error = error.substr(prefix.size());
        // On failure the status shows the key and the reason, and the request is left without this
        // axis.
        status_->setText(range.Key->currentText() + QStringLiteral(": ") + Text(error));
        return false;
    }
    request.Axes.push_back(std::move(*axis));
    return true;
}

bool TLineSweepPanel::Start()
{
    // Not while a sweep of this line runs; one abandoned with the line
    // before may still be finishing its march, and the new one supersedes it.
    if (job_->Running() && !runButton_->isEnabled())
        return false;
    TLineSweepRequest request;
    request.Base = document_.Line();
    // The target may be absent; it is needed only when the chosen answer is solved, and that
    // choice is checked even for a sweep of one key.
    request.Target = target_();
    if (!ReadAxis(ranges_[0], request))
        return false;
    if (const TLineSweepMapping mapping = Mapping(); mapping.Answer == TLineSweepAnswer::Solved) {
        if (!request.Target) {
            status_->setText(QStringLiteral("%1 needs a target").arg(answerCombo_->currentText()));
            return false;
        }
        request.Solve = ChosenSolve(*request.Target);
    }
    if (secondCheck_->isChecked()) {
        // The two keys are compared by their text.
        if (ranges_[1].Key->currentText() == ranges_[0].Key->currentText()) {
            status_->setText(QStringLiteral("The two keys must differ"));
            return false;
        }
        if (!ReadAxis(ranges_[1], request))
            return false;
    }
    const std::size_t total = LineSweepSize(request);
    // The size is checked before any room is made for the points.
    if (total > MaxLineSweepRuns) {
        status_->setText(QStringLiteral("A sweep runs at most %1 combinations").arg(MaxLineSweepRuns));
        return false;
    }
    // One empty slot per march, filled by index as points arrive, so that a partly run sweep can
    // already be drawn.
    sweep_ = {request, std::vector<std::optional<TLineSweepPoint>>(total)};
    views_->setCurrentWidget(request.Axes.size() > 1 ? static_cast<QWidget*>(mapView_) : chartView_);
    progress_->setRange(0, static_cast<int>(total));
    progress_->setValue(0);
    status_->setText(QStringLiteral("Running %1 marches on every core…").arg(total));
    runButton_->setEnabled(false);
    cancelButton_->setEnabled(true);
    exportButton_->setEnabled(false);
    // The empty sweep is drawn at once, clearing the one shown before.
    ShowSweep();
    Run(request, total);
    return true;
}

void TLineSweepPanel::Run(const TLineSweepRequest& request, std::size_t total)
{
    // The job works on its own copy of the request. Each point is handed back with its index, so
    // its place does not depend on the order in which marches end; the count delivered is passed
    // to Finish last.
    job_->Start([this, request, total](const TJobRun& run) {
        const std::size_t delivered = RunLineSweep(
            request,
            [this, &run](std::size_t index, const TLineSweepPoint& point) {
                run.Deliver([this, index, point] { Arrived(index, point); });
            },
            [this, &run](std::size_t completed, std::size_t) {
                run.Deliver([this, completed] { progress_->setValue(static_cast<int>(completed)); });
            },
            &run.StopFlag());
        run.Deliver([this, delivered, total] { Finish(delivered, total); });
    });
}

void TLineSweepPanel::Arrived(std::size_t index, const TLineSweepPoint& point)
{
    // An index beyond the current points is dropped.
    if (index < sweep_.Points.size())
        sweep_.Points[index] = point;
    if (!chartTimer_.isActive())
        chartTimer_.start();
}

void TLineSweepPanel::Finish(std::size_t delivered, std::size_t total)
{
    runButton_->setEnabled(true);
    cancelButton_->setEnabled(false);
    // Export needs at least one point.
    exportButton_->setEnabled(delivered > 0);
    // The runs under way when a cancel came finish unshown; the bar ends at
    // the points shown.
    progress_->setValue(static_cast<int>(delivered));
    // Fewer points than marches means the run was cancelled.
    status_->setText(delivered < total ? QStringLiteral("Cancelled: %1 of %2 marches shown").arg(delivered).arg(total)
                                       : QStringLiteral("%1 marches").arg(total));
    chartTimer_.stop();
    ShowSweep();
}

void TLineSweepPanel::Failed(const QString& reason)
{
    // A failure counts the points that did arrive, for the bar, the status and the export button.
    const auto delivered = static_cast<std::size_t>(
        std::count_if(sweep_.Points.begin(), sweep_.Points.end(), [](const auto& point) { return point.has_value(); }));
    runButton_->setEnabled(true);
    cancelButton_->setEnabled(false);
    exportButton_->setEnabled(delivered > 0);
    progress_->setValue(static_cast<int>(delivered));
    status_->setText(QStringLiteral("The sweep could not be worked out: %1 (%2 of %3 marches shown)")
                         .arg(reason)
                         .arg(delivered)
                         .arg(sweep_.Points.size()));
    chartTimer_.stop();
    ShowSweep();
}

void TLineSweepPanel::Cancel()
{
    // Only a request: Run stays off until Finish comes back with the points that were delivered.
    job_->RequestStop();
    cancelButton_->setEnabled(false);
    status_->setText(QStringLiteral("Cancelling: the marches under way finish first…"));
}

void TLineSweepPanel::RequestStop() { job_->RequestStop(); }

void TLineSweepPanel::Clear()
{
    // The running job is abandoned and the run button is turned on at once, which is why Start
    // tests that button as well as Running.
    job_->Abandon();
    chartTimer_.stop();
    sweep_ = {};
    progress_->setRange(0, 1);
    progress_->setValue(0);
    status_->clear();
    runButton_->setEnabled(true);
    cancelButton_->setEnabled(false);
    exportButton_->setEnabled(false);
    // Both views are drawn from the empty sweep, so neither keeps the old one.
    mapView_->SetMap(LineSweepMap(sweep_));
    chartView_->SetChart(LineSweepChart(sweep_));
}

bool TLineSweepPanel::Running() const { return job_->Running(); }

void TLineSweepPanel::ShowSweep()
{
    // Two keys draw the map with the chosen answer; one key draws the chart.
    if (sweep_.Request.Axes.size() > 1)
        mapView_->SetMap(LineSweepMap(sweep_, Mapping()));
    else
        chartView_->SetChart(LineSweepChart(sweep_));
}

bool TLineSweepPanel::WritePicture(const QString& name, ChartFormat format, QSize size, QString& reason) const
{
    // The picture written is that of whichever view is showing.
    if (views_->currentWidget() == mapView_)
        return WriteChartFile(mapView_->CurrentMap(), size, format, name, reason);
    return WriteChartFile(chartView_->CurrentChart(), size, format, name, reason);
}
