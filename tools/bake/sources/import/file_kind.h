// A model file's kind by its name: the extension in lower case, without the dot.
#pragma once

#include <string>

std::string fileKind(const std::string& path);
