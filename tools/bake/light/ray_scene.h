// A model's triangles as an Embree scene in robust mode, for shadow, sky and view rays.
#pragma once

#include "tools/bake/model/model.h"

#include <embree3/rtcore.h>

#include <limits>
#include <span>
#include <vector>

struct RayHit {
    float distance;
    int triangle; // -1 when nothing was hit
};

// Rays traced together, as one stream that Embree groups into packets: many rays per call,
// neighbours in the stream close in origin and direction where the caller can make them so.
// A ray's answer does not depend on the others in the bundle.
class RayBundle {
  public:
    void clear() { rays_.clear(); }
    // Room for this many rays, so that adding them does not move the bundle.
    void reserve(std::size_t rays) { rays_.reserve(rays); }
    std::size_t size() const { return rays_.size(); }
    void add(Vec3 origin, Vec3 direction, float tMin, float tMax) {
        RTCRayHit& r = rays_.emplace_back();
        r.ray.org_x = origin.x;
        r.ray.org_y = origin.y;
        r.ray.org_z = origin.z;
        r.ray.tnear = tMin;
        r.ray.dir_x = direction.x;
        r.ray.dir_y = direction.y;
        r.ray.dir_z = direction.z;
        r.ray.tfar = tMax;
        r.ray.mask = ~0u;
        r.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    }
    Vec3 origin(std::size_t k) const {
        return {rays_[k].ray.org_x, rays_[k].ray.org_y, rays_[k].ray.org_z};
    }
    Vec3 direction(std::size_t k) const {
        return {rays_[k].ray.dir_x, rays_[k].ray.dir_y, rays_[k].ray.dir_z};
    }
    // After RayScene::nearest: ray k's nearest triangle.
    RayHit hit(std::size_t k) const {
        const RTCRayHit& r = rays_[k];
        if (r.hit.geomID == RTC_INVALID_GEOMETRY_ID)
            return {std::numeric_limits<float>::max(), -1};
        return {r.ray.tfar, static_cast<int>(r.hit.primID)};
    }
    // After RayScene::occluded: whether something lies on ray k.
    bool blocked(std::size_t k) const { return rays_[k].ray.tfar < 0; }

  private:
    friend class RayScene;
    std::vector<RTCRayHit> rays_;
};

class RayScene {
  public:
    // threads: Embree's build threads (0: one per processor). Every triangle, or those of the
    // indices given, in that order: a hit's triangle is its place among them.
    explicit RayScene(const std::vector<MeshTriangle>& triangles, int threads = 0);
    RayScene(const std::vector<MeshTriangle>& triangles, std::span<const int> only, int threads);
    ~RayScene();
    RayScene(const RayScene&) = delete;
    RayScene& operator=(const RayScene&) = delete;

    // True when any triangle (either side) lies on the ray between tMin and tMax.
    bool occluded(Vec3 origin, Vec3 direction, float tMin, float tMax) const;
    // The nearest triangle (either side) on the ray beyond tMin.
    RayHit nearest(Vec3 origin, Vec3 direction, float tMin) const;
    // Each ray of the bundle at once: its nearest triangle, or whether it is blocked.
    void nearest(RayBundle& bundle) const;
    void occluded(RayBundle& bundle) const;

    RTCScene handle() const { return scene_; }

  private:
    // The triangles at `only`'s count indices, or the first count of them all.
    void build(const std::vector<MeshTriangle>& triangles, const int* only, std::size_t count,
               int threads);
    void release();

    RTCDevice device_ = nullptr;
    RTCScene scene_ = nullptr;
};
