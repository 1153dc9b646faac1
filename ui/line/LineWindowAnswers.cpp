#include "ui/line/LineWindowAnswers.h"

#include <QMetaObject>

#include <algorithm>
#include <exception>

#include "line/LineAnswers.h"
#include "line/LineExact.h"
#include "run/LineAnswerText.h"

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

TLineAnswerer::TLineAnswerer(QObject* parent)
    : QObject(parent), thread_([this](std::stop_token stop) { Loop(stop); })
{
}

TLineAnswerer::~TLineAnswerer()
{
    cancel_ = true;
    thread_.request_stop();
    thread_.join();
}

std::uint64_t TLineAnswerer::Submit(TLineQuestion question)
{
    std::uint64_t number = 0;
    {
        const std::lock_guard lock(mutex_);
        number = ++pendingNumber_;
        latest_ = number;
        pending_ = std::move(question);
        cancel_ = true;
    }
    wake_.notify_one();
    return number;
}

bool TLineAnswerer::Busy() const
{
    const std::lock_guard lock(mutex_);
    return running_ || pending_.has_value();
}

void TLineAnswerer::Loop(std::stop_token stop)
{
    while (true) {
        TLineQuestion question;
        std::uint64_t number = 0;
        {
            std::unique_lock lock(mutex_);
            running_ = false;
            if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); }))
                return;
            question = std::move(*pending_);
            pending_.reset();
            number = pendingNumber_;
            cancel_ = false;
            running_ = true;
        }
        auto answers = std::make_shared<const TLineAnswers>(AnswerLineQuestion(question, &cancel_));
        if (answers->Cancelled || number != latest_.load())
            continue;
        // Queued to this object's thread; dropped with the object if it goes first.
        QMetaObject::invokeMethod(
            this,
            [this, number, answers] {
                if (number == latest_.load())
                    emit Answered(number, answers);
            },
            Qt::QueuedConnection);
    }
}
