/*
 * Replaces a scene folder in one rename, so that a write that fails before it leaves the earlier
 * scene in place. prepareSceneFolder resolves the target, checks that it can be replaced and
 * clears what killed bakes left beside it; its SceneFolder is what writeSceneFolder takes. That
 * checks the contents again, fills a HiddenFolder beside the target, carries over the entries the
 * baker did not write, and exchanges the two names. The work goes through open descriptors, which
 * stay with their folder when its name changes. Failures found here are thrown as
 * std::runtime_error with the path as the user gave it.
 */
#include "tools/bake/scene_files/scene_folder.h"

#include "scene/file_names.h"
#include "tools/bake/scene_files/hidden_folder.h"
#include "tools/bake/scene_files/scene_folder_names.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Less than this free on the target's file system counts as full: no scene fits.
constexpr double minFreeBytes = 1 << 20;
constexpr unsigned long minFreeInodes = 64;

[[noreturn]] void fail(const std::string& text) {
    throw std::runtime_error(text);
}

std::string reason(int error) {
    return std::strerror(error);
}

// An open file or folder, closed at the end of its scope.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    // A descriptor that never opened, or that close() has given up, is below 0 and is left alone.
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    // Lets writeFileAt see the error of closing, which the destructor drops. Setting -1 keeps the
    // destructor from closing the same number again after another open has received it.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

Fd openFolderAt(int parentFd, const std::string& name) {
    return Fd(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A folder that already ends in a slash gets no second one: "/" and "new" give "/new".
std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::vector<std::string> entryNames(int folderFd) {
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, so it gets a duplicate and the caller's stays
    // open. The duplicate shares its read position with the original, hence the rewind: without it
    // a second listing would start where the first one ended.
    DIR* dir = fdopendir(fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!dir)
        return names;
    rewinddir(dir);
    while (const dirent* entry = readdir(dir))
        if (plainName(entry->d_name))
            names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

// Describes a symbolic link itself, not what it points to; nothing when the entry is gone or
// cannot be examined.
std::optional<struct stat> statAt(int folderFd, const std::string& name) {
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return st;
}

// A small regular file's text; nothing for anything else (a FIFO is never opened to wait).
std::optional<std::string> readSmallFile(int folderFd, const char* name) {
    Fd file(openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    // Type and size are taken from the opened file, so they belong to the same file that is read
    // below.
    if (!file.open() || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > maxListBytes)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    const ssize_t n = read(file.get(), text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

std::set<std::string> bakersFiles(int folderFd) {
    return bakersFilesOf(readSmallFile(folderFd, bakedFilesList),
                         readSmallFile(folderFd, texturesListFile));
}

void checkContents(int folderFd, const std::string& shown) {
    std::vector<FolderEntry> entries;
    for (const std::string& name : entryNames(folderFd)) {
        const auto st = statAt(folderFd, name);
        // An entry that vanished since the listing is passed on as not being a folder.
        entries.push_back({name, st && S_ISDIR(st->st_mode)});
    }
    checkSceneContents(entries, shown);
}

// The new folder can be given the old one's owner: by root, or by its owner for one of their
// groups.
bool canGiveOwner(const struct stat& st) {
    if (geteuid() == 0)
        return true;
    if (st.st_uid != geteuid())
        return false;
    if (st.st_gid == getegid())
        return true;
    // The first call, with size 0, only asks for the number of groups. A failure gives -1, which
    // max turns into an empty list, so the owner then counts as one that cannot be given.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
    const int n = getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(n, 0), st.st_gid) !=
           groups.begin() + std::max(n, 0);
}

void checkWritable(const SceneFolder& folder, int parentFd, int folderFd) {
    const std::string beside = "cannot write beside " + folder.shown + ": ";
    struct statvfs fs;
    // If the file system gives no figures, this check is skipped and a lack of space shows when
    // writing.
    if (fstatvfs(parentFd, &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            fail(beside + reason(EROFS));
        const bool root = geteuid() == 0; // root may use the reserved blocks
        // Blocks are counted in units of f_frsize: 200 free blocks of 4096 bytes are 819200, below
        // the 1048576 required, while 256 blocks just reach it.
        const double bytes = static_cast<double>(root ? fs.f_bfree : fs.f_bavail) * fs.f_frsize;
        const auto inodes = root ? fs.f_ffree : fs.f_favail;
        // Some file systems have no fixed number of inodes and report 0 in all; their free count
        // says nothing and is not tested.
        if (bytes < minFreeBytes || (fs.f_files != 0 && inodes < minFreeInodes))
            fail(beside + reason(ENOSPC));
    }
    // The new folder is made and swapped in the parent; the old scene's files are removed.
    if (faccessat(parentFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        fail(beside + reason(errno));
    // Without an old folder there are no files to remove and no owner to pass on.
    if (folderFd < 0)
        return;
    if (faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        fail("cannot write " + folder.shown + ": " + reason(errno));
    struct stat st;
    if (fstat(folderFd, &st) == 0 && !canGiveOwner(st))
        fail("cannot give the new " + folder.shown + " its owner (user " +
             std::to_string(st.st_uid) + ", group " + std::to_string(st.st_gid) +
             "): " + reason(EPERM) + "; bake as its owner");
}

// Splits the target into its real parent folder and its name, and keeps the path as given for
// messages. An existing path is resolved through its links: if /a/link points to the folder
// /b/scene, the result is /b and scene, so the folder is replaced and the link stays.
SceneFolder resolve(const std::string& path) {
    if (path.empty())
        fail("the scene folder's name is empty");
    SceneFolder folder{path, {}, {}};
    std::string target;
    if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
        struct stat st;
        if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            fail(path + " is not a folder");
    } else {
        // Kept at once, because the lstat below may change errno.
        const int error = errno;
        struct stat st;
        if (error == ENOENT && lstat(path.c_str(), &st) == 0)
            fail(path + " is a symbolic link to nothing");
        if (error != ENOENT)
            fail("cannot use " + path + " as the scene folder: " + reason(error));
        // A new folder in an existing one, named plainly: a `..` is resolved on the real
        // folders, as the kernel does, so `X/missing/..` does not exist either.
        std::string text = path;
        // "scenes/new//" becomes "scenes/new", then parent "scenes" and name "new". A bare "new"
        // has the parent ".", and "/new" has "/".
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        const std::size_t slash = text.rfind('/');
        const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
        const std::string parent = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : text.substr(0, slash);
        if (!plainName(name))
            fail("cannot use " + path + " as the scene folder: " + reason(ENOENT));
        char* realParent = realpath(parent.c_str(), nullptr);
        if (!realParent)
            fail("cannot make " + path + ": its folder " + parent + " is not there (" +
                 reason(errno) + ")");
        target = inFolder(realParent, name);
        std::free(realParent);
    }
    const std::size_t slash = target.rfind('/');
    if (target == "/" || slash == std::string::npos)
        fail(path + " is the root folder, which a scene folder cannot replace");
    folder.parent = slash == 0 ? "/" : target.substr(0, slash);
    folder.name = target.substr(slash + 1);
    return folder;
}

// Removes the hidden folders that killed bakes left beside the target: named so, their process
// gone, holding nothing but the baker's files and second links of the target's own.
void removeLeftovers(int parentFd, const std::string& name, int folderFd) {
    for (const std::string& entry : entryNames(parentFd)) {
        const auto pid = hiddenFolderProcess(entry, name);
        // Signal 0 only asks whether the process exists. Success means that it runs, and so does
        // EPERM, for another user's process; ESRCH alone shows that it is gone.
        if (!pid || kill(*pid, 0) == 0 || errno != ESRCH)
            continue;
        const Fd hidden = openFolderAt(parentFd, entry);
        if (!hidden.open())
            continue;
        const std::set<std::string> ours = bakersFiles(hidden.get());
        const std::vector<std::string> names = entryNames(hidden.get());
        // One entry that fails the test keeps the whole folder: a subfolder, or a file that is
        // neither listed as the baker's nor present in the target.
        const bool left = std::all_of(names.begin(), names.end(), [&](const std::string& file) {
            const auto st = statAt(hidden.get(), file);
            if (!st || S_ISDIR(st->st_mode))
                return false;
            if (ours.count(file))
                return true;
            const auto there = folderFd >= 0 ? statAt(folderFd, file) : std::nullopt;
            // The same device and inode mean the same file under two names, so removing this one
            // loses no data.
            return there && there->st_dev == st->st_dev && there->st_ino == st->st_ino;
        });
        if (left)
            removeFlatFolder(parentFd, entry.c_str());
    }
}

void writeFileAt(int folderFd, const std::string& name, const std::uint8_t* bytes, std::size_t size,
                 const std::string& shown) {
    // O_EXCL makes a name that already exists an error, so two files of one name cannot silently
    // overwrite each other.
    Fd file(
        openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.open())
        fail("cannot write " + shown + ": " + reason(errno));
    // write may take fewer bytes than offered, so the loop goes on from done, and a call broken
    // off by a signal is repeated. With size 0 the loop does not run and the file stays empty.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(file.get(), bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot write " + shown + ": " + reason(errno));
        done += static_cast<std::size_t>(n);
    }
    // Written through before the swap makes the files the scene.
    if (fsync(file.get()) != 0 || file.close() != 0)
        fail("cannot write " + shown + ": " + reason(errno));
}

void copyFileAt(int fromFd, int toFd, const std::string& name, mode_t mode,
                const std::string& shown) {
    Fd from(openat(fromFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.open())
        fail("cannot keep " + shown + ": " + reason(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[1 << 16];
    ssize_t n;
    while ((n = read(from.get(), buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    if (n < 0)
        fail("cannot keep " + shown + ": " + reason(errno));
    writeFileAt(toFd, name, bytes.data(), bytes.size(), shown);
    // The file was created with 0666 less the umask, so the original's permission bits are set
    // afterwards.
    fchmodat(toFd, name.c_str(), mode & 07777, 0);
}

// Gives the new folder an entry of the old one that the baker did not write: a second link
// to it, or where the system allows none, a copy.
void carry(int fromFd, int toFd, const std::string& name, const std::string& shown) {
    // With a second link the file outlives the removal of the old folder and keeps its content,
    // owner and times. Flag 0 links a symbolic link itself instead of its target.
    if (linkat(fromFd, name.c_str(), toFd, name.c_str(), 0) == 0)
        return;
    // The attempts below change errno; if they fail too, the reason shown is why the link was
    // refused.
    const int linkError = errno;
    const auto st = statAt(fromFd, name);
    if (st && S_ISREG(st->st_mode))
        return copyFileAt(fromFd, toFd, name, st->st_mode, shown);
    if (st && S_ISFIFO(st->st_mode) && mkfifoat(toFd, name.c_str(), st->st_mode & 07777) == 0)
        return;
    if (st && S_ISLNK(st->st_mode)) {
        char target[PATH_MAX];
        // readlinkat writes no final zero, so one byte is kept back for it.
        const ssize_t n = readlinkat(fromFd, name.c_str(), target, sizeof target - 1);
        if (n >= 0) {
            target[n] = 0;
            if (symlinkat(target, toFd, name.c_str()) == 0)
                return;
        }
    }
    fail("cannot keep " + shown + " in the new scene folder: " + reason(linkError));
}

mode_t newFolderMode() {
    // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives the
    // mode 0755.
    const mode_t mask = umask(0);
    umask(mask);
    return 0777 & ~mask;
}

// Lets the tests signal or kill a bake at a known point of its write phase.
void stopIfAsked() {
    if (std::getenv("QUOR_BAKE_STOP_WHILE_WRITING"))
        raise(SIGSTOP);
}

} // namespace

SceneFolder prepareSceneFolder(const std::string& path) {
    const SceneFolder folder = resolve(path);
    const Fd parent(open(folder.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.open())
        fail("cannot write beside " + path + ": " + reason(errno));
    const Fd old = openFolderAt(parent.get(), folder.name);
    // The contents and the write access are checked before removeLeftovers, so a refused target
    // leaves everything beside it untouched.
    if (old.open())
        checkContents(old.get(), path);
    checkWritable(folder, parent.get(), old.get());
    removeLeftovers(parent.get(), folder.name, old.get());
    return folder;
}

void writeSceneFolder(const SceneFolder& folder, const std::vector<NamedFile>& files) {
    const Fd parent(open(folder.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.open())
        fail("cannot write beside " + folder.shown + ": " + reason(errno));
    const Fd old = openFolderAt(parent.get(), folder.name);
    // ENOENT means a new scene, and old stays closed from here on. Any other error must stop the
    // bake, or an existing folder would be treated as missing.
    if (!old.open() && errno != ENOENT)
        fail("cannot use " + folder.shown + " as the scene folder: " + reason(errno));
    if (old.open())
        checkContents(old.get(), folder.shown); // it may have changed during the bake
    // The optional lets the constructor's exception be reworded here while the folder lives until
    // the function ends. It is declared after parent and so destroyed before it, while the
    // descriptor it removes through is still open.
    std::optional<HiddenFolder> hidden;
    try {
        hidden.emplace(parent.get(), folder.name);
    } catch (const std::system_error& e) {
        fail("cannot write beside " + folder.shown + ": " + reason(e.code().value()));
    }
    // Opened by its hidden name, this descriptor still means the new folder after the swap, just
    // as old still means the old one.
    const Fd fresh = openFolderAt(parent.get(), hidden->name());
    if (!fresh.open())
        fail("cannot write beside " + folder.shown + ": " + reason(errno));

    // The list first: a folder that a killed bake leaves is then always recognisably ours.
    std::string list;
    std::set<std::string> written;
    for (const NamedFile& file : files) {
        list += file.name + "\n";
        written.insert(file.name);
    }
    writeFileAt(fresh.get(), bakedFilesList, reinterpret_cast<const std::uint8_t*>(list.data()),
                list.size(), inFolder(folder.shown, bakedFilesList));
    for (const NamedFile& file : files) {
        writeFileAt(fresh.get(), file.name, file.bytes.data(), file.bytes.size(),
                    inFolder(folder.shown, file.name));
        if (&file == &files.front())
            stopIfAsked();
    }

    std::set<std::string> oldOurs;
    if (old.open()) {
        oldOurs = bakersFiles(old.get());
        for (const std::string& name : entryNames(old.get())) {
            // The old files that the baker wrote are dropped, since the new set replaces them. A
            // user's notes.txt is carried over, unless this bake writes a file of that name: then
            // it fails before the swap.
            if (oldOurs.count(name))
                continue;
            if (written.count(name))
                fail(folder.shown + " holds " + name +
                     ", which the baker did not write and would replace; move it away");
            carry(old.get(), fresh.get(), name, inFolder(folder.shown, name));
        }
        struct stat st;
        if (fstat(old.get(), &st) != 0)
            fail("cannot use " + folder.shown + " as the scene folder: " + reason(errno));
        // The hidden folder was made with mode 0700 under the baker's own user. It takes the old
        // folder's owner, if that differs, and its mode; a new scene gets the usual mode for new
        // folders.
        if ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
            fchown(fresh.get(), st.st_uid, st.st_gid) != 0)
            fail("cannot give the new " + folder.shown + " its owner: " + reason(errno));
        if (fchmod(fresh.get(), st.st_mode & 07777) != 0)
            fail("cannot give the new " + folder.shown + " its mode: " + reason(errno));
    } else if (fchmod(fresh.get(), newFolderMode()) != 0) {
        fail("cannot write " + folder.shown + ": " + reason(errno));
    }
    // The folder's entries are flushed before the rename can make them the scene.
    fsync(fresh.get());

    // One step: the target is always either the old scene or the new one.
    hidden->holdSignals();
    const std::string& from = hidden->name();
    // RENAME_NOREPLACE makes the call fail if something has appeared under the target's name since
    // it was found missing, instead of replacing it.
    if (renameat2(parent.get(), from.c_str(), parent.get(), folder.name.c_str(),
                  old.open() ? RENAME_EXCHANGE : RENAME_NOREPLACE) != 0)
        fail("cannot swap the new scene into " + folder.shown + ": " + reason(errno));
    // The rename is a change to the parent folder, so that is what is flushed.
    fsync(parent.get());
    // Entries carried over earlier are already in fresh, so only later arrivals move; the baker's
    // old files stay behind and go with the hidden folder.
    if (old.open()) {
        // The old folder is now the hidden one: what appeared in it during the swap moves on.
        for (const std::string& name : entryNames(old.get()))
            if (!oldOurs.count(name) && !statAt(fresh.get(), name))
                renameat(old.get(), name.c_str(), fresh.get(), name.c_str());
    }
    // hidden's destructor removes the old scene (or after a failure, the new one).
}
