// What a bake's light traced and how long it took, for --bench.
#pragma once

#include <string>
#include <vector>

// Stage by stage and whole.
struct LightFigures {
    struct Stage {
        std::string name;
        long long rays;
        double seconds;
    };
    std::vector<Stage> stages; // in the order run; a bounce is one stage each
    long long rays = 0;
    double seconds = 0; // the whole light stage, from its set-up to the dilated lightmap
};
