// The process's open file descriptors, for tests that check that nothing was left open.
#pragma once

#include <vector>

// From /proc/self/fd, in ascending order (Linux).
std::vector<int> openDescriptors();
