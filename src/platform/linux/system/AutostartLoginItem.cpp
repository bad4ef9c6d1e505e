/*
 * Switches launch at login on and off by writing or deleting one desktop entry in the autostart
 * folder. Switching on builds the whole text first, so a path that cannot be written fails before
 * the disk is touched; then the folder is made and the file swapped in by a rename. No on/off
 * state is cached: it is read from the disk at each query, so a change made by another program is
 * seen too.
 */
#include "platform/linux/system/AutostartLoginItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

namespace davezor {

namespace fs = std::filesystem;

namespace {

// Switching off and the enabled check find the entry by this name alone: an entry written under
// another name would be neither seen nor deleted.
constexpr std::string_view fileName = "com.davezor.menubar.login.desktop";

// Decodes each sequence to its code point and checks the value, not just the byte pattern. C3 A9
// gives 3, then (3 << 6) | 0x29 = 0xE9, and passes; C0 AF gives 0x2F, below the two-byte minimum
// 0x80, and fails.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last byte of the sequence, so a string cut off inside a
        // character fails here, before the loop reads past the end.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// The list must hold every character that execValue escapes with a backslash, because those
// escapes count only inside quotes.
bool needsQuoting(std::string_view s) {
    return s.find_first_of(" \t\n\r\"'\\><~|&;$*?#()`") != std::string_view::npos;
}

// Creates the missing folders of `folder` with mode 0700.
bool makeFolders(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    const fs::path parent = folder.parent_path();
    // Parents come first because mkdir makes one level only. The root is its own parent, which the
    // comparison with `folder` catches to end the recursion.
    if (!parent.empty() && parent != folder && !makeFolders(parent)) return false;
    // EEXIST can mean that another process just made the folder or that a plain file has its name;
    // the second look at the disk tells them apart.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return fs::is_directory(folder, ec);
    return false;
}

// write may take fewer bytes than offered, so each round goes on from `done`.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Temporary file in the same folder, fsync, rename: a reader never sees half an entry.
// The folder itself is left as it is (a write-protected folder stays protected).
bool replaceFile(const fs::path& target, const std::string& bytes) {
    std::string name(1, '.');  // not "." + ...: GCC 12 -O3 warns wrongly (-Wrestrict)
    name += target.filename().string();
    name += ".XXXXXX";
    std::string tmp = (target.parent_path() / name).string();
    // mkostemp fills in the X characters inside `tmp` itself, so afterwards it holds the real name
    // that rename and unlink need.
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    // A failure removes only the temporary file; an earlier entry at `target` stays as it was.
    if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

AutostartLoginItem::AutostartLoginItem(std::string autostartFolder, std::string executable)
    : folder_(std::move(autostartFolder)), executable_(std::move(executable)) {}

std::string AutostartLoginItem::runningExecutable() {
    std::error_code ec;
    const std::string target = fs::read_symlink("/proc/self/exe", ec).string();
    // An empty path makes a later install() fail instead of writing an entry that starts nothing.
    if (ec) return {};
    return executableFromLink(target);
}

std::string AutostartLoginItem::executableFromLink(const std::string& target) {
    // An upgrade that replaced the file while we run: the new file is what should start.
    constexpr std::string_view deleted = " (deleted)";
    std::error_code ec;
    // A program may really have a name with this ending, so the suffix is cut only when no such
    // file exists: "/usr/bin/app (deleted)" becomes "/usr/bin/app". If that is missing too, the
    // target is returned unchanged.
    if (target.size() > deleted.size() && target.ends_with(deleted) && !fs::exists(target, ec)) {
        const std::string original = target.substr(0, target.size() - deleted.size());
        if (fs::exists(original, ec)) return original;
    }
    return target;
}

std::string AutostartLoginItem::entryPath() const {
    return (fs::path(folder_) / fileName).string();
}

bool AutostartLoginItem::isEnabled() const {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling symlink at the entry path still counts
    // as enabled.
    return fs::exists(fs::symlink_status(entryPath(), ec));
}

// Returns the state after the call, not success: when rewriting fails but an older entry is still
// there, setEnabled(true) returns true.
bool AutostartLoginItem::setEnabled(bool on) {
    const bool ok = on ? install() : uninstall();
    return ok ? on : isEnabled();
}

bool AutostartLoginItem::install() const {
    if (executable_.empty()) return false;
    const auto text = entryText(executable_);
    if (!text) return false;
    if (!makeFolders(folder_)) return false;
    return replaceFile(entryPath(), *text);
}

bool AutostartLoginItem::uninstall() const {
    ::unlink(entryPath().c_str());
    // Off only when the entry is really gone (a write-protected folder keeps it).
    return !isEnabled();
}

std::optional<std::string> AutostartLoginItem::execValue(const std::string& executable) {
    if (executable.empty() || executable.front() != '/' || !isValidUtf8(executable)) {
        return std::nullopt;
    }
    const bool quoted = needsQuoting(executable);
    std::string out;
    if (quoted) out += '"';
    // The path /opt/my app/5%$x comes out as "/opt/my app/5%%\\$x", quotes included; one backslash
    // in the path becomes four.
    for (const char c : executable) {
        switch (c) {
            // Inside quotes these four take a backslash, which the string rule doubles.
            case '"':
                out += "\\\\\"";
                break;
            case '`':
                out += "\\\\`";
                break;
            case '$':
                out += "\\\\$";
                break;
            case '\\':
                out += "\\\\\\\\";
                break;
            case '%':
                out += "%%";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // The remaining control characters have no escape in a desktop entry string, so
                // the path is refused.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
                out += c;
        }
    }
    if (quoted) out += '"';
    return out;
}

std::optional<std::string> AutostartLoginItem::entryText(const std::string& executable) {
    const auto exec = execValue(executable);
    if (!exec) return std::nullopt;
    // TryExec is a plain string value, with the string escapes (other control characters
    // were refused above). With the program gone, the entry is skipped rather than failing
    // at every login.
    std::string tryExec;
    // No quotes and no doubled percent here, as those rules belong to Exec: /opt/a%b stays
    // /opt/a%b in TryExec but is /opt/a%%b in Exec.
    for (const char c : executable) {
        switch (c) {
            case '\\':
                tryExec += "\\\\";
                break;
            case '\n':
                tryExec += "\\n";
                break;
            case '\t':
                tryExec += "\\t";
                break;
            case '\r':
                tryExec += "\\r";
                break;
            default:
                tryExec += c;
        }
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Davezor\n"
           "Comment=Break reminder in the system tray\n"
           "TryExec=" +
           tryExec +
           "\n"
           "Exec=" +
           *exec +
           "\n"
           "X-GNOME-Autostart-enabled=true\n"
           "NoDisplay=true\n";
}

}  // namespace davezor
