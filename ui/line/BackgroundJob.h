#pragma once
// A computation of the line window off the window's thread; the answers,
// the solve and the sweep each have one. A job's work runs on a thread of
// the helper's own, polls its stop flag and hands what it finds back to
// the window's thread through Deliver. A job started while another is
// under way supersedes it: the other is asked to stop, and nothing it
// delivers arrives any more, what it queued before the new one started
// included. Whatever escapes the work ends that job and arrives as its
// fault with the reason, in place of ending the program.

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

class TBackgroundJob;

// One job as its work sees it.
class TJobRun {
public:
    const std::atomic<bool>& StopFlag() const { return *stop_; }
    std::uint64_t Number() const { return number_; }
    // Runs what on the helper's thread (the window's), queued, unless a
    // later job has started by then.
    void Deliver(std::function<void()> what) const;

private:
    friend class TBackgroundJob;
    TJobRun(TBackgroundJob* job, std::uint64_t number, std::shared_ptr<std::atomic<bool>> stop)
        : job_(job)
        , number_(number)
        , stop_(std::move(stop))
    {}

    TBackgroundJob* job_;
    std::uint64_t number_;
    std::shared_ptr<std::atomic<bool>> stop_;
};

class TBackgroundJob final : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(const TJobRun& run)>;
    using Fault = std::function<void(const QString& reason)>;

    // fault is told, on this object's thread, why a job's work failed.
    TBackgroundJob(Fault fault, QObject* parent);
    // Stops the job under way and waits for it; nothing more is delivered.
    ~TBackgroundJob() override;

    // Supersedes the job under way, if any, and runs work next. Returns the
    // job's number, counted from 1.
    std::uint64_t Start(Work work);
    // Asks the job under way to stop; what it delivers still arrives.
    void RequestStop();
    // Asks the job under way to stop and drops what it delivers from now
    // on, queued or not, and the job waiting to start: its results belong
    // to what the window no longer shows.
    void Abandon();
    // A job waits or is under way.
    bool Running() const;
    // The number of the job started last.
    std::uint64_t Latest() const { return latest_.load(); }

    // For the tests: called on the job's thread before every job's work, as
    // part of it, so that what it throws is the work's fault.
    void SetProbe(std::function<void()> probe);

private:
    friend class TJobRun;
    struct TPending {
        Work Task;
        std::uint64_t Number = 0;
        std::shared_ptr<std::atomic<bool>> Stop;
    };

    void Loop(std::stop_token stop);
    void Run(TPending& job, const std::function<void()>& probe);

    Fault fault_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<TPending> pending_;
    std::shared_ptr<std::atomic<bool>> current_; // the stop flag of the job started last
    std::function<void()> probe_;
    bool running_ = false;
    std::atomic<std::uint64_t> latest_{0};
    std::jthread thread_; // last, so that it stops before the rest goes
};
