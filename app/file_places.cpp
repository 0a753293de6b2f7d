#include "app/file_places.h"

#include "app/log.h"
#include "platform/plain_file.h"
#include "platform/system.h"
#include "platform/user_folders.h"

FilePlaces chooseFilePlaces(const std::string& sceneFolder, bool sceneFolderTakesFiles,
                            const std::string& userStateFolder,
                            const std::string& userPicturesFolder) {
    if (sceneFolderTakesFiles)
        return {sceneFolder, sceneFolder, false};
    return {userStateFolder, userPicturesFolder, true};
}

// A Log.txt there that is a link, a folder or a FIFO refuses the folder as a whole, as one that
// takes no files does.
FilePlaces findFilePlaces(const std::string& sceneFolder) {
    if (folderTakesNewFiles(sceneFolder) &&
        isPlainFileOrMissing(joinPath(sceneFolder, logFileName)))
        return chooseFilePlaces(sceneFolder, true, {}, {});
    return chooseFilePlaces(sceneFolder, false, userStateFolder(), userPicturesFolder());
}
