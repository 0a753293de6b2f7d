// A time bound for a step that can only fail by never returning: when the step is not done in
// time, the test program says what hung and ends with a failure status.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Bound {
  public:
    Bound(std::chrono::seconds limit, std::string what)
        : what_(std::move(what)), watcher_([this, limit] { watch(limit); }) {}
    ~Bound() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_one();
        watcher_.join();
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

  private:
    void watch(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (changed_.wait_for(lock, limit, [this] { return done_; }))
            return;
        std::fprintf(stderr, "FAILED: %s did not return within %lld s\n", what_.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread watcher_;
};
