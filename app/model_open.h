// A model file opened as the viewer's scene: found in the user's cache of baked scenes, or baked
// there by the baker in a process of its own while the window shows how far it is.
#pragma once

#include "platform/file_lock.h"

#include <memory>
#include <optional>
#include <string>

class FrmMain;

struct ModelScene {
    std::string folder;              // the scene folder to read
    std::unique_ptr<FileLock> entry; // held until the scene is read: no one removes it meanwhile
    std::string temporary;           // a folder to remove at the end (the cache took no files)
};

// The baker's program: beside the viewer, else the one found on PATH; empty when there is none.
std::string findBaker();

// How long the baker has to end after being asked to, before it is killed.
inline constexpr int bakerEndMilliseconds = 3000;

// The model's scene, baked first if the cache has none for it now, with the form's window (open
// already) showing the progress and answering its events. Nothing when the program is to end
// instead: *status is then 0 after Escape, a close or a drop (the bake stopped, nothing of it
// left), 1 after a refusal, whose message went to standard error and into a message box that
// names the file.
std::optional<ModelScene> openModelScene(FrmMain& form, const std::string& model, int* status);
