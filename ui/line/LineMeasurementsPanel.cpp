/*
 * The measurements page of the line window: it reads measured temperatures from a CSV file or from
 * clipboard text and lists the line's values that may be fitted to them. It runs the fit in one
 * background job and shows its text and residual chart, then propagates the fit's covariance in a
 * second job into uncertainty lines that others read through UncertaintyChanged. The state is
 * shared by the steps in order: measurements_ feeds StartFit, and Finish sets fit_ and fittedLine_
 * before ShowUncertainty reads them. Apply puts fittedLine_ into the document as one undoable
 * change. Forget drops the fit, its line and its uncertainty together whenever the measurements or
 * the line change.
 */
#include "ui/line/LineMeasurementsPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

#include "run/LineFit.h"
#include "run/LineUncertainty.h"
#include "ui/common/ChartView.h"
#include "ui/line/BackgroundJob.h"
#include "ui/line/LineDocument.h"
#include "ui/line/LineWidgets.h"

namespace {

bool Fittable(const TLineKey& key, const TLine& line, std::size_t zone)
{
    const bool number = key.Form == TKeyForm::Quantity || key.Form == TKeyForm::Property ||
                        key.Form == TKeyForm::Coefficient || key.Form == TKeyForm::LatentHeat;
    const TQuantity* value = key.Quantity.Read ? QuantityOf(key, line, zone) : nullptr;
    if (!number || !value)
        return false;
    // The fit starts from the value, inside the range its scale covers.
    if (key.Range == TRange::Fraction ? !(value->Si > 0.0 && value->Si < 1.0)
                                      : key.Range != TRange::None && !(value->Si > 0.0))
        return false;
    // Read may give no table; only a table that exists and has rows keeps the key out of the fit.
    if (key.PropertyTable.Read && key.PropertyTable.Read(line, zone) && !key.PropertyTable.Read(line, zone)->Empty())
        return false;
    if (key.Table == TLineTable::Zone)
        return key.Kind != TQuantityKind::Length &&
               (key.Form != TKeyForm::Coefficient || line.Zones[zone].CoefficientModel == TCoefficientModel::Constant);
    return key.Table == TLineTable::Wire || key.Table == TLineTable::Material;
}

// The run/ texts name the tool's option; here the keys are in view.
QString WithoutOption(const std::string& text)
{
    // rfind from position 0 tests a prefix only, so "--fit x is unknown" shows as "x is unknown"
    // and any other text is unchanged.
    const std::string option = "--fit ";
    return Text(text.rfind(option, 0) == 0 ? text.substr(option.size()) : text);
}

// The document's line with the fit's identifiable values as the line file
// writes them, the rest as the line stands.
TLine WithFittedValues(const TLine& line, const TLineFit& fit)
{
    // Only identifiable values whose key is found in the line are copied, each at its own zone.
    // Every other value, and any key the line lacks, keeps the document's value.
    const TLine written = LineToWrite(fit);
    TLine fitted = line;
    for (const TFittedValue& value : fit.Values) {
        const std::optional<TKeyInLine> found = FindLineKey(line, value.Key);
        if (value.Identifiable && found)
            *QuantityOf(*found->Key, fitted, found->Zone) = *QuantityOf(*found->Key, written, found->Zone);
    }
    return fitted;
}

} // namespace

std::vector<std::string> FitKeysOf(const TLine& line)
{
    std::vector<std::string> keys;
    const std::span<const TLineKey> zoneKeys = LineKeysOf(TLineTable::Zone);
    // Keys outside the zone table are checked once, with zone 0 passed. The zone keys are expanded
    // at the place of the first one, found by address, so LineKeysOf must point into the same
    // storage as LineKeys. For example, two zones with three fittable zone keys give six names of
    // the form table.zone.key.
    for (const TLineKey& key : LineKeys()) {
        if (key.Table != TLineTable::Zone) {
            if (Fittable(key, line, 0))
                keys.push_back(DottedKey(key));
        } else if (&key == &zoneKeys.front()) {
            for (std::size_t zone = 0; zone < line.Zones.size(); ++zone)
                for (const TLineKey& zoneKey : zoneKeys)
                    if (Fittable(zoneKey, line, zone))
                        keys.push_back(std::string(TableName(TLineTable::Zone)) + "." + line.Zones[zone].Name + "." +
                                       zoneKey.Name);
        }
    }
    return keys;
}

TLineMeasurementsPanel::TLineMeasurementsPanel(TLineDocument& document, std::function<std::optional<double>()> target,
                                               Chooser choose, QWidget* parent)
    : QWidget(parent)
    , document_(document)
    , target_(std::move(target))
    , choose_(std::move(choose))
{
    Named<QWidget>(this, LinePart::MeasurementsPage);
    // A fit that fails goes to Failed. A propagation that fails replaces the uncertainty with its
    // one reason line.
    job_ = Named(new TBackgroundJob([this](const QString& reason) { Failed(reason); }, this), LinePart::FitJob);
    uncertaintyJob_ = Named(new TBackgroundJob(
                                [this](const QString& reason) {
                                    uncertainty_ = QStringList{QStringLiteral("no uncertainty: ") + reason};
                                    emit UncertaintyChanged();
                                },
                                this),
                            LinePart::FitUncertaintyJob);
    openButton_ = Named(new QPushButton(QStringLiteral("Open CSV…"), this), LinePart::MeasurementsOpen);
    openButton_->setToolTip(QStringLiteral("A plant's measured temperatures: z (m) or t (s), temperature, of, sigma"));
    pasteButton_ = Named(new QPushButton(QStringLiteral("Paste"), this), LinePart::MeasurementsPaste);
    pasteButton_->setToolTip(QStringLiteral("Measurements copied as CSV text, header first"));
    sourceLabel_ = Named(new QLabel(QStringLiteral("No measurements"), this), LinePart::MeasurementsSource);
    sourceLabel_->setTextFormat(Qt::PlainText);
    sourceLabel_->setWordWrap(true);
    sourceLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    keyList_ = Named(new QListWidget(this), LinePart::FitKeys);
    keyList_->setToolTip(QStringLiteral("The line's values to fit to the measurements"));
    fitButton_ = Named(new QPushButton(QStringLiteral("Fit"), this), LinePart::Fit);
    cancelButton_ = Named(new QPushButton(QStringLiteral("Cancel"), this), LinePart::FitCancel);
    cancelButton_->setEnabled(false);
    applyButton_ = Named(new QPushButton(QStringLiteral("Appl&y"), this), LinePart::FitApply);
    applyButton_->setEnabled(false);
    applyButton_->setToolTip(QStringLiteral("Sets the fitted values in the line (undoable)"));
    progress_ = Named(new QProgressBar(this), LinePart::FitProgress);
    // A range of 0 to 0 makes a busy bar with no fraction, since the fit reports only a count of
    // marches.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(120);
    progress_->hide();
    status_ = Named(new QLabel(this), LinePart::FitStatus);
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    fitText_ = Named(new QPlainTextEdit(this), LinePart::FitText);
    fitText_->setReadOnly(true);
    fitText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    residualView_ = Named(new TChartView(this), LinePart::ResidualChart);
    // The page is one of the charts' tabs: it must not widen the window.
    residualView_->setMinimumSize(160, 120);
    fitText_->setMinimumWidth(160);
    keyList_->setMinimumWidth(160);

    auto* fileLine = new QHBoxLayout;
    fileLine->addWidget(openButton_);
    fileLine->addWidget(pasteButton_);
    fileLine->addWidget(sourceLabel_, 1);
    auto* runLine = new QHBoxLayout;
    runLine->addWidget(fitButton_);
    runLine->addWidget(cancelButton_);
    runLine->addWidget(applyButton_);
    runLine->addWidget(progress_);
    runLine->addWidget(status_, 1);
    auto* keysCaption = new QLabel(QStringLiteral("Va&lues to fit:"), this);
    keysCaption->setBuddy(keyList_);
    auto* left = new QVBoxLayout;
    left->addWidget(keysCaption);
    left->addWidget(keyList_, 1);
    auto* results = new QSplitter(Qt::Vertical, this);
    results->addWidget(fitText_);
    results->addWidget(residualView_);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addWidget(results, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileLine);
    layout->addLayout(runLine);
    layout->addLayout(body, 1);

    connect(openButton_, &QPushButton::clicked, this, [this] { OpenChosen(); });
    connect(pasteButton_, &QPushButton::clicked, this, [this] { Paste(); });
    connect(fitButton_, &QPushButton::clicked, this, [this] { StartFit(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { Apply(); });
    // No list exists yet, so no key starts ticked.
    FillKeys();
}

// The dark red stays until a later message resets the palette to the application's.
void TLineMeasurementsPanel::Refuse(const QString& text)
{
    status_->setText(text);
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    status_->setPalette(palette);
}

bool TLineMeasurementsPanel::OpenFile(const QString& path)
{
    // Only the file's name, not its path, is shown as the source.
    return Take(ReadMeasurementFile(Local(path)), QFileInfo(path).fileName());
}

bool TLineMeasurementsPanel::ReadText(const QString& text, const QString& source)
{
    return Take(ReadMeasurementText(text.toStdString()), source);
}

bool TLineMeasurementsPanel::Take(const TMeasurementReading& reading, const QString& source)
{
    // On a refusal the earlier measurements, and any fit made from them, are kept as they were.
    if (!reading.Measurements) {
        Refuse(Text(MeasurementProblemText(Local(source), reading.Problem)));
        return false;
    }
    // The reader keeps a named temperature as text: this line must have it.
    if (const auto unknown = UnknownMeasuredTemperature(document_.Line(), *reading.Measurements)) {
        Refuse(Text(MeasurementProblemText(Local(source), *unknown)));
        return false;
    }
    // New measurements make any earlier fit meaningless, so Forget drops it before the points are
    // announced.
    measurements_ = reading.Measurements;
    source_ = source;
    Forget(QString());
    emit PointsChanged();
    return true;
}

void TLineMeasurementsPanel::OpenChosen()
{
    const QString path =
        choose_(QStringLiteral("Open the measurements"), QStringLiteral("Measurements (*.csv);;All files (*)"));
    // An empty path, as from a cancelled choice, leaves the page as it is.
    if (!path.isEmpty())
        OpenFile(path);
}

void TLineMeasurementsPanel::Paste() { ReadText(QApplication::clipboard()->text(), QStringLiteral("clipboard")); }

std::vector<TMeasuredPoint> TLineMeasurementsPanel::Points() const
{
    // The points are worked out from the current line at each call, so they follow the line's
    // answers.
    return measurements_ ? MeasuredPoints(document_.Line(), *measurements_) : std::vector<TMeasuredPoint>{};
}

void TLineMeasurementsPanel::FillKeys()
{
    // Ticks are carried over by text, so a key that stays fittable keeps its tick. A key that
    // stops being fittable disappears, and a newly fittable one starts unticked.
    const QStringList chosen = ChosenKeys();
    keyList_->clear();
    for (const std::string& key : FitKeysOf(document_.Line())) {
        auto* item = new QListWidgetItem(Text(key), keyList_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(chosen.contains(Text(key)) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TLineMeasurementsPanel::ChosenKeys() const
{
    QStringList keys;
    for (int row = 0; row < keyList_->count(); ++row)
        if (keyList_->item(row)->checkState() == Qt::Checked)
            keys << keyList_->item(row)->text();
    return keys;
}

void TLineMeasurementsPanel::ChooseKeys(const QStringList& keys)
{
    for (int row = 0; row < keyList_->count(); ++row)
        keyList_->item(row)->setCheckState(keys.contains(keyList_->item(row)->text()) ? Qt::Checked : Qt::Unchecked);
}

void TLineMeasurementsPanel::SetRunning(bool running)
{
    running_ = running;
    fitButton_->setEnabled(!running);
    cancelButton_->setEnabled(running);
    progress_->setVisible(running);
}

bool TLineMeasurementsPanel::StartFit()
{
    // The guards run in order and return false without starting: already running, no measurements,
    // no ticked key, a problem in the line.
    if (running_)
        return false;
    if (!measurements_) {
        Refuse(QStringLiteral("Open or paste the measurements to fit to."));
        return false;
    }
    std::vector<std::string> keys;
    for (const QString& key : ChosenKeys())
        keys.push_back(Local(key));
    if (keys.empty()) {
        Refuse(QStringLiteral("Tick the values to fit."));
        return false;
    }
    if (const std::optional<TLineProblem> problem = CheckLine(document_.Line())) {
        Refuse(Text(problem->Key + " " + problem->Message));
        return false;
    }
    // running_ is false here, so Forget only clears the earlier fit and its status before the run
    // begins.
    Forget(QString());
    SetRunning(true);
    status_->setPalette(QApplication::palette());
    status_->setText(QStringLiteral("Fitting…"));
    // The job gets copies of the line, the measurements and the keys, so edits made during the run
    // do not reach it. A cancelled reply is never delivered, and Finish receives the line the fit
    // started from.
    job_->Start([this, line = document_.Line(), measurements = *measurements_, keys](const TJobRun& run) {
        const auto progress = [this, &run](int marches) {
            run.Deliver([this, marches] { status_->setText(QStringLiteral("Fitting… %1 marches").arg(marches)); });
        };
        TLineFitReply reply = FitLine(line, measurements, keys, &run.StopFlag(), progress);
        if (!reply.Cancelled)
            run.Deliver([this, reply = std::move(reply), line] { Finish(reply, line); });
    });
    return true;
}

void TLineMeasurementsPanel::Cancel()
{
    // Abandon drops whatever the job would still deliver, so no Finish or progress text arrives
    // afterwards.
    if (!running_)
        return;
    // Stops the march under way; nothing the fit found is delivered.
    job_->Abandon();
    SetRunning(false);
    status_->setText(QStringLiteral("Fit cancelled"));
}

void TLineMeasurementsPanel::Finish(const TLineFitReply& reply, const TLine& line)
{
    SetRunning(false);
    if (!reply.Fit) {
        // A refusal tied to a measurement row is reported with the source and the row. Any other
        // refusal is the run text with its option prefix removed.
        Refuse(reply.RefusalLine > 0 ? Text(MeasurementProblemText(Local(source_), {reply.RefusalLine, reply.Refusal}))
                                     : WithoutOption(reply.Refusal));
        return;
    }
    fit_ = reply.Fit;
    // The fitted line is built on the line the fit started from, not on the document's current
    // line.
    fittedLine_ = WithFittedValues(line, *fit_);
    QStringList lines;
    for (const std::string& text : LineFitLines(*fit_, LineDecimalSymbol))
        lines << Text(text);
    fitText_->setPlainText(lines.join(QLatin1Char('\n')));
    residualView_->SetChart(ResidualChart(*fit_, QLatin1Char(LineDecimalSymbol)));
    applyButton_->setEnabled(true);
    status_->setPalette(QApplication::palette());
    status_->setText(fit_->FitsTheMeasurements ? QStringLiteral("Fitted")
                                               : QStringLiteral("Fitted, but the line does not fit the measurements "
                                                                "within their sigma"));
    // The propagation needs fit_ and fittedLine_, so it starts only after both are set.
    ShowUncertainty();
}

void TLineMeasurementsPanel::Failed(const QString& reason)
{
    SetRunning(false);
    Refuse(QStringLiteral("The fit could not be worked out: %1").arg(reason));
}

void TLineMeasurementsPanel::ShowUncertainty()
{
    // Any earlier propagation is abandoned first so that its result cannot overwrite a newer one.
    // With no fit or an empty covariance, the lines are cleared, and the signal is sent only if
    // lines were shown.
    uncertaintyJob_->Abandon();
    if (!fit_ || fit_->Covariance.Keys.empty()) {
        const bool had = !uncertainty_.isEmpty();
        uncertainty_.clear();
        if (had)
            emit UncertaintyChanged();
        return;
    }
    TLineUncertaintyRequest request;
    request.Covariance = fit_->Covariance;
    // The target is read once, when the job starts; TargetChanged runs the propagation again for a
    // new target.
    request.Target = target_();
    // The job works on a copy of the fitted line and sends lines to the page only through Deliver,
    // and nothing at all when cancelled.
    uncertaintyJob_->Start([this, request, line = *fittedLine_](const TJobRun& run) {
        const TLineUncertainty linear = PropagateLineUncertainty(line, request, LineDecimalSymbol, &run.StopFlag());
        if (linear.Cancelled)
            return;
        QStringList lines;
        if (linear.Failure)
            lines << QStringLiteral("no uncertainty: ") + Text(*linear.Failure);
        else
            for (const std::string& text : LineUncertaintyLines(line, request, linear, LineDecimalSymbol))
                lines << Text(text);
        run.Deliver([this, lines] {
            uncertainty_ = lines;
            emit UncertaintyChanged();
        });
    });
}

bool TLineMeasurementsPanel::UncertaintyRunning() const { return uncertaintyJob_->Running(); }

void TLineMeasurementsPanel::TargetChanged()
{
    if (fit_)
        ShowUncertainty();
}

void TLineMeasurementsPanel::Apply()
{
    // The button is disabled after use and enabled again only by the next Finish, so one fit is
    // applied at most once.
    if (!fittedLine_)
        return;
    applyButton_->setEnabled(false);
    // If ShowChange runs during Change, applying_ keeps it from forgetting the fit just applied.
    applying_ = true;
    document_.Change(*fittedLine_, QStringLiteral("Apply the fitted values"));
    applying_ = false;
    status_->setText(QStringLiteral("Fitted values applied"));
}

void TLineMeasurementsPanel::Forget(const QString& why)
{
    // A running fit is abandoned first, so nothing it finds arrives after the page is cleared.
    if (running_) {
        job_->Abandon();
        SetRunning(false);
    }
    // had is taken before the clearing, so UncertaintyChanged is sent only when lines really
    // disappear.
    const bool had = !uncertainty_.isEmpty();
    uncertaintyJob_->Abandon();
    fit_.reset();
    fittedLine_.reset();
    uncertainty_.clear();
    applyButton_->setEnabled(false);
    fitText_->clear();
    residualView_->SetChart(Chart{});
    status_->setPalette(QApplication::palette());
    // The reason becomes the status, and an empty reason clears it.
    status_->setText(why);
    // For example, 42 rows read from plant.csv show as "plant.csv: 42 measurements".
    sourceLabel_->setText(measurements_
                              ? QStringLiteral("%1: %2 measurements").arg(source_).arg(measurements_->Rows.size())
                              : QStringLiteral("No measurements"));
    if (had)
        emit UncertaintyChanged();
}

void TLineMeasurementsPanel::ShowChange()
{
    // The points follow with the line's answers (a time's place moves with the speed).
    FillKeys();
    // The list of keys is refreshed even during Apply; only the fit is kept.
    if (applying_)
        return;
    // A running or finished fit belongs to the old line, so it is dropped with a hint. When there
    // is neither, the status is left as it stands.
    if (running_ || fit_)
        Forget(QStringLiteral("The line changed: fit again."));
}

// A replaced line always clears the fit and the status, even with no fit shown.
void TLineMeasurementsPanel::ShowReplaced()
{
    FillKeys();
    Forget(QString());
}
