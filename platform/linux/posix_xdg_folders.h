// The XDG base-directory and user-dirs rules, on given values: no environment, no files.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The value of an environment variable, or null when it is not set.
using Environment = std::function<const char*(const char*)>;

// The home folder: $HOME when set and absolute, else the given account's home; empty if none.
std::string homeFolder(const Environment& env, const std::string& accountHome);

// $XDG_STATE_HOME/quor when that is absolute (a relative one is ignored), else
// HOME/.local/state/quor; empty without a home.
std::string xdgStateFolder(const Environment& env, const std::string& home);

// $XDG_CACHE_HOME/quor when that is absolute, else HOME/.cache/quor; empty without a home.
std::string xdgCacheFolder(const Environment& env, const std::string& home);

// Where user-dirs.dirs is: $XDG_CONFIG_HOME/user-dirs.dirs when absolute, else
// HOME/.config/user-dirs.dirs; empty without a home.
std::string userDirsFile(const Environment& env, const std::string& home);

// XDG_PICTURES_DIR of a user-dirs.dirs text: a line XDG_PICTURES_DIR="$HOME/..." or
// XDG_PICTURES_DIR="/...", shell-quoted; the last such line counts. Nothing for any other form,
// or for the home folder itself (which is how a user turns the folder off).
std::optional<std::string> picturesFromUserDirs(std::string_view text, const std::string& home);

// The pictures folder from user-dirs.dirs' text (nothing when there is none), else
// HOME/Pictures; empty without a home.
std::string xdgPicturesFolder(const std::optional<std::string>& userDirsText,
                              const std::string& home);
