// Files the program appends to in a folder that others may have filled (a scene folder from
// anywhere): only a regular file that is no link, nor on Windows another reparse point, is
// written, so that nothing there can lead the writes to another file.
#pragma once

#include <string>

// Opens path for appending, creating it when missing: a descriptor of the C runtime, or -1 when
// it cannot be opened or is anything but a regular file (a link, even one to a regular file, a
// folder, a FIFO, a device). Never waits for a FIFO's reader.
int openPlainFileForAppend(const std::string& path);

// True when nothing is at path, or a regular file that is no link: what
// openPlainFileForAppend takes.
bool isPlainFileOrMissing(const std::string& path);
