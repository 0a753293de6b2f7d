// F12's picture of the frame, saved in the scene's folder or the user's pictures folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// quor-YYYYMMDD-HHMMSS.png for number 1, quor-YYYYMMDD-HHMMSS-N.png for a number N above it.
std::string screenshotFileName(const std::tm& when, int number);

// Writes 8-bit RGB rows (top row first) as a PNG into a new file in the folder, under the first
// of those names that nothing takes (no file, folder or link, nor one made just before the
// file is). path: the name written, or the one whose writing failed, or empty when the first
// 9999 are all taken. False with a reason on failure.
bool writeNewScreenshot(const std::string& folder, const std::tm& when, int width, int height,
                        const std::uint8_t* rgbTopDown, std::string& path, std::string& error);

// Saves the frame in the back buffer (drawn, not yet swapped) of a width x height client area
// and returns what happened: "picture saved as PATH", or why no picture was saved. The same
// text, after "quor: ", goes to standard error. An empty folder: there is no place for it.
std::string saveScreenshot(const std::string& folder, int width, int height);
