// Sizing a model in metres to the viewer's units and placing it before the start position.
#pragma once

#include "render/start_view.h"
#include "tools/bake/core/bake_log.h"
#include "tools/bake/sources/import/model_file.h"

// The viewer's fixed start view, from render/start_view.h.
constexpr float startEyeX = startPosition[0], startEyeHeight = startPosition[1];
constexpr float startAspect = static_cast<float>(startWindowWidth) / startWindowHeight;
constexpr float smallestPlausibleMetres = 0.2f; // far smaller than a person
constexpr float walkableMetres = 10;            // what a too small model becomes
constexpr float framedShare = 0.9f;             // of the view's half angles the model may take

struct PlaceOptions {
    float sizeMetres = 0; // the largest extent asked for; 0 keeps the file's size
    bool ground = true;   // a ground plane under the model and the start position
};

struct Box {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void add(Vec3 p);
    Vec3 size() const { return hi - lo; }
};

Box boundingBox(const std::vector<MeshTriangle>& triangles);

// Scales geometry.scene (metres) to viewer units, stands it on y = 0 centred on z = 0 at the
// distance that frames it from the start position, and adds the ground plane (a material of
// its own whose source has `ground` set). Says on `log` when the size is changed.
void placeModel(ModelGeometry& geometry, const PlaceOptions& options, const std::string& name,
                BakeLog& log);

// Whether every corner of the box lies within framedShare of the start view's half angles
// and nearer than the view distance.
bool framedFromStart(const Box& box);
