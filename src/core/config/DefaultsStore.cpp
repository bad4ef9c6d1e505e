/*
 * Stores each key as one file in a folder, replaces that file whole on a write, and keeps a
 * bounded number of copies of values that could not be decoded. FileDefaultsStore turns a key into
 * a path, works through readFile and writeFileAtomically, and passes failures to the problem sink.
 * When a file exists but cannot be read, its key goes into unreadable_, and later writes and
 * removals of that key are refused; the guard therefore depends on the key having been read first.
 * The mutex covers that set, not the file work.
 */
#include "config/DefaultsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <tuple>

namespace davezor {

namespace fs = std::filesystem;

namespace {

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be opened
// as a folder name or extended with "/".
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows symbolic links at `path` to the file they finally name (which need not exist), so
// that a key managed as a link elsewhere stays a link. Answers empty on a loop.
std::string finalTarget(const std::string& path, int& error) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A name that does not exist ends the walk as well, so a first write through a dangling
        // link creates the file the link names.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
        // readlink neither ends the text with a zero nor says that it cut it short, so a
        // completely filled buffer is treated as too long.
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        std::string target(buf, static_cast<std::size_t>(n));
        // A relative target counts from the folder of the link itself: "/a/key" pointing to
        // "../b/key" becomes "/a/../b/key".
        p = target.front() == '/' ? target : parentOf(p) + "/" + target;
    }
    error = ELOOP;
    return {};
}

// Orders kept copies "<prefix><stamp>[-n]" oldest first.
std::tuple<std::string, long> copyOrder(const std::string& name, std::size_t prefixLength) {
    std::string rest = name.substr(prefixLength);
    // A name without a number counts as 1, because keepDamagedCopy numbers only from the second
    // copy on. Comparing numbers instead of text puts "-10" after "-9". The length limit below
    // allows at most eight digits, which std::stol can hold.
    long n = 1;
    const auto dash = rest.find_last_of('-');
    if (dash != std::string::npos && dash + 1 < rest.size() &&
        std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(dash) + 1, rest.end(),
                    [](char c) { return c >= '0' && c <= '9'; }) &&
        rest.size() - dash <= 9) {
        n = std::stol(rest.substr(dash + 1));
        rest.resize(dash);
    }
    return {rest, n};
}

}  // namespace

// Creates the path one level at a time: "/a/b" tries "/a", then "/a/b". Folders that already exist
// keep their permissions. An empty path fails without setting `error`.
bool makeMissingFolders(const std::string& path, int* error) {
    if (path.empty()) return false;
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) == 0) {
            // Ours, so make it private whatever the umask left of 0700.
            ::chmod(prefix.c_str(), 0700);
        } else if (errno != EEXIST) {
            if (error) *error = errno;
            return false;
        }
    }
    // EEXIST is also what mkdir says when a plain file has the name, so the end result is checked
    // to be a folder; stat follows links, so a link to a folder is accepted.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (error) *error = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (error) *error = ENOTDIR;
        return false;
    }
    return true;
}

// write may take only part of the bytes, so the loop carries on from where it stopped. On failure
// errno is left for the caller to read.
bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A folder that cannot be queried, or a file system not listed here, answers false, which makes
// writeFileAtomically sync.
bool renameKeepsDataWhole(const std::string& folder) {
    // Magic numbers of <linux/magic.h> (ext2 and ext3 report ext4's).
    constexpr unsigned long ext4 = 0xEF53;
    constexpr unsigned long btrfs = 0x9123683E;
    constexpr unsigned long tmpfs = 0x01021994;
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == ext4 || type == btrfs || type == tmpfs;
}

// Writes a temporary file beside the target and renames it over the old one, so a reader finds
// either the old or the new content whole. The same folder matters because rename cannot cross
// file systems. The first error is the one handed back.
bool writeFileAtomically(const std::string& path, const std::string& bytes, int* error,
                         bool durable) {
    int err = 0;
    auto fail = [&](int e) {
        if (error) *error = e;
        return false;
    };
    if (!makeMissingFolders(parentOf(path), &err)) return fail(err);
    const std::string target = finalTarget(path, err);
    if (target.empty()) return fail(err);
    const std::string folder = parentOf(target);
    const bool sync = durable || !renameKeepsDataWhole(folder);
    // The leading dot keeps a leftover temporary file out of keysWithPrefix.
    std::string tmp = folder + "/." + fs::path(target).filename().string() + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(errno);
    ::fchmod(fd, 0600);
    bool ok = writeAll(fd, bytes);
    if (!ok) err = errno;
    // The data has to reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (ok && sync && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // close can still report a failed write, so it is checked before the old file is replaced.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(err);
    }
    if (!sync) return true;
    // Make the rename itself durable.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// On failure `error` holds an errno value, which lets callers tell a missing file (ENOENT) from
// one that is there but cannot be read. A file of exactly maxBytes is accepted.
std::optional<std::string> readFile(const std::string& path, int& error, std::size_t maxBytes) {
    error = 0;
    // Non-blocking so that a FIFO in a file's place cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    // Checked on the open descriptor, so the answer is about the very file that is read below,
    // even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        error = EFBIG;
    }
    if (error != 0) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = EFBIG;
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<std::string> readFile(const std::string& path) {
    int error = 0;
    return readFile(path, error);
}

// Returns true only once a copy of the bytes exists; AppSettings::persist waits for that before it
// overwrites the original. With the stamped name taken by other content, "-2" is tried next, up to
// "-100".
bool keepDamagedCopy(DefaultsStore& store, const std::string& key, const std::string& bytes,
                     const std::string& stamp) {
    const std::string prefix = key + ".unreadable-";
    const std::string base = prefix + stamp;
    std::string kept;
    for (int n = 1; n <= 100 && kept.empty(); ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        const DefaultsStore::Read existing = store.read(name);
        // A name that already holds the same bytes is reused, so a repeated call with the same
        // stamp adds no second copy.
        if (existing.unreadable() || (existing.bytes && *existing.bytes != bytes)) continue;
        if (!existing.bytes && !store.setData(name, bytes)) return false;
        kept = name;
    }
    if (kept.empty()) return false;
    std::vector<std::string> copies = store.keysWithPrefix(prefix);
    std::sort(copies.begin(), copies.end(), [&](const std::string& a, const std::string& b) {
        return copyOrder(a, prefix.size()) < copyOrder(b, prefix.size());
    });
    // Taken out before pruning, so the new copy survives even when a clock set back gives it the
    // oldest stamp. Were the limit 3, two others could stay, and of four others the two oldest
    // would go.
    std::erase(copies, kept);
    // The one just kept counts among the newest.
    const std::size_t others = keptAsideCopies - 1;
    if (copies.size() > others) {
        for (std::size_t i = 0; i < copies.size() - others; ++i) store.remove(copies[i]);
    }
    store.noteDamaged(key, kept);
    return true;
}

// --- the file store ---

FileDefaultsStore::FileDefaultsStore(std::string folder, StorageProblemSink* problems)
    : folder_(std::move(folder)), problems_(problems) {}

// An empty result means the key is refused; read, write and remove test for it before touching a
// file.
std::string FileDefaultsStore::pathFor(const std::string& key) const {
    // Keys are our own constants, but never let one escape the folder.
    if (key.empty() || key == "." || key == ".." || key.find('/') != std::string::npos ||
        key.find('\0') != std::string::npos) {
        return {};
    }
    return (fs::path(folder_) / key).string();
}

void FileDefaultsStore::report(StorageAction action, const std::string& path, int error) const {
    if (problems_ != nullptr) problems_->report({action, path, error});
}

DefaultsStore::Read FileDefaultsStore::read(const std::string& key) const {
    const std::string path = pathFor(key);
    if (path.empty()) return {};
    int error = 0;
    auto bytes = readFile(path, error, maxFileBytes);
    if (bytes) return {std::move(bytes), 0};
    // Only a missing file means "nothing stored"; anything else is left as it is.
    if (error == ENOENT) return {};
    {
        // The lock ends before the report, so the sink runs without the mutex held.
        std::lock_guard lock(mutex_);
        unreadable_.insert(key);
    }
    report(StorageAction::read, path, error);
    return {std::nullopt, error};
}

bool FileDefaultsStore::setData(const std::string& key, const std::string& bytes) {
    return write(key, bytes, true);
}

// Skips the syncs only where renameKeepsDataWhole says so; elsewhere it does the same as setData.
bool FileDefaultsStore::setDataRelaxed(const std::string& key, const std::string& bytes) {
    return write(key, bytes, false);
}

bool FileDefaultsStore::write(const std::string& key, const std::string& bytes, bool durable) {
    const std::string path = pathFor(key);
    if (path.empty()) return false;
    {
        std::lock_guard lock(mutex_);
        if (unreadable_.count(key) != 0) return false;
    }
    int error = 0;
    if (writeFileAtomically(path, bytes, &error, durable)) return true;
    // The marker in the key has to match the one keepDamagedCopy builds, since it alone tells a
    // failed copy from a failed ordinary write.
    report(key.find(".unreadable-") != std::string::npos ? StorageAction::keepAside
                                                         : StorageAction::write,
           path, error);
    return false;
}

// Removing a key that has no file does nothing. Unlike a write, which follows a link, this removes
// the link itself and leaves its target.
void FileDefaultsStore::remove(const std::string& key) {
    const std::string path = pathFor(key);
    if (path.empty()) return;
    {
        std::lock_guard lock(mutex_);
        if (unreadable_.count(key) != 0) return;
    }
    ::unlink(path.c_str());
}

// readdir gives names in no set order, so callers sort them as needed. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> FileDefaultsStore::keysWithPrefix(const std::string& prefix) const {
    std::vector<std::string> out;
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) return out;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (name.compare(0, prefix.size(), prefix) == 0) out.push_back(name);
    }
    ::closedir(dir);
    return out;
}

// Reports the path of the copy, not of the original key, with error 0 because no system call
// failed.
void FileDefaultsStore::noteDamaged(const std::string&, const std::string& keptKey) {
    report(StorageAction::damaged, pathFor(keptKey), 0);
}

}  // namespace davezor
