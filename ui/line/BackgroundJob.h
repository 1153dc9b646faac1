#pragma once
// The line window's computations off the window's thread, for the solve
// and the sweep.

#include <atomic>
#include <functional>
#include <thread>

// A computation on a thread of its own that polls a stop flag; it hands
// its results back itself (queued to the window).
class TBackgroundJob {
public:
    TBackgroundJob() = default;
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;
    ~TBackgroundJob();
    // Only once the previous job has finished.
    void Start(std::function<void(const std::atomic<bool>& stop)> work);
    void RequestStop() { stop_ = true; }
    // Stops the job and waits for it.
    void Stop();
    bool Running() const { return running_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::jthread thread_;
};
