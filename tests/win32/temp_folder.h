// A fresh folder under the user's temporary folder, with Windows paths, removed afterwards.
#pragma once

#include "platform/winapi.h"

#include <filesystem>
#include <string>

// The object owns the folder for its lifetime. Copying is deleted because the first copy destroyed
// would remove the folder under the other.
class WinTempFolder {
  public:
    WinTempFolder() {
        char base[MAX_PATH + 1] = {};
        GetTempPathA(sizeof base, base);
        // CreateDirectoryA fails on an existing name, so leftovers and other live objects of this
        // process are stepped over.
        for (unsigned n = GetCurrentProcessId();; ++n) {
            path_ = std::string(base) + "quor-test-" + std::to_string(n);
            if (CreateDirectoryA(path_.c_str(), nullptr))
                break;
        }
    }
    ~WinTempFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing from the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    WinTempFolder(const WinTempFolder&) = delete;
    WinTempFolder& operator=(const WinTempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};
