// The threads of a bake's parallel loops: started by its first loop and kept, so that each
// loop only wakes them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class Workers {
  public:
    Workers() = default;
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Calls job(k) for every k in [0, count) on up to `threads` threads, the caller's among
    // them, and returns when all are done. A job that throws stops the jobs not yet begun, and
    // the first exception is thrown here. A loop begun while another runs (from one of its
    // jobs, say) runs on the calling thread alone.
    void run(std::size_t count, int threads, const std::function<void(std::size_t)>& job);

  private:
    void work();
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    bool busy_ = false, stop_ = false;
    std::size_t loop_ = 0;    // counts the loops begun, for the workers to see a new one
    bool open_ = false;       // workers may still join the loop
    std::size_t wanted_ = 0;  // workers that may join it
    std::size_t joined_ = 0;  // workers that joined it
    std::size_t working_ = 0; // of them, those not yet done with it
    // The loop at work.
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::exception_ptr failure_;
    std::vector<std::jthread> threads_; // last: joined before the rest goes
};
