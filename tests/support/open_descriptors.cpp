/*
 * Lists the process's descriptors from the entry names of /proc/self/fd; when that folder cannot
 * be opened, the result is empty.
 */
#include "tests/support/open_descriptors.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>

std::vector<int> openDescriptors() {
    std::vector<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return fds;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi(entry->d_name);
        // The directory stream's own descriptor is listed too, but closedir ends it.
        if (fd != own)
            fds.push_back(fd);
    }
    closedir(dir);
    std::sort(fds.begin(), fds.end());
    return fds;
}
