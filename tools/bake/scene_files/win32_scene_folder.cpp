#include "tools/bake/scene_files/scene_folder.h"

#include "scene/file_names.h"
#include "tools/bake/core/file_path.h"
#include "tools/bake/scene_files/scene_folder_names.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include <aclapi.h>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// Less than this free on the target's drive counts as full: no scene fits.
constexpr std::uintmax_t minFreeBytes = 1 << 20;

[[noreturn]] void fail(const std::string& text) {
    throw std::runtime_error(text);
}

std::string reason(DWORD code) {
    return std::system_category().message(static_cast<int>(code));
}

// Entry names of a scene folder come from its list too: on Windows, no drive or separator.
bool plainWindowsName(const std::string& name) {
    return plainName(name) && name.find_first_of("\\:") == std::string::npos;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder + name
                                                                           : folder + "\\" + name;
}

std::vector<std::string> entryNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(pathText(it->path().filename()));
    return names;
}

bool isFolder(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A small plain file's text (no link at its end, nothing but a file on a disk).
std::optional<std::string> readSmallFile(const fs::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> text;
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        GetFileSizeEx(file, &size) && static_cast<std::uint64_t>(size.QuadPart) <= maxListBytes) {
        text.emplace(static_cast<std::size_t>(size.QuadPart), '\0');
        DWORD n = 0;
        if (!ReadFile(file, text->data(), static_cast<DWORD>(text->size()), &n, nullptr))
            n = 0;
        text->resize(n);
    }
    CloseHandle(file);
    return text;
}

std::set<std::string> bakersFiles(const fs::path& folder) {
    return bakersFilesOf(readSmallFile(folder / bakedFilesList),
                         readSmallFile(folder / texturesListFile));
}

void checkContents(const fs::path& folder, const std::string& shown) {
    std::vector<FolderEntry> entries;
    for (const std::string& name : entryNames(folder))
        entries.push_back({name, isFolder(folder / filePath(name))});
    checkSceneContents(entries, shown);
}

struct Resolved {
    fs::path parent, target;
};

// DIR with its links and `..` resolved on the real folders.
Resolved resolve(const std::string& path) {
    if (path.empty())
        fail("the scene folder's name is empty");
    std::error_code error;
    const fs::path given = filePath(path);
    fs::path target;
    if (fs::exists(given, error)) {
        target = fs::canonical(given, error);
        if (error)
            fail("cannot use " + path + " as the scene folder: " + error.message());
        if (!isFolder(target))
            fail(path + " is not a folder");
    } else {
        fs::path text = given;
        if (!text.has_filename())
            text = text.parent_path();
        const std::string name = pathText(text.filename());
        if (!plainWindowsName(name))
            fail("cannot use " + path + " as the scene folder: " + reason(ERROR_FILE_NOT_FOUND));
        const fs::path parent = text.has_parent_path() ? text.parent_path() : fs::path(".");
        const fs::path realParent = fs::canonical(parent, error);
        if (error || !isFolder(realParent))
            fail("cannot make " + path + ": its folder " + pathText(parent) + " is not there (" +
                 (error ? error.message() : reason(ERROR_PATH_NOT_FOUND)) + ")");
        target = realParent / filePath(name);
    }
    if (target == target.root_path() || !target.has_parent_path())
        fail(path + " is the root folder, which a scene folder cannot replace");
    return {target.parent_path(), target};
}

bool processRuns(long pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED; // someone else's, running
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

// Two names of one file: the same volume and file index.
bool sameFile(const fs::path& a, const fs::path& b) {
    BY_HANDLE_FILE_INFORMATION info[2]{};
    int k = 0;
    for (const fs::path* p : {&a, &b}) {
        HANDLE file = CreateFileW(p->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const bool got = GetFileInformationByHandle(file, &info[k++]);
        CloseHandle(file);
        if (!got)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
           info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// Removes the hidden folders that killed bakes left beside the target: named so, their process
// gone, holding nothing but the baker's files and second links of the target's own.
void removeLeftovers(const Resolved& folder) {
    const std::string name = pathText(folder.target.filename());
    for (const std::string& entry : entryNames(folder.parent)) {
        const auto pid = hiddenFolderProcess(entry, name);
        const fs::path hidden = folder.parent / filePath(entry);
        if (!pid || processRuns(*pid) || !isFolder(hidden))
            continue;
        const std::set<std::string> ours = bakersFiles(hidden);
        bool left = true;
        for (const std::string& file : entryNames(hidden))
            left = left && !isFolder(hidden / filePath(file)) &&
                   (ours.count(file) ||
                    sameFile(hidden / filePath(file), folder.target / filePath(file)));
        std::error_code ignored;
        if (left)
            fs::remove_all(hidden, ignored);
    }
}

// The hidden folder being written, which Ctrl+C, Ctrl+Break and closing the console remove
// before the process ends: the handler's state, one folder at a time.
struct Armed {
    std::atomic<bool> folder{false};
    HANDLE writer = nullptr; // the thread that writes it, stopped while it goes
    wchar_t path[MAX_PATH * 4] = {};
};
Armed armed;

BOOL WINAPI onConsoleEnd(DWORD) {
    if (armed.folder.exchange(false)) {
        SuspendThread(armed.writer);
        std::error_code ignored;
        fs::remove_all(armed.path, ignored);
    }
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

class HiddenFolder {
  public:
    HiddenFolder(const fs::path& parent, const std::string& base, const std::string& shown) {
        for (int k = 0;; ++k) {
            path_ = parent / filePath(hiddenFolderName(base, GetCurrentProcessId(), k));
            if (CreateDirectoryW(path_.c_str(), nullptr))
                break;
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS || k == 100)
                fail("cannot write beside " + shown + ": " + reason(error));
        }
        SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_HIDDEN);
        const std::wstring text = path_.wstring();
        if (text.size() < sizeof armed.path / sizeof armed.path[0] &&
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                            &armed.writer, THREAD_SUSPEND_RESUME, FALSE, 0)) {
            text.copy(armed.path, text.size());
            armed.path[text.size()] = 0;
            armed.folder = true;
            SetConsoleCtrlHandler(onConsoleEnd, TRUE);
        }
    }
    ~HiddenFolder() {
        if (armed.folder.exchange(false)) {
            SetConsoleCtrlHandler(onConsoleEnd, FALSE);
            CloseHandle(armed.writer);
        }
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    HiddenFolder(const HiddenFolder&) = delete;
    HiddenFolder& operator=(const HiddenFolder&) = delete;

    const fs::path& path() const { return path_; }
    // What is removed at the end and by the handler from now on: the new folder has taken
    // the target's place, the old one has come here.
    void moveTo(const fs::path& path) {
        path_ = path;
        const std::wstring text = path.wstring();
        if (armed.folder && text.size() < sizeof armed.path / sizeof armed.path[0]) {
            armed.folder = false;
            text.copy(armed.path, text.size());
            armed.path[text.size()] = 0;
            armed.folder = true;
        }
    }

  private:
    fs::path path_;
};

void writeFile(const fs::path& path, const std::uint8_t* bytes, std::size_t size,
               const std::string& shown) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail("cannot write " + shown + ": " + reason(GetLastError()));
    for (std::size_t done = 0; done < size;) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(file, bytes + done, chunk, &n, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            fail("cannot write " + shown + ": " + reason(error));
        }
        done += n;
    }
    // Written through before the swap makes the files the scene.
    const bool flushed = FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!flushed)
        fail("cannot write " + shown + ": " + reason(error));
}

// Gives the new folder an entry of the old one that the baker did not write: a second link
// to it, or where the drive allows none, a copy.
void carry(const fs::path& from, const fs::path& to, const std::string& shown) {
    if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr))
        return;
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE))
        fail("cannot keep " + shown + " in the new scene folder: " + reason(GetLastError()));
}

// The new folder gets the old one's access rules (an explicit list stays explicit).
void copyAccess(const fs::path& from, const fs::path& to) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (control & SE_DACL_PROTECTED ? PROTECTED_DACL_SECURITY_INFORMATION
                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
    SetNamedSecurityInfoW(const_cast<wchar_t*>(to.c_str()), SE_FILE_OBJECT, what, nullptr, nullptr,
                          dacl, nullptr);
    LocalFree(descriptor);
}

} // namespace

SceneFolder prepareSceneFolder(const std::string& path) {
    const Resolved folder = resolve(path);
    if (isFolder(folder.target))
        checkContents(folder.target, path);
    std::error_code error;
    const fs::space_info space = fs::space(folder.parent, error);
    if (!error && space.available < minFreeBytes)
        fail("cannot write beside " + path + ": " + reason(ERROR_DISK_FULL));
    {
        // A drive that cannot be written (a read-only medium, no permission) refuses this.
        HiddenFolder probe(folder.parent, pathText(folder.target.filename()), path);
    }
    removeLeftovers(folder);
    return {path, pathText(folder.parent), pathText(folder.target.filename())};
}

void writeSceneFolder(const SceneFolder& folder, const std::vector<NamedFile>& files) {
    const fs::path parent = filePath(folder.parent);
    const fs::path target = parent / filePath(folder.name);
    const bool existed = isFolder(target);
    if (existed)
        checkContents(target, folder.shown); // it may have changed during the bake
    HiddenFolder hidden(parent, folder.name, folder.shown);
    const fs::path fresh = hidden.path();

    // The list first: a folder that a killed bake leaves is then always recognisably ours.
    std::string list;
    std::set<std::string> written;
    for (const NamedFile& file : files) {
        list += file.name + "\n";
        written.insert(file.name);
    }
    writeFile(fresh / bakedFilesList, reinterpret_cast<const std::uint8_t*>(list.data()),
              list.size(), inFolder(folder.shown, bakedFilesList));
    for (const NamedFile& file : files)
        writeFile(fresh / filePath(file.name), file.bytes.data(), file.bytes.size(),
                  inFolder(folder.shown, file.name));

    std::set<std::string> oldOurs;
    if (existed) {
        oldOurs = bakersFiles(target);
        for (const std::string& name : entryNames(target)) {
            if (oldOurs.count(name))
                continue;
            if (written.count(name))
                fail(folder.shown + " holds " + name +
                     ", which the baker did not write and would replace; move it away");
            carry(target / filePath(name), fresh / filePath(name), inFolder(folder.shown, name));
        }
        copyAccess(target, fresh);
    }

    // Windows cannot exchange two names: the old folder steps aside to a hidden name, then the
    // new one takes its place. Each rename is atomic, but between the two DIR is missing for a
    // moment; a failure of the second puts the old folder back.
    const DWORD shownAttributes = existed ? GetFileAttributesW(target.c_str()) : 0;
    // Named as a hidden folder of this bake, so that a later bake cleans it up after a kill.
    fs::path aside;
    for (int k = 1000; aside.empty() || fs::exists(aside); ++k)
        aside = parent / filePath(hiddenFolderName(folder.name, GetCurrentProcessId(), k));
    if (existed && !MoveFileExW(target.c_str(), aside.c_str(), 0))
        fail("cannot swap the new scene into " + folder.shown + ": " + reason(GetLastError()));
    if (!MoveFileExW(fresh.c_str(), target.c_str(), 0)) {
        const DWORD error = GetLastError();
        if (existed)
            MoveFileExW(aside.c_str(), target.c_str(), 0);
        fail("cannot swap the new scene into " + folder.shown + ": " + reason(error));
    }
    hidden.moveTo(aside);
    const DWORD keep = shownAttributes & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(target.c_str(), keep ? keep : FILE_ATTRIBUTE_NORMAL);
    if (existed) {
        // What appeared in the old folder during the swap moves on.
        for (const std::string& name : entryNames(aside))
            if (!oldOurs.count(name) && !fs::exists(target / filePath(name)))
                MoveFileExW((aside / filePath(name)).c_str(), (target / filePath(name)).c_str(), 0);
    }
    // hidden's destructor removes the old scene (or after a failure, the new one).
}
