#pragma once
// The line window's measurements: a plant's measured temperatures read from
// a CSV file or pasted, drawn on the chart along the line, and the line's
// numbers chosen fitted to them on a thread of their own (Cancel drops the
// fit); the fitted values with their errors, correlations and χ²/dof, a
// chart of the residuals, and Apply to set the fitted values as one
// undoable edit. After a fit the answers' uncertainty from the fit's
// covariance is worked out on the line with the fitted values.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "line/Line.h"
#include "plot/MeasuredPoints.h"
#include "report/MeasurementFile.h"
#include "run/LineFit.h"
#include "ui/line/LineParts.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TBackgroundJob;
class TChartView;
class TLineDocument;

namespace LinePart {
inline const TLinePart<QWidget> MeasurementsPage{"measurements"};
inline const TLinePart<QPushButton> MeasurementsOpen{"measurements.open"};
inline const TLinePart<QPushButton> MeasurementsPaste{"measurements.paste"};
inline const TLinePart<QLabel> MeasurementsSource{"measurements.source"};
inline const TLinePart<QListWidget> FitKeys{"measurements.keys"};
inline const TLinePart<QPushButton> Fit{"measurements.fit"};
inline const TLinePart<QPushButton> FitCancel{"measurements.cancel"};
inline const TLinePart<QPushButton> FitApply{"measurements.apply"};
inline const TLinePart<QProgressBar> FitProgress{"measurements.progress"};
inline const TLinePart<QLabel> FitStatus{"measurements.status"};
inline const TLinePart<QPlainTextEdit> FitText{"measurements.text"};
inline const TLinePart<TChartView> ResidualChart{"measurements.residuals"};
inline const TLinePart<TBackgroundJob> FitJob{"measurements.job"};
inline const TLinePart<TBackgroundJob> FitUncertaintyJob{"measurements.uncertainty job"};
inline const TLinePart<QAction> OpenMeasurements{"file.open measurements"};
inline const TLinePart<QAction> PasteMeasurements{"file.paste measurements"};
} // namespace LinePart

// The keys of the line a fit may take: its numbers given as a constant,
// present in the line, a zone's by its name; not a zone's length, on whose
// ends the fit lays its grid, nor a value at the end of its range (an
// emissivity of 0), where the fit's scale cannot start.
std::vector<std::string> FitKeysOf(const TLine& line);

class TLineMeasurementsPanel final : public QWidget {
    Q_OBJECT
public:
    using Chooser = std::function<QString(const QString& caption, const QString& filter)>;
    // target: the target typed, in °C; choose: asks for a file to open.
    TLineMeasurementsPanel(TLineDocument& document, std::function<std::optional<double>()> target, Chooser choose,
                           QWidget* parent);

    // Reads the measurements of a file, or of text from source (the
    // clipboard), in place of those before; a refusal says FILE:LINE: why
    // beside the buttons and keeps those before. Returns whether read.
    bool OpenFile(const QString& path);
    bool ReadText(const QString& text, const QString& source);
    void OpenChosen();
    void Paste();
    const std::optional<TMeasurements>& Measurements() const { return measurements_; }
    // The measurements as the chart along the line draws them; none without measurements.
    std::vector<TMeasuredPoint> Points() const;

    // The keys ticked for the fit, and ticking them (the others unticked).
    QStringList ChosenKeys() const;
    void ChooseKeys(const QStringList& keys);
    // Starts the fit of the keys ticked; false, with why in the status, when it cannot start.
    bool StartFit();
    // Drops the fit under way: nothing of it arrives any more.
    void Cancel();
    bool Running() const { return running_; }
    // The fit shown; none before one or once the line has changed.
    const std::optional<TLineFit>& Fit() const { return fit_; }
    // The line with the fit's values as a line file writes them, the line
    // as it stands otherwise: what Apply sets.
    const std::optional<TLine>& FittedLine() const { return fittedLine_; }
    void Apply();
    // The answers' uncertainty from the fit, as run/ words it; empty when there is none.
    const QStringList& UncertaintyLines() const { return uncertainty_; }
    bool UncertaintyRunning() const;
    // The target changed: the uncertainty's crossings with it.
    void TargetChanged();

    // The document's changes: a change made elsewhere makes the fit stale;
    // a new line keeps the measurements and forgets the fit.
    void ShowChange();
    void ShowReplaced();

signals:
    // Other measurements were read: the chart draws them now.
    void PointsChanged();
    // The uncertainty's texts came or went.
    void UncertaintyChanged();

private:
    // A reading from source in place of the measurements before, or its refusal.
    bool Take(const TMeasurementReading& reading, const QString& source);
    void FillKeys();
    void Finish(const TLineFitReply& reply, const TLine& line);
    void Failed(const QString& reason);
    void Forget(const QString& why);
    void ShowUncertainty();
    void SetRunning(bool running);
    void Refuse(const QString& text);

    TLineDocument& document_;
    std::function<std::optional<double>()> target_;
    Chooser choose_;
    TBackgroundJob* job_;
    TBackgroundJob* uncertaintyJob_;
    std::optional<TMeasurements> measurements_;
    QString source_; // the file or "the clipboard"
    std::optional<TLineFit> fit_;
    std::optional<TLine> fittedLine_;
    QStringList uncertainty_;
    bool running_ = false;
    bool applying_ = false;
    QPushButton* openButton_;
    QPushButton* pasteButton_;
    QLabel* sourceLabel_;
    QListWidget* keyList_;
    QPushButton* fitButton_;
    QPushButton* cancelButton_;
    QPushButton* applyButton_;
    QProgressBar* progress_;
    QLabel* status_;
    QPlainTextEdit* fitText_;
    TChartView* residualView_;
};
