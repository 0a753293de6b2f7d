/*
 * Puts a finished folder in another's place, by a plain rename where the destination is missing
 * and by exchanging the two names where it exists.
 */
#include "tools/bake/file_path.h"
#include "tools/bake/folder_swap.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

long bakeProcessId() {
    return static_cast<long>(getpid());
}

void hideFolder(const std::filesystem::path&) {}

std::filesystem::path swapFolders(const std::filesystem::path& fresh,
                                  const std::filesystem::path& destination) {
    if (!std::filesystem::exists(destination)) {
        std::filesystem::rename(fresh, destination);
        return {};
    }
    // One step: the folder is always either the old scene or the new one.
    if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0)
        throw std::runtime_error("cannot swap the new scene into " + pathText(destination) + ": " +
                                 std::strerror(errno));
    // After the exchange this path holds the old scene; the empty path above means there was none.
    return fresh;
}
