#include "ui/line/BackgroundJob.h"

TBackgroundJob::~TBackgroundJob() { Stop(); }

void TBackgroundJob::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void TBackgroundJob::Start(std::function<void(const std::atomic<bool>& stop)> work)
{
    // The previous job has finished: joining it does not wait.
    if (thread_.joinable())
        thread_.join();
    stop_ = false;
    running_ = true;
    thread_ = std::jthread([this, work = std::move(work)] {
        work(stop_);
        running_ = false;
    });
}
