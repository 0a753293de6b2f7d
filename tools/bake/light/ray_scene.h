// The scene's triangles as an Embree scene in robust mode, for shadow, sky and view rays.
#pragma once

#include "tools/bake/model/triangles.h"

#include <embree3/rtcore.h>

#include <vector>

struct RayHit {
    float distance;
    int triangle; // -1 when nothing was hit
};

class RayScene {
  public:
    // threads: Embree's build threads (0: one per processor).
    explicit RayScene(const std::vector<Triangle>& triangles, int threads = 0);
    ~RayScene();
    RayScene(const RayScene&) = delete;
    RayScene& operator=(const RayScene&) = delete;

    // True when any triangle (either side) lies on the ray between tMin and tMax.
    bool occluded(Vec3 origin, Vec3 direction, float tMin, float tMax) const;
    // The same for rays from one origin, traced eight at a time; blocked[k] answers ray k.
    void occluded(Vec3 origin, const Vec3* directions, int count, float tMin, float tMax,
                  bool* blocked) const;
    // The nearest triangle (either side) on the ray beyond tMin.
    RayHit nearest(Vec3 origin, Vec3 direction, float tMin) const;

  private:
    void release();

    RTCDevice device_ = nullptr;
    RTCScene scene_ = nullptr;
};
