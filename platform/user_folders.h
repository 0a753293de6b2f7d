// The per-user folders that take the log and the pictures when the program's folder cannot.
#pragma once

#include <string>

// Where the log goes then: $XDG_STATE_HOME/quor (only when absolute), else
// ~/.local/state/quor on Linux; %LOCALAPPDATA%\Quor on Windows. Empty when there is no home.
// The folder may not exist yet.
std::string userStateFolder();

// The scenes baked from model files: $XDG_CACHE_HOME/quor (only when absolute), else
// ~/.cache/quor on Linux; %LOCALAPPDATA%\Quor\Cache on Windows. Empty when there is no home.
// The folder may not exist yet.
std::string userCacheFolder();

// The user's pictures folder: XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures, on Linux;
// the Pictures known folder on Windows. Empty when there is no home. It may not exist yet.
std::string userPicturesFolder();

// Makes the folder and the missing folders above it, for the user alone (mode 0700) on Linux;
// true when it is a folder afterwards.
bool makeUserFolder(const std::string& path);

// True when a new file can be made in the folder, found by making one and removing it again:
// mode bits do not tell (root passes them, ACLs and read-only mounts refuse what they allow, and
// Windows looks only at its ACLs, whatever the read-only attribute says).
bool folderTakesNewFiles(const std::string& folder);
