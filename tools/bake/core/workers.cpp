/*
 * Runs a loop's jobs on the caller and on kept threads. run publishes the loop under the mutex and
 * wakes workers; they and the caller then draw indices from next_ until none is left. run returns
 * once the workers that joined are done.
 */
#include "tools/bake/core/workers.h"

#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <utility>

Workers::~Workers() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

void Workers::run(std::size_t count, int threads, const std::function<void(std::size_t)>& job) {
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(threadCount(threads)), count);
    {
        std::unique_lock lock(mutex_);
        if (busy_ || n <= 1) {
            // Released first, because a job may call run itself and would block on this mutex.
            lock.unlock();
            for (std::size_t k = 0; k < count; ++k)
                job(k);
            return;
        }
        busy_ = true;
        while (threads_.size() < n - 1)
            threads_.emplace_back([this] { work(); });
        job_ = &job;
        count_ = count;
        next_ = 0;
        failure_ = nullptr;
        wanted_ = n - 1;
        joined_ = 0;
        open_ = true;
        ++loop_;
    }
    for (std::size_t k = 1; k < n; ++k)
        wake_.notify_one();
    serve();
    // Workers that have not joined by now find the jobs taken: only those at work are waited for.
    std::unique_lock lock(mutex_);
    open_ = false;
    // job_ points at the caller's function, so no worker may still be using it when run returns.
    done_.wait(lock, [&] { return working_ == 0; });
    busy_ = false;
    job_ = nullptr;
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void Workers::work() {
    std::size_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || loop_ != seen; });
        if (stop_)
            return;
        seen = loop_;
        // A worker that woke late or is not wanted goes back to waiting: of 7 kept threads, a loop
        // on 4 takes 3.
        if (!open_ || joined_ == wanted_)
            continue;
        ++joined_;
        ++working_;
        lock.unlock();
        serve();
        lock.lock();
        if (--working_ == 0 && !open_)
            done_.notify_one();
    }
}

void Workers::serve() {
    try {
        // fetch_add returns the old value, so no two threads get the same index.
        for (std::size_t k; (k = next_.fetch_add(1)) < count_;)
            (*job_)(k);
    } catch (...) {
        // The first failure (running out of memory, say) is the caller's; the rest stop.
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::current_exception();
        // Makes the next draw of the other threads fail; jobs already begun run to their end.
        next_ = count_;
    }
}
