/*
 * Runs every job on one worker thread that waits for a pending job, takes it, runs it and waits
 * again. Start, RequestStop and Abandon run on the window's thread and share pending_, current_
 * and running_ with that loop under one mutex. Each Start raises latest_ and gives the new job a
 * fresh stop flag, raising the flag of the job before. Deliver tags each queued call with its
 * job's number, so a call from a job that is no longer the latest is dropped. A fault caught in
 * Run comes back through Deliver the same way.
 */
#include "ui/line/BackgroundJob.h"

#include <QMetaObject>

#include <exception>

void TJobRun::Deliver(std::function<void()> what) const
{
    TBackgroundJob* job = job_;
    // Run on the helper's thread, and dropped with the helper if it goes first.
    QMetaObject::invokeMethod(
        job,
        [job, number = number_, what = std::move(what)] {
            // The number is compared when the queued call runs, not when it is queued, so a Start
            // or Abandon in between drops calls that were already waiting in the queue.
            if (number == job->latest_.load())
                what();
        },
        Qt::QueuedConnection);
}

TBackgroundJob::TBackgroundJob(Fault fault, QObject* parent)
    : QObject(parent)
    , fault_(std::move(fault))
    , thread_([this](std::stop_token stop) { Loop(stop); })
{}

TBackgroundJob::~TBackgroundJob()
{
    {
        const std::lock_guard lock(mutex_);
        pending_.reset();
        if (current_)
            *current_ = true;
        // Raising latest_ makes any call still queued from the last job a no-op, before the thread
        // is asked to stop.
        ++latest_;
    }
    thread_.request_stop();
    thread_.join();
}

std::uint64_t TBackgroundJob::Start(Work work)
{
    std::uint64_t number = 0;
    {
        const std::lock_guard lock(mutex_);
        if (current_)
            *current_ = true;
        number = ++latest_;
        current_ = std::make_shared<std::atomic<bool>>(false);
        pending_ = TPending{std::move(work), number, current_};
    }
    wake_.notify_one();
    return number;
}

void TBackgroundJob::RequestStop()
{
    const std::lock_guard lock(mutex_);
    if (current_)
        *current_ = true;
}

void TBackgroundJob::Abandon()
{
    const std::lock_guard lock(mutex_);
    if (current_)
        *current_ = true;
    pending_.reset();
    ++latest_;
}

bool TBackgroundJob::Running() const
{
    const std::lock_guard lock(mutex_);
    return running_ || pending_.has_value();
}

void TBackgroundJob::SetProbe(std::function<void()> probe)
{
    const std::lock_guard lock(mutex_);
    probe_ = std::move(probe);
}

void TBackgroundJob::Loop(std::stop_token stop)
{
    while (true) {
        std::optional<TPending> job;
        std::function<void()> probe;
        {
            std::unique_lock lock(mutex_);
            // This returns false only when a stop is requested and no job waits. The destructor
            // empties pending_ first, so the loop ends instead of starting one more job.
            if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); }))
                return;
            // A moved-from optional still holds a value; without the reset the next wait would see
            // it as pending and run an empty task.
            job = std::move(pending_);
            pending_.reset();
            probe = probe_;
            running_ = true;
        }
        Run(*job, probe);
    }
}

void TBackgroundJob::Run(TPending& job, const std::function<void()>& probe)
{
    const TJobRun run(this, job.Number, job.Stop);
    std::optional<QString> fault;
    try {
        if (probe)
            probe();
        job.Task(run);
    } catch (const std::exception& error) {
        fault = QString::fromLocal8Bit(error.what());
    } catch (...) {
        fault = QStringLiteral("an exception of an unknown kind");
    }
    {
        // Not running once the work is done, before the fault is on its way.
        const std::lock_guard lock(mutex_);
        running_ = false;
    }
    if (fault)
        run.Deliver([this, reason = *fault] {
            if (fault_)
                fault_(reason);
        });
}
