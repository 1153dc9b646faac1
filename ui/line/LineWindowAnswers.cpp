/*
 * Works out a line's answers in one call and runs that call in the background for the window.
 * AnswerLineQuestion marches a copy of the question's line with the exact curves asked for. On a
 * failure or a cancel it returns at once, with only Failure or Cancelled set; otherwise it fills
 * every text of the answers panel from the reply. TLineAnswerer starts each question as a run of
 * its job and emits Answered with the run's number. A fault in the job becomes answers carrying
 * only Failure, numbered as the latest question.
 */
#include "ui/line/LineWindowAnswers.h"

#include <utility>

#include "run/LineQuestion.h"
#include "ui/line/BackgroundJob.h"
#include "ui/line/LineParts.h"

namespace {

// The window's numbers are read and written with '.' (the line file's), so
// its answers are too.
constexpr char Symbol = '.';

} // namespace

TLineAnswers AnswerLineQuestion(const TLineQuestion& question, const std::atomic<bool>* cancel)
{
    TLineAnswers answers;
    answers.Line = question.Line;
    TLineQuery query;
    query.Target = question.Target;
    // Asks for the exact curves so that LineChartExtras can hand them to the chart.
    query.Exact.Curves = true;
    TLineReply reply = AnswerLine(answers.Line, query, Symbol, cancel);
    if (reply.Failure) {
        answers.Failure = std::move(*reply.Failure);
        return answers;
    }
    if (reply.Cancelled) {
        answers.Cancelled = true;
        return answers;
    }
    answers.Extras = LineChartExtras(reply);
    // The reason the exact series was not worked out takes precedence over its fault; either one
    // ends up in NoExact.
    answers.NoExact = reply.NoExact ? std::move(reply.NoExact) : std::move(reply.ExactFault);
    answers.Accuracy = std::move(reply.Accuracy);
    answers.ZoneEnds = std::move(reply.ZoneEnds);
    answers.Crossings = std::move(reply.CrossingTexts);
    answers.Unusual = UnusualValueTexts(answers.Line, Symbol);
    answers.Result = std::move(reply.Result);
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
        // Only a run that finished is delivered on the window's thread, so a run cut short by a
        // newer question emits nothing.
        if (!answers->Cancelled)
            run.Deliver([this, number = run.Number(), answers] { emit Answered(number, answers); });
    });
}

std::uint64_t TLineAnswerer::Latest() const { return job_->Latest(); }

bool TLineAnswerer::Busy() const { return job_->Running(); }
