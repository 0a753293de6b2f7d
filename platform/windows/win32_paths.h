// Paths on Windows, built as strings of any length: no fixed buffer is filled from outside.
#pragma once

#include "platform/winapi.h"

#include <functional>
#include <string>

// What a call that fills a buffer of the given capacity returns: the characters written, or
// the capacity (or more) when the text did not fit.
using FillBuffer = std::function<DWORD(char* buffer, DWORD capacity)>;

// The whole text, retried with a larger buffer while it does not fit; empty when the call
// fails or the text is longer than 32767 characters (the longest Windows path).
std::string readWholeText(const FillBuffer& fill);

// The folder part of a path: everything before its last '\' or '/', "." when it has none; a
// drive's root keeps its separator ("C:\").
std::string folderOfPath(const std::string& path);
