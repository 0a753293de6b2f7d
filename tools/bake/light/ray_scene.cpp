/*
 * Copies triangles into an Embree device and scene once, in the constructors, then answers ray
 * queries against that scene without changing it. Both constructors go through one build step,
 * which numbers triangles by their place in the list it is given, and that number is what a hit
 * reports. Single queries set up a ray on the stack and return the answer, while bundle queries
 * write the answers into the bundle's own rays, to be read back from there.
 */
#include "tools/bake/light/ray_scene.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace {

RTCRay ray(Vec3 origin, Vec3 direction, float tMin, float tMax) {
    RTCRay r{};
    r.org_x = origin.x;
    r.org_y = origin.y;
    r.org_z = origin.z;
    r.dir_x = direction.x;
    r.dir_y = direction.y;
    r.dir_z = direction.z;
    r.tnear = tMin;
    r.tfar = tMax;
    r.mask = ~0u;
    return r;
}

} // namespace

RayScene::RayScene(const std::vector<MeshTriangle>& triangles, int threads) {
    build(triangles, nullptr, triangles.size(), threads);
}

RayScene::RayScene(const std::vector<MeshTriangle>& triangles, std::span<const int> only,
                   int threads) {
    // An empty span may carry a null pointer, which build would take as every triangle, but its
    // count of 0 means no triangle is read.
    build(triangles, only.data(), only.size(), threads);
}

void RayScene::build(const std::vector<MeshTriangle>& triangles, const int* only, std::size_t count,
                     int threads) {
    // No pinning of threads to processors (the default of the TBB-based Linux library; Embree's
    // own tasking on Windows pins them, and warns where the system refuses).
    std::string config = "threads=" + std::to_string(threads > 0 ? threads : 0) + ",set_affinity=0";
    device_ = rtcNewDevice(config.c_str());
    if (!device_)
        throw std::runtime_error("Embree: cannot create a device");
    scene_ = rtcNewScene(device_);
    rtcSetSceneFlags(scene_, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(scene_, RTC_BUILD_QUALITY_HIGH);
    if (count > 0) {
        RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        // Embree allocates and owns both buffers, so the caller's triangles are not needed once
        // the scene is built.
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * count));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), count));
        for (std::size_t t = 0; t < count; ++t) {
            const MeshTriangle& triangle = triangles[only ? only[t] : t];
            for (int k = 0; k < 3; ++k) {
                // Corners are not shared between triangles: corner 1 of triangle 2 is vertex 7,
                // its floats starting at 18 + 3 = 21.
                float* v = vertices + 9 * t + 3 * k;
                v[0] = triangle.p[k].x;
                v[1] = triangle.p[k].y;
                v[2] = triangle.p[k].z;
                indices[3 * t + k] = static_cast<unsigned>(3 * t + k);
            }
        }
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene_, geometry);
        // The scene keeps its own reference to the attached geometry, so this one can go.
        rtcReleaseGeometry(geometry);
    }
    rtcCommitScene(scene_);
    // Embree records errors on the device instead of throwing. A constructor that throws never
    // runs its destructor, so both handles are released here first.
    if (rtcGetDeviceError(device_) != RTC_ERROR_NONE) {
        release();
        throw std::runtime_error("Embree: cannot build the scene");
    }
}

RayScene::~RayScene() {
    release();
}

void RayScene::release() {
    rtcReleaseScene(scene_);
    rtcReleaseDevice(device_);
}

bool RayScene::occluded(Vec3 origin, Vec3 direction, float tMin, float tMax) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay r = ray(origin, direction, tMin, tMax);
    // An unblocked ray keeps its tMax, so tMax must not be negative or the ray would read as
    // blocked.
    rtcOccluded1(scene_, &context, &r);
    // A blocked ray comes back with tfar set to minus infinity.
    return r.tfar < 0;
}

RayHit RayScene::nearest(Vec3 origin, Vec3 direction, float tMin) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh{};
    rh.ray = ray(origin, direction, tMin, std::numeric_limits<float>::infinity());
    // Zero is a valid geometry id, so a miss could not be told from a hit without this.
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_, &context, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID)
        return {std::numeric_limits<float>::max(), -1};
    // The distance is in lengths of the direction vector, a true distance only for a unit one.
    return {rh.ray.tfar, static_cast<int>(rh.hit.primID)};
}

void RayScene::nearest(RayBundle& bundle) const {
    if (bundle.rays_.empty())
        return;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    // Each hit shortens its ray's tfar in place, so refill the bundle before tracing it afresh.
    rtcIntersect1M(scene_, &context, bundle.rays_.data(),
                   static_cast<unsigned>(bundle.rays_.size()), sizeof(RTCRayHit));
}

void RayScene::occluded(RayBundle& bundle) const {
    if (bundle.rays_.empty())
        return; // no first ray to take the stream's address of
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    // An RTCRayHit starts with its ray, so the stream is read as rays at the same stride.
    rtcOccluded1M(scene_, &context, &bundle.rays_.data()->ray,
                  static_cast<unsigned>(bundle.rays_.size()), sizeof(RTCRayHit));
}
