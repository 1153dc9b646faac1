#pragma once
// The line window's live answers: the march, the exact series where it
// applies, the target's crossings and every text of the answers panel,
// worked out in one call that the window runs on a worker thread (and a
// benchmark or a test runs in place). Each edit submits the line anew; the
// run under way is cancelled and its answers are never delivered.

#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "line/Line.h"
#include "line/LineMarch.h"
#include "plot/LineChart.h"

class TBackgroundJob;

struct TLineQuestion {
    TLine Line;                   // passed CheckLine
    std::optional<double> Target; // °C
};

struct TLineAnswers {
    TLine Line; // the line answered
    TLineResult Result;
    // The target, its crossings and the exact curves, as the chart draws them.
    TLineChartExtras Extras;
    // Why the exact series is not drawn, when it is not.
    std::optional<std::string> NoExact;
    std::string Accuracy;
    std::vector<std::string> ZoneEnds;
    std::vector<std::string> Crossings; // mean, axis, surface, with a target
    // The values far outside what lines take, each with why (UnusualValueTexts).
    std::vector<std::string> Unusual;
    // The march failed (a floating-point fault of the classic scheme, too
    // many rows): why; nothing else is set then.
    std::string Failure;
    bool Cancelled = false;
};

// The answers to question, in place. Setting cancel stops the march between
// steps and skips the rest (Cancelled).
TLineAnswers AnswerLineQuestion(const TLineQuestion& question, const std::atomic<bool>* cancel = nullptr);

// Answers the latest question it was given on a thread of its own. A
// fault in working them out is the question's answers, with Failure saying
// why, and the next question is answered as ever.
class TLineAnswerer : public QObject {
    Q_OBJECT
public:
    explicit TLineAnswerer(QObject* parent = nullptr);

    // Cancels the run under way (its answers are dropped) and answers this
    // question next. Returns the question's number.
    std::uint64_t Submit(TLineQuestion question);
    // The number of the last question submitted.
    std::uint64_t Latest() const;
    // Whether a question is waiting or being answered.
    bool Busy() const;

signals:
    // On the thread this object lives in, only for the latest question.
    void Answered(std::uint64_t number, std::shared_ptr<const TLineAnswers> answers);

private:
    TBackgroundJob* job_;
};
