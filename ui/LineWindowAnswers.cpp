/*
 * Answers line questions on one worker thread, keeping only the newest. Submit replaces any
 * pending question, numbers it and raises cancel_ so a running answer can stop. Loop answers the
 * pending question with that flag and posts the result to the object's thread, where Answered is
 * emitted only if no newer question has come in.
 */
#include "ui/LineWindowAnswers.h"

#include <QMetaObject>

#include <utility>

#include "run/LineQuestion.h"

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
    // The no-exact text is reply.NoExact when it holds one, else ExactFault.
    answers.NoExact = reply.NoExact ? std::move(reply.NoExact) : std::move(reply.ExactFault);
    answers.Accuracy = std::move(reply.Accuracy);
    answers.ZoneEnds = std::move(reply.ZoneEnds);
    answers.Crossings = std::move(reply.CrossingTexts);
    answers.Result = std::move(reply.Result);
    return answers;
}

TLineAnswerer::TLineAnswerer(QObject* parent)
    : QObject(parent), thread_([this](std::stop_token stop) { Loop(stop); })
{
}

TLineAnswerer::~TLineAnswerer()
{
    // cancel_ lets a running answer end early; request_stop wakes the wait in Loop so that join
    // returns.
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
            // running_ is cleared before waiting, so Busy is false only once the answer is done
            // and nothing is pending.
            running_ = false;
            if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); }))
                return;
            question = std::move(*pending_);
            pending_.reset();
            number = pendingNumber_;
            // cancel_ is cleared under the lock after the question is taken, so any Submit from
            // now on cancels this answer.
            cancel_ = false;
            running_ = true;
        }
        auto answers = std::make_shared<const TLineAnswers>(AnswerLineQuestion(question, &cancel_));
        // A cancelled answer, or one that a newer Submit has outdated, is dropped without posting.
        if (answers->Cancelled || number != latest_.load())
            continue;
        // Queued to this object's thread; dropped with the object if it goes first.
        QMetaObject::invokeMethod(
            this,
            [this, number, answers] {
                // Checked again here, as a question may have come in while the answer was queued.
                if (number == latest_.load())
                    emit Answered(number, answers);
            },
            Qt::QueuedConnection);
    }
}
