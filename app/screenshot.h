// F12's picture of the frame, saved beside the executable.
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
// and names the file on standard error; a file that cannot be written gives one line saying
// why, and nothing else happens.
void saveScreenshot(const std::string& folder, int width, int height);
