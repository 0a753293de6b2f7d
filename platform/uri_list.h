// The text/uri-list that a file manager hands over in a drop.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The local paths of the list's file: URIs, in order: lines end in CR LF (or LF), '#' starts a
// comment line, the host is empty or "localhost", %XX escapes are decoded. Other URIs (another
// host, another scheme) and paths that decode to a NUL are left out.
std::vector<std::string> filePathsFromUriList(std::string_view list);
