#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int threadCount(int requested) {
    int n = requested > 0 ? requested : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(n, 1, 64);
}

void parallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    std::mutex failed;
    std::exception_ptr failure;
    auto worker = [&] {
        try {
            for (std::size_t k; (k = next.fetch_add(1)) < count;)
                job(k);
        } catch (...) {
            // The first failure (running out of memory, say) is the caller's; the rest stop.
            const std::lock_guard lock(failed);
            if (!failure)
                failure = std::current_exception();
            next = count;
        }
    };
    {
        std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(threadCount(threads)), count);
        std::vector<std::jthread> pool;
        for (std::size_t t = 1; t < n; ++t)
            pool.emplace_back(worker);
        worker();
    }
    if (failure)
        std::rethrow_exception(failure);
}
