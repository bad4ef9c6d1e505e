#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/Environment.h"

namespace davezor {

// WM_CLASS of a window: the instance and the class name.
struct WindowClass {
    std::string instance;
    std::string className;

    bool operator==(const WindowClass&) const = default;
};

// What identifies an application: its desktop entry id (without ".desktop") when one is
// found, else its executable name; and its display name when one is known.
struct AppIdentity {
    std::string identifier;
    std::optional<std::string> name;

    bool operator==(const AppIdentity&) const = default;
};

struct DesktopEntry {
    std::string id;
    std::string name;            // localised when the entry has a translation
    std::string startupWMClass;  // may be empty
    std::string execName;        // file name of the program in Exec; may be empty
};

// The installed desktop entries, indexed for the lookups that identify applications.
class DesktopIndex {
public:
    // `dirs` are the "applications" folders, most important first; an id found in an
    // earlier folder hides the same id in later ones. `locales` are the keys tried for
    // a translated Name, most specific first ("de_DE", "de").
    static DesktopIndex load(const std::vector<std::filesystem::path>& dirs,
                             const std::vector<std::string>& locales);

    const DesktopEntry* find(std::string_view id) const;
    // An entry whose StartupWMClass, or else whose id, equals `name` ignoring case.
    const DesktopEntry* matchClass(std::string_view name) const;
    // An entry whose Exec starts the program `name`.
    const DesktopEntry* matchExec(std::string_view name) const;

    std::size_t size() const { return entries_.size(); }

    // Adds one entry from the text of a desktop file; false when it is not a visible
    // application entry. Public for tests.
    bool add(const std::string& id, std::string_view text, const std::vector<std::string>& locales);

private:
    std::vector<DesktopEntry> entries_;
    std::unordered_map<std::string, std::size_t> byId_;
    std::unordered_map<std::string, std::size_t> byWMClass_;  // lower case
    std::unordered_map<std::string, std::size_t> byIdLower_;
    std::unordered_map<std::string, std::size_t> byExec_;
    std::unordered_map<std::string, bool> masked_;  // ids hidden by an earlier folder
};

// The "applications" folders of the XDG base directories, most important first.
std::vector<std::filesystem::path> applicationDirs(const Environment& env);
// Locale keys for Name[...] from LC_ALL, LC_MESSAGES or LANG.
std::vector<std::string> localeKeys(const Environment& env);

// The application id recorded in a Flatpak sandbox's .flatpak-info.
std::optional<std::string> flatpakIdFromInfo(std::string_view text);

// The application id of a systemd unit "app[-<launcher>]-<id>-<random>.scope" or
// "app[-<launcher>]-<id>[@<random>].service" found in /proc/PID/cgroup.
struct ScopeId {
    std::string launcher;
    std::string id;

    bool operator==(const ScopeId&) const = default;
};
std::optional<ScopeId> scopeFromCgroup(std::string_view text);

// The installed entries, reloaded when one of their folders changes. Shared between
// the main thread (frontmost window) and the process scanner's thread.
class DesktopCatalog {
public:
    DesktopCatalog(std::vector<std::filesystem::path> dirs, std::vector<std::string> locales);

    std::shared_ptr<const DesktopIndex> current() const;
    // Bumped on every reload, so identities worked out from an older index are redone.
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

    // Reads the folders again when any of them was added to, removed from or changed
    // since the last load; true when it did. Slow: not for the main thread.
    bool reloadIfChanged();

private:
    std::map<std::filesystem::path, std::int64_t> stamps(bool walk) const;

    const std::vector<std::filesystem::path> dirs_;
    const std::vector<std::string> locales_;
    mutable std::mutex mutex_;
    std::shared_ptr<const DesktopIndex> index_;
    std::map<std::filesystem::path, std::int64_t> stamps_;
    std::atomic<std::uint64_t> generation_{0};
    bool loaded_ = false;
};

// Works out which application a process is, from /proc and the desktop entries:
// Flatpak id, systemd scope, desktop entry by window class or program, else the
// executable name.
class IdentityResolver {
public:
    struct Own {
        std::int32_t pid = 0;
        std::string identifier;
        std::string name;
    };
    IdentityResolver(std::filesystem::path procRoot, Own own);

    // None when the process is gone or cannot be read.
    std::optional<AppIdentity> resolve(std::int32_t pid, const std::optional<WindowClass>& window,
                                       const DesktopIndex& index) const;

    // The program's name: /proc/PID/comm, lengthened from the executable's path when
    // the kernel cut it to 15 characters.
    std::string executableName(std::int32_t pid) const;

    const Own& own() const { return own_; }

private:
    std::string read(std::int32_t pid, const char* file) const;
    // A process of this user, not a kernel thread.
    bool isUsersProgram(std::int32_t pid) const;

    std::filesystem::path proc_;
    Own own_;
};

std::string asciiLower(std::string_view s);

}  // namespace davezor
