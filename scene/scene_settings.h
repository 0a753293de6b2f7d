// A scene folder's Scene.txt: `key value` lines that the baker writes for the scenes it makes.
// Every setting defaults to what a folder without the file gets.
#pragma once

#include "scene/types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* sceneSettingsFile = "Scene.txt";

struct StartPose {
    Vector3 position; // the eye, in scene units
    float yaw = 0;    // radians; 0 looks along +x, growing toward +z
    float pitch = 0;  // the camera's own measure: the view rises sin(pitch) per unit ahead
};

struct SceneSettings {
    // `start X Y Z YAW PITCH`: where the camera starts; none: the standard start view.
    std::optional<StartPose> start;
    // `walk on`: a person's pace, walls that stop the eye, floors and stairs that carry it.
    bool walk = false;
    // `lightmap_scale N`: unit 1 draws the lightmap times this (1, 2 or 4); the baker stored it
    // divided by it, so that light above the base texture's own brightness is kept.
    int lightmapScale = 1;
};

struct SceneSettingsRead {
    SceneSettings settings;
    std::vector<std::string> problems; // one log line per line ignored, in the order found
};

// The settings that the text gives; path names the file in the log lines. An unknown key or a
// bad value leaves its setting as it was.
SceneSettingsRead parseSceneSettings(std::string_view text, const std::string& path);

// Scene.txt of the folder; the defaults when the folder has no such file.
SceneSettingsRead readSceneSettings(const std::string& folder);
