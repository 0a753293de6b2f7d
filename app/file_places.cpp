/*
 * Settles where the log and pictures go: findFilePlaces tests the scene folder, and
 * chooseFilePlaces only turns the answer into paths.
 */
#include "app/file_places.h"

#include "platform/user_folders.h"

FilePlaces chooseFilePlaces(const std::string& sceneFolder, bool sceneFolderTakesFiles,
                            const std::string& userStateFolder,
                            const std::string& userPicturesFolder) {
    if (sceneFolderTakesFiles)
        return {sceneFolder, sceneFolder, false};
    return {userStateFolder, userPicturesFolder, true};
}

FilePlaces findFilePlaces(const std::string& sceneFolder) {
    // The empty arguments are not read when the scene folder takes files.
    if (folderTakesNewFiles(sceneFolder))
        return chooseFilePlaces(sceneFolder, true, {}, {});
    return chooseFilePlaces(sceneFolder, false, userStateFolder(), userPicturesFolder());
}
