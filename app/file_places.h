// Where the log and F12's pictures go: beside the scene while its folder takes new files, else
// in the user's own folders (an install in /usr or in Program Files).
#pragma once

#include <string>

struct FilePlaces {
    std::string logFolder;      // Log.txt's folder; empty: standard error only
    std::string picturesFolder; // empty: no picture can be saved
    bool perUser = false;       // the user's folders, which may have to be made first
};

FilePlaces chooseFilePlaces(const std::string& sceneFolder, bool sceneFolderTakesFiles,
                            const std::string& userStateFolder,
                            const std::string& userPicturesFolder);

// The places for this run: the scene folder is tried once, by making a file in it, and taken
// while its Log.txt is missing or a regular file that is no link.
FilePlaces findFilePlaces(const std::string& sceneFolder);
