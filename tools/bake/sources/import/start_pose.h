// Where the viewer starts in an imported scene, and the Scene.txt lines that say so: at a
// person's eye height in front of the model, looking at it, near enough that it fills the view.
#pragma once

#include "tools/bake/sources/import/model_place.h"

#include <string>

struct StartView {
    Vec3 eye;
    float yaw = 0;   // radians; 0 looks along +x
    float pitch = 0; // the viewer's measure: the view's rise per unit ahead is sin(pitch)
};

// The nearest eye on the model's front side (toward -x), at eye height over y = 0 and across
// from the middle of its bounds, from which every point lies within framedShare of the first
// window's half angles, the view pitched to centre them. `points` are the placed model's
// vertices, without the ground; without any, the standard start view.
StartView framedStartView(const std::vector<Vec3>& points);

// Scene.txt's lines of an imported scene: its start view, and walking at a person's pace.
std::string sceneSettingsText(const StartView& view);
