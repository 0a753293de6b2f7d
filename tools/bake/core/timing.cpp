/*
 * Records stage times as laps and answers questions about them.
 */
#include "tools/bake/core/timing.h"

void StageTimes::lap(const char* name, bool serial) {
    const auto now = std::chrono::steady_clock::now();
    stages_.push_back({name, std::chrono::duration<double>(now - last_).count(), serial});
    last_ = now;
}

// If a name was lapped twice, the first entry counts.
double StageTimes::seconds(const std::string& name) const {
    for (const Stage& stage : stages_)
        if (stage.name == name)
            return stage.seconds;
    return 0;
}

double StageTimes::serialShare() const {
    double parallel = 0;
    for (const Stage& stage : stages_)
        if (!stage.serial)
            parallel += stage.seconds;
    // Time after the last lap counts as serial too: 10 s in all with 8 s parallel gives 0.2.
    // Before finish(), total_ is 0 and so is the share.
    return total_ > 0 ? (total_ - parallel) / total_ : 0;
}
