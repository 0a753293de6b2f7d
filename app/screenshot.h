// F12's picture of the frame, saved beside the executable.
#pragma once

#include <ctime>
#include <string>

// quor-YYYYMMDD-HHMMSS.png for number 1, quor-YYYYMMDD-HHMMSS-N.png for a number N above it.
std::string screenshotFileName(const std::tm& when, int number);

// The folder joined with the first of those names that nothing in the folder takes (no file,
// folder or link); empty when the first 9999 are all taken.
std::string freeScreenshotPath(const std::string& folder, const std::tm& when);

// Saves the frame in the back buffer (drawn, not yet swapped) of a width x height client area
// and names the file on standard error; a file that cannot be written gives one line saying
// why, and nothing else happens.
void saveScreenshot(const std::string& folder, int width, int height);
