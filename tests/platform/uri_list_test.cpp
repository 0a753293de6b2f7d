// The text/uri-list of a drop: which lines give which local paths.
#include "platform/uri_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UriList, givesTheLocalFilesOfTheList) {
    using Paths = std::vector<std::string>;
    const struct {
        const char* list;
        Paths paths;
    } cases[] = {
        {"file:///home/ann/house.glb\r\n", {"/home/ann/house.glb"}},
        {"file:///home/ann/house.glb", {"/home/ann/house.glb"}}, // no line end
        {"file:///a\nfile:///b\n", {"/a", "/b"}},                // LF only, two files
        {"file://localhost/srv/m.obj\r\n", {"/srv/m.obj"}},      // this machine
        {"FILE:///x.stl\r\n", {"/x.stl"}},                       // the scheme in capitals
        {"file:/tmp/short.obj\r\n", {"/tmp/short.obj"}},         // no authority at all
        {"file:///my%20models/caf%C3%A9.dae\r\n", {"/my models/caf\xC3\xA9.dae"}},
        {"# from a file manager\r\nfile:///a.ply\r\n", {"/a.ply"}},  // a comment line
        {"\r\n\r\nfile:///a.ply\r\n\r\n", {"/a.ply"}},               // empty lines
        {"file://elsewhere/share/m.obj\r\n", {}},                    // another machine
        {"http://example.invalid/m.obj\r\nfile:///ok\r\n", {"/ok"}}, // another scheme
        {"file:///bad%0\r\n", {}},                                   // a cut escape
        {"file:///bad%zz\r\n", {}},                                  // no hex digits
        {"file:///nul%00here\r\n", {}},                              // a NUL in a path
        {"file://localhost\r\n", {}},                                // a host, no path
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(filePathsFromUriList(c.list), c.paths);
    }
}

} // namespace
