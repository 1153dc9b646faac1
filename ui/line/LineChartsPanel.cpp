/*
 * Fills the line window's two chart tabs from one shared set of answers. Show draws the chart
 * along the line and re-seats the row slider, and the slider's value alone decides which row of
 * the table ShowProfile draws on the second tab. A click on the line chart only moves the slider
 * through PickRow, whose valueChanged then redraws the profile, so clicks and drags take one path.
 * answers_ is null until the first Show, and until then PickRow does nothing and ShowProfile only
 * clears the label.
 */
#include "ui/line/LineChartsPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"
#include "plot/LineChart.h"
#include "run/LineAnswerText.h"
#include "ui/common/ChartView.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowAnswers.h"

TLineChartsPanel::TLineChartsPanel(QWidget* parent) : QTabWidget(parent)
{
    Named<QTabWidget>(this, LinePart::Tabs);
    lineView_ = Named(new TChartView(this), LinePart::LineChart);
    lineView_->setToolTip(QStringLiteral("Click a point to show the radial profile there"));
    profilePage_ = Named(new QWidget(this), LinePart::ProfilePage);
    profileView_ = Named(new TChartView(profilePage_), LinePart::ProfileChart);
    profileSlider_ = Named(new QSlider(Qt::Horizontal, profilePage_), LinePart::ProfileRow);
    profileSlider_->setToolTip(QStringLiteral("The row of the table whose radial profile is shown"));
    profileLabel_ = Named(new QLabel(profilePage_), LinePart::ProfileLabel);
    auto* profileLine = new QHBoxLayout;
    auto* profileCaption = new QLabel(QStringLiteral("Row:"), profilePage_);
    profileCaption->setBuddy(profileSlider_);
    profileLine->addWidget(profileCaption);
    profileLine->addWidget(profileSlider_, 1);
    profileLine->addWidget(profileLabel_);
    auto* profileLayout = new QVBoxLayout(profilePage_);
    profileLayout->setContentsMargins(0, 0, 0, 4);
    profileLayout->addWidget(profileView_, 1);
    profileLayout->addLayout(profileLine);
    addTab(lineView_, QStringLiteral("Along the line"));
    addTab(profilePage_, QStringLiteral("Radial p&rofile"));

    // Every move of the slider, by hand or by PickRow, redraws the profile; Show blocks this
    // signal while it resets the range, then calls ShowProfile itself once.
    connect(profileSlider_, &QSlider::valueChanged, this, [this] { ShowProfile(); });
    connect(lineView_, &TChartView::Clicked, this, [this](QPointF value) { PickRow(value.x()); });
}

// A linear scan keeps the row whose Z lies nearest z; only a strictly smaller distance replaces
// it, so a tie goes to the earlier row. Rows at 0, 1 and 2 m and a click at 1.4 m pick row 1.
void TLineChartsPanel::PickRow(double z)
{
    if (!answers_ || answers_->Result.Rows.empty())
        return;
    const std::vector<TLineRow>& rows = answers_->Result.Rows;
    std::size_t nearest = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (std::fabs(rows[r].Z - z) < std::fabs(rows[nearest].Z - z))
            nearest = r;
    profileSlider_->setValue(static_cast<int>(nearest));
}

// shownZ is NaN before the first answers, or when the slider's value lies past the old rows; the
// new profile then starts at the middle row, rows.size()/2, e.g. row 2 of 5.
void TLineChartsPanel::Show(std::shared_ptr<const TLineAnswers> answers)
{
    // The profile stays where it was along the line.
    const double shownZ = answers_ && profileSlider_->value() < static_cast<int>(answers_->Result.Rows.size())
                              ? answers_->Result.Rows[static_cast<std::size_t>(profileSlider_->value())].Z
                              : std::nan("");
    answers_ = std::move(answers);
    const TLineAnswers& shown = *answers_;
    lineView_->SetChart(LineChart(shown.Line, shown.Result, shown.Extras, QLatin1Char(LineDecimalSymbol)));
    const std::vector<TLineRow>& rows = shown.Result.Rows;
    int row = static_cast<int>(rows.size()) / 2;
    // Starting from the middle row, the scan settles on the new row nearest the old Z, so a
    // profile at 3.2 m stays near 3.2 m however the rows change.
    if (std::isfinite(shownZ))
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (std::fabs(rows[r].Z - shownZ) < std::fabs(rows[static_cast<std::size_t>(row)].Z - shownZ))
                row = static_cast<int>(r);
    {
        // Blocked so setRange and setValue do not each redraw from a half-set slider; the range is
        // 0..0 even with no rows.
        const QSignalBlocker blocker(profileSlider_);
        profileSlider_->setRange(0, std::max(0, static_cast<int>(rows.size()) - 1));
        profileSlider_->setValue(row);
    }
    ShowProfile();
}

void TLineChartsPanel::ShowProfile()
{
    if (!answers_ || answers_->Result.Rows.empty()) {
        profileLabel_->clear();
        return;
    }
    const std::vector<TLineRow>& rows = answers_->Result.Rows;
    // The clamp keeps the index inside the rows; index 2 of 10 rows is labelled "row 3 of 10".
    const int index = std::clamp(profileSlider_->value(), 0, static_cast<int>(rows.size()) - 1);
    const TLineRow& row = rows[static_cast<std::size_t>(index)];
    profileView_->SetChart(
        LineProfileChart(answers_->Line, row, QLatin1Char(LineDecimalSymbol), answers_->Result.NodeRadii));
    profileLabel_->setText(QStringLiteral("z = %1 m, %2 (row %3 of %4)")
                               .arg(Text(FiguresText(row.Z, 4)), Text(ZoneText(answers_->Line, row.Zone)))
                               .arg(index + 1)
                               .arg(rows.size()));
}

void TLineChartsPanel::ShowStale(bool stale)
{
    for (TChartView* view : {lineView_, profileView_})
        view->SetState(stale ? ChartState::Stale : ChartState::Current);
}

const Chart& TLineChartsPanel::ChartShown() const
{
    // The profile's chart only while its tab is current, else the chart along the line.
    return currentWidget() == profilePage_ ? profileView_->CurrentChart() : lineView_->CurrentChart();
}
