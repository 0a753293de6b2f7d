// Sizing a model in metres to the viewer's units and placing it before the start position.
#pragma once

#include "render/start_view.h"
#include "tools/bake/core/bake_log.h"
#include "tools/bake/sources/import/model_file.h"
#include "tools/bake/sources/import/units.h"

#include <optional>

// The viewer's fixed start view, from render/start_view.h.
constexpr float startEyeX = startPosition[0], startEyeHeight = startPosition[1];
constexpr float startAspect = static_cast<float>(startWindowWidth) / startWindowHeight;
constexpr float smallestPlausibleMetres = 0.2f; // far smaller than a person
constexpr float walkableMetres = 10;            // what a too small model becomes
constexpr float framedShare = 0.9f;             // of the view's half angles the model may take

struct PlaceOptions {
    float sizeMetres = 0;           // the largest extent asked for; 0 keeps the file's size
    bool ground = true;             // a ground plane under the model and the start position
    std::optional<LengthUnit> unit; // the unit of the file's numbers, over the one it declares
};

// The body of the model (all but its own ground) as read and as shown, and the ground.
struct Placement {
    Vec3 readMetres, shownMetres;
    bool ownGround = false; // the file's own ground is kept, and none of ours added
    int ground = -1;        // our ground's material; -1 for none
    // In x and z: the ground the body's shadow may reach, and the start position. Beyond it
    // the ground is lit evenly; the file's own ground is split at its edges.
    Box nearGround;
};

// Scales geometry.scene (metres) to viewer units, stands its body on y = 0 centred on z = 0 at
// the distance that frames it from the start position, and adds the ground plane reaching the
// far plane (a material of its own whose source has `ground` set) unless the model has its own.
// A file without units whose body is implausibly large is read in a smaller unit. Says on
// `log` when the unit or the size is changed.
Placement placeModel(ModelGeometry& geometry, const PlaceOptions& options, const std::string& name,
                     BakeLog& log);

// Whether every corner of the box lies within framedShare of the start view's half angles
// and nearer than the view distance.
bool framedFromStart(const Box& box);
