// A scene folder's own settings: Scene.txt, `key value` lines that the baker writes for an
// imported scene. Every setting's default is the standard scene's behaviour, so a folder
// without the file is viewed exactly as before.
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
    float pitch = 0;  // radians; the camera's own measure
};

struct SceneSettings {
    std::optional<StartPose> start;    // `start X Y Z YAW PITCH`; none: the standard start view
    bool walk = false;                 // `walk on`: a person's pace, walls, floors and stairs
    std::vector<std::string> problems; // lines for the log: keys and values that were ignored
};

// The settings that the text of Scene.txt gives; path names the file in the log lines. Blank
// lines and lines starting with # say nothing; an unknown key or a bad value is ignored.
SceneSettings parseSceneSettings(std::string_view text, const std::string& path);

// Scene.txt of the folder, or the defaults when it has none.
SceneSettings readSceneSettings(const std::string& folder);
