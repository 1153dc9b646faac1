#pragma once
// What a sweep on the terminal shows while it runs: a progress bar on
// standard error when that is a terminal (after the first second, so short
// sweeps stay quiet), and Ctrl-C turned into a request to stop after the
// runs under way.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

class ProgressBar {
public:
    explicit ProgressBar(std::size_t total)
        : total_(total)
        , enabled_(::isatty(STDERR_FILENO) == 1)
        ,
        // Lines written to the same terminal would run into the bar.
        sharesTerminal_(enabled_ && ::isatty(STDOUT_FILENO) == 1)
        , start_(std::chrono::steady_clock::now())
    {}
    void Show(std::size_t done)
    {
        if (!enabled_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - lastDrawn_ < std::chrono::milliseconds(100))
            return;
        lastDrawn_ = now;
        constexpr std::size_t width = 40;
        const std::size_t filled = total_ ? done * width / total_ : width;
        const std::string bar = "\r[" + std::string(filled, '#') + std::string(width - filled, ' ') + "] " +
                                std::to_string(done) + "/" + std::to_string(total_) + " runs";
        std::fputs(bar.c_str(), stderr);
        std::fflush(stderr);
        drawn_ = true;
    }
    // Before a line to standard output.
    void MakeRoomForLine()
    {
        if (sharesTerminal_)
            Clear();
    }
    void Clear()
    {
        if (drawn_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            drawn_ = false;
        }
    }

private:
    std::size_t total_;
    bool enabled_;
    bool sharesTerminal_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

// Ctrl-C sets Requested() while the guard lives; the previous handler comes
// back after it.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
    const std::atomic<bool>& Requested() const;

private:
    void (*previous_)(int);
};
