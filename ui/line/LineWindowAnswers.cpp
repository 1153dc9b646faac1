#include "ui/line/LineWindowAnswers.h"

#include <algorithm>
#include <exception>

#include "line/LineAnswers.h"
#include "line/LineExact.h"
#include "run/LineAnswerText.h"
#include "ui/line/BackgroundJob.h"
#include "ui/line/LineParts.h"

namespace {

// Enough points for a smooth dashed curve at any window size, each zone's
// end among them, as the command-line tool draws it.
constexpr int ExactCurvePoints = 200;

// The window's numbers are read and written with '.' (the line file's), so
// its answers are too.
constexpr char Symbol = '.';

void AddExactCurves(const TLine& line, TLineChartExtras& extras)
{
    TLineExact exact(line);
    std::vector<double> z;
    const double length = exact.Length();
    for (int k = 0; k <= ExactCurvePoints; ++k)
        z.push_back(length * k / ExactCurvePoints);
    for (const double end : ZoneEnds(line))
        z.push_back(std::min(end, length));
    std::sort(z.begin(), z.end());
    z.erase(std::unique(z.begin(), z.end()), z.end());
    const std::vector<TLineExactValues> values = LineExactAlongPath(z, exact);
    for (std::size_t k = 0; k < z.size(); ++k) {
        if (!values[k].Converged)
            continue;
        extras.ExactAxis.emplace_back(z[k], values[k].Axis - KelvinAtZeroCelsius);
        extras.ExactSurface.emplace_back(z[k], values[k].Surface - KelvinAtZeroCelsius);
        extras.ExactMean.emplace_back(z[k], values[k].Mean - KelvinAtZeroCelsius);
    }
}

} // namespace

TLineAnswers AnswerLineQuestion(const TLineQuestion& question, const std::atomic<bool>* cancel)
{
    TLineAnswers answers;
    answers.Line = question.Line;
    const TLine& line = answers.Line;
    auto cancelled = [&] { return cancel && cancel->load(); };
    try {
        answers.Result = MarchLine(line, cancel);
    } catch (const std::exception& fault) {
        answers.Failure = std::string("The line's march failed: ") + fault.what();
        return answers;
    }
    if (answers.Result.Outcome == TLineOutcome::Cancelled || cancelled()) {
        answers.Cancelled = true;
        return answers;
    }
    answers.Accuracy = LineAccuracyText(line, answers.Result, Symbol);
    answers.ZoneEnds = ZoneEndLines(line, answers.Result, Symbol);
    if (question.Target) {
        answers.Extras.Target = question.Target;
        for (const TLineQuantity quantity : LineQuantities) {
            const TLineCrossing crossing = LineCrossing(line, answers.Result, quantity, *question.Target);
            answers.Extras.Crossings[static_cast<std::size_t>(quantity)] = crossing;
            answers.Crossings.push_back(LineCrossingText(line, quantity, *question.Target, crossing, Symbol));
        }
    }
    answers.NoExact = BeyondConstantConvection(line);
    if (!answers.NoExact) {
        try {
            AddExactCurves(line, answers.Extras);
        } catch (const std::exception& error) {
            answers.NoExact = error.what();
        }
    }
    answers.Cancelled = cancelled();
    return answers;
}

TLineAnswerer::TLineAnswerer(QObject* parent) : QObject(parent)
{
    job_ = Named(new TBackgroundJob(
                     [this](const QString& reason) {
                         auto failed = std::make_shared<TLineAnswers>();
                         failed->Failure = "The answers could not be worked out: " + reason.toStdString();
                         emit Answered(job_->Latest(), std::move(failed));
                     },
                     this),
                 LinePart::AnswersJob);
}

std::uint64_t TLineAnswerer::Submit(TLineQuestion question)
{
    return job_->Start([this, question = std::move(question)](const TJobRun& run) {
        auto answers = std::make_shared<const TLineAnswers>(AnswerLineQuestion(question, &run.StopFlag()));
        if (!answers->Cancelled)
            run.Deliver([this, number = run.Number(), answers] { emit Answered(number, answers); });
    });
}

std::uint64_t TLineAnswerer::Latest() const { return job_->Latest(); }

bool TLineAnswerer::Busy() const { return job_->Running(); }
