// What every stage of a bake works with, passed down as one record: its threads, the log that
// takes its notes, and where its progress goes. Copies share the threads.
#pragma once

#include "tools/bake/core/bake_log.h"
#include "tools/bake/core/workers.h"

#include <functional>
#include <memory>
#include <string>

struct BakeContext {
    BakeContext() = default;
    explicit BakeContext(int threads) : threads(threads) {}
    // A log is a context of its own, its progress included, on all threads unless told.
    BakeContext(BakeLog& log, int threads = 0)
        : threads(threads), log(&log), onProgress([&log](const char* stage, double fraction) {
              log.progress(stage, fraction);
          }) {}

    int threads = 0; // 0: one per processor; no bake's bytes depend on it
    std::shared_ptr<Workers> workers = std::make_shared<Workers>(); // parallelFor's
    BakeLog* log = nullptr;                                         // nullptr: notes are dropped
    // The stage at work and the share of it done, called on the bake's calling thread.
    std::function<void(const char* stage, double fraction)> onProgress;

    void note(const std::string& text) const {
        if (log)
            log->note(text);
    }
    void progress(const char* stage, double fraction) const {
        if (onProgress)
            onProgress(stage, fraction);
    }
};
