// The wall-clock time of a bake and of its stages.
#pragma once

#include <chrono>
#include <string>
#include <vector>

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A bake's stages in the order run, each timed from the end of the one before, and the whole.
class StageTimes {
  public:
    struct Stage {
        std::string name;
        double seconds;
        bool serial; // run on one thread
    };

    // Ends the stage that began at the last lap (or at the start) and names it.
    void lap(const char* name, bool serial = false);
    // Ends the whole.
    void finish() { total_ = secondsSince(begin_); }

    const std::vector<Stage>& stages() const { return stages_; }
    double total() const { return total_; }
    // A stage's seconds, 0 for one not run.
    double seconds(const std::string& name) const;
    // The share of the whole in serial stages or in none.
    double serialShare() const;

  private:
    std::chrono::steady_clock::time_point begin_ = std::chrono::steady_clock::now(), last_ = begin_;
    std::vector<Stage> stages_;
    double total_ = 0;
};
