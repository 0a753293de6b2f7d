// What the scene folder writer needs of the system: one implementation per system
// (posix_folder_swap.cpp, win32_folder_swap.cpp), chosen by CMake.
#pragma once

#include <filesystem>

// This process's id, which names its hidden folders.
long bakeProcessId();

// Makes the folder `fresh` (a new, empty folder whose name begins with a dot) hidden where the
// dot alone does not hide it.
void hideFolder(const std::filesystem::path& fresh);

// Puts the hidden folder `fresh` in the place of `destination`, shown. Returns where the old
// content of an existing `destination` now is (to be removed), or an empty path when there was
// none. Throws std::runtime_error with the system's reason when it cannot; `destination` is
// then as it was.
std::filesystem::path swapFolders(const std::filesystem::path& fresh,
                                  const std::filesystem::path& destination);
