#include "platform/linux/system/AppIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace davezor {

namespace fs = std::filesystem;

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string readSmallFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::string out;
    char buf[4096];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        out.append(buf, static_cast<std::size_t>(in.gcount()));
        if (out.size() > 256 * 1024) break;  // no real desktop file is this big
    }
    return out;
}

std::string baseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The program an Exec line starts: the first word that is not "env" or an assignment.
// Launchers that run something else ("flatpak run ...") name no program of their own.
std::string execProgram(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted && i + 1 < exec.size()) {
            word.push_back(exec[++i]);
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (!word.empty()) words.push_back(std::exchange(word, {}));
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(word);
    std::size_t i = 0;
    if (i < words.size() && baseName(words[i]) == "env") {
        ++i;
        while (i < words.size() &&
               (words[i].find('=') != std::string::npos || words[i][0] == '-')) {
            ++i;
        }
    }
    if (i >= words.size()) return {};
    std::string program = baseName(words[i]);
    if (program == "flatpak" || program == "snap" || program.find('%') != std::string::npos) {
        return {};
    }
    return program;
}

std::int64_t mtimeOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

bool DesktopIndex::add(const std::string& id, std::string_view text,
                       const std::vector<std::string>& locales) {
    if (byId_.contains(id) || masked_.contains(id)) return false;
    std::string type, name, wmClass, exec;
    std::map<std::string, std::string, std::less<>> translated;
    bool hidden = false;
    bool inEntry = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string value(trim(line.substr(eq + 1)));
        if (key == "Type") {
            type = value;
        } else if (key == "Name") {
            name = value;
        } else if (key.starts_with("Name[") && key.ends_with("]")) {
            translated.emplace(std::string(key.substr(5, key.size() - 6)), value);
        } else if (key == "StartupWMClass") {
            wmClass = value;
        } else if (key == "Exec") {
            exec = value;
        } else if (key == "Hidden") {
            hidden = value == "true";
        }
    }
    if (hidden) {
        masked_.emplace(id, true);  // a deleted entry also hides the system's copy
        return false;
    }
    if (type != "Application" || name.empty()) return false;
    for (const auto& l : locales) {
        if (auto it = translated.find(l); it != translated.end() && !it->second.empty()) {
            name = it->second;
            break;
        }
    }
    const std::size_t index = entries_.size();
    entries_.push_back({id, name, wmClass, execProgram(exec)});
    byId_.emplace(id, index);
    byIdLower_.emplace(asciiLower(id), index);
    if (!wmClass.empty()) byWMClass_.emplace(asciiLower(wmClass), index);
    if (!entries_.back().execName.empty()) byExec_.emplace(entries_.back().execName, index);
    return true;
}

DesktopIndex DesktopIndex::load(const std::vector<fs::path>& dirs,
                                const std::vector<std::string>& locales) {
    DesktopIndex index;
    for (const auto& dir : dirs) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() == ".desktop" && it->is_regular_file(ec)) {
                files.push_back(it->path());
            }
        }
        std::sort(files.begin(), files.end());  // the same winner on every load
        for (const auto& file : files) {
            // Desktop file ids join subfolders with '-'.
            std::string id = file.lexically_relative(dir).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            index.add(id, readSmallFile(file), locales);
        }
    }
    return index;
}

const DesktopEntry* DesktopIndex::find(std::string_view id) const {
    const auto it = byId_.find(std::string(id));
    return it == byId_.end() ? nullptr : &entries_[it->second];
}

const DesktopEntry* DesktopIndex::matchClass(std::string_view name) const {
    if (name.empty()) return nullptr;
    const std::string key = asciiLower(name);
    if (auto it = byWMClass_.find(key); it != byWMClass_.end()) return &entries_[it->second];
    if (auto it = byIdLower_.find(key); it != byIdLower_.end()) return &entries_[it->second];
    return nullptr;
}

const DesktopEntry* DesktopIndex::matchExec(std::string_view name) const {
    if (name.empty()) return nullptr;
    const auto it = byExec_.find(std::string(name));
    return it == byExec_.end() ? nullptr : &entries_[it->second];
}

std::vector<fs::path> applicationDirs(const Environment& env) {
    std::vector<fs::path> out;
    const auto home = env("HOME");
    if (auto dataHome = env("XDG_DATA_HOME"); dataHome && !dataHome->empty()) {
        out.emplace_back(fs::path(*dataHome) / "applications");
    } else if (home && !home->empty()) {
        out.emplace_back(fs::path(*home) / ".local/share/applications");
    }
    std::string dataDirs = env("XDG_DATA_DIRS").value_or("");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    std::stringstream ss(dataDirs);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty()) continue;
        fs::path p = fs::path(dir) / "applications";
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
    }
    return out;
}

std::vector<std::string> localeKeys(const Environment& env) {
    std::string value;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto v = env(name); v && !v->empty()) {
            value = *v;
            break;
        }
    }
    // lang_COUNTRY.ENCODING@MODIFIER
    if (auto at = value.find('@'); at != std::string::npos) value.erase(at);
    if (auto dot = value.find('.'); dot != std::string::npos) value.erase(dot);
    if (value.empty() || value == "C" || value == "POSIX") return {};
    std::vector<std::string> keys{value};
    if (auto us = value.find('_'); us != std::string::npos) keys.push_back(value.substr(0, us));
    return keys;
}

std::optional<std::string> flatpakIdFromInfo(std::string_view text) {
    bool inApplication = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.starts_with('[')) {
            inApplication = line == "[Application]";
        } else if (inApplication && line.starts_with("name=")) {
            std::string id(trim(line.substr(5)));
            if (!id.empty()) return id;
        }
    }
    return std::nullopt;
}

namespace {

// systemd escapes '-' and other bytes in unit names as "\xNN".
std::string unescapeUnit(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            const auto hex = [](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            const int hi = hex(s[i + 2]);
            const int lo = hex(s[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

}  // namespace

std::optional<ScopeId> scopeFromCgroup(std::string_view text) {
    // The innermost app unit on the unified hierarchy's line wins.
    std::optional<ScopeId> found;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view path = text.substr(pos, end - pos);
        pos = end + 1;
        if (const auto colon = path.rfind(':'); colon != std::string_view::npos) {
            path.remove_prefix(colon + 1);
        }
        std::size_t p = 0;
        while (p < path.size()) {
            auto slash = path.find('/', p);
            if (slash == std::string_view::npos) slash = path.size();
            std::string_view unit = path.substr(p, slash - p);
            p = slash + 1;
            if (!unit.starts_with("app-")) continue;
            unit.remove_prefix(4);
            bool scope = false;
            if (unit.ends_with(".scope")) {
                unit.remove_suffix(6);
                scope = true;
            } else if (unit.ends_with(".service")) {
                unit.remove_suffix(8);
                if (const auto at = unit.find('@'); at != std::string_view::npos) {
                    unit = unit.substr(0, at);
                }
            } else {
                continue;
            }
            std::vector<std::string_view> parts;
            std::size_t q = 0;
            while (q <= unit.size()) {
                auto dash = unit.find('-', q);
                if (dash == std::string_view::npos) dash = unit.size();
                parts.push_back(unit.substr(q, dash - q));
                q = dash + 1;
            }
            if (scope) {
                if (parts.size() < 2) continue;  // a scope always ends in a random part
                parts.pop_back();
            }
            if (parts.empty() || parts.size() > 2) continue;
            ScopeId id;
            if (parts.size() == 2) id.launcher = unescapeUnit(parts[0]);
            id.id = unescapeUnit(parts.back());
            if (id.id.empty()) continue;
            found = std::move(id);
        }
    }
    return found;
}

DesktopCatalog::DesktopCatalog(std::vector<fs::path> dirs, std::vector<std::string> locales)
    : dirs_(std::move(dirs)),
      locales_(std::move(locales)),
      index_(std::make_shared<DesktopIndex>()) {}

std::shared_ptr<const DesktopIndex> DesktopCatalog::current() const {
    std::lock_guard lock(mutex_);
    return index_;
}

std::map<fs::path, std::int64_t> DesktopCatalog::stamps(bool walk) const {
    // A file added, removed or renamed changes its folder's time, and a new subfolder
    // its parent's: the folders seen at the last load are enough to notice a change.
    std::map<fs::path, std::int64_t> out;
    for (const auto& dir : dirs_) out[dir] = mtimeOf(dir);
    if (!walk) {
        for (const auto& [dir, stamp] : stamps_) out[dir] = mtimeOf(dir);
        return out;
    }
    for (const auto& dir : dirs_) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec)) out[it->path()] = mtimeOf(it->path());
        }
    }
    return out;
}

bool DesktopCatalog::reloadIfChanged() {
    if (loaded_ && stamps(false) == stamps_) return false;
    auto now = stamps(true);
    auto index = std::make_shared<const DesktopIndex>(DesktopIndex::load(dirs_, locales_));
    {
        std::lock_guard lock(mutex_);
        index_ = std::move(index);
    }
    stamps_ = std::move(now);
    loaded_ = true;
    generation_.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

IdentityResolver::IdentityResolver(fs::path procRoot, Own own)
    : proc_(std::move(procRoot)), own_(std::move(own)) {}

std::string IdentityResolver::read(std::int32_t pid, const char* file) const {
    return readSmallFile(proc_ / std::to_string(pid) / file);
}

std::string IdentityResolver::executableName(std::int32_t pid) const {
    std::string comm = read(pid, "comm");
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
    if (comm.size() < 15) return comm;
    // The kernel keeps 15 characters; the executable's or the script's path has the rest.
    std::vector<std::string> candidates;
    std::error_code ec;
    const auto exe = fs::read_symlink(proc_ / std::to_string(pid) / "exe", ec);
    if (!ec) candidates.push_back(exe.filename().string());
    const std::string cmdline = read(pid, "cmdline");
    std::size_t pos = 0;
    for (int arg = 0; arg < 2 && pos < cmdline.size(); ++arg) {
        const auto end = std::min(cmdline.find('\0', pos), cmdline.size());
        candidates.push_back(baseName(std::string_view(cmdline).substr(pos, end - pos)));
        pos = end + 1;
    }
    for (const auto& c : candidates) {
        if (c.size() > comm.size() && c.starts_with(comm)) return c;
    }
    return comm;
}

bool IdentityResolver::isUsersProgram(std::int32_t pid) const {
    struct stat st {};
    const fs::path dir = proc_ / std::to_string(pid);
    if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid()) return false;
    // Kernel threads carry PF_KTHREAD in the flags, the ninth field of "stat" (the
    // seventh after the command name, which may itself hold spaces and parentheses).
    const std::string line = read(pid, "stat");
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return true;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 0; i < 7; ++i) {
        if (!(fields >> field)) return true;
    }
    constexpr unsigned long kernelThread = 0x00200000;  // PF_KTHREAD
    char* end = nullptr;
    const unsigned long flags = std::strtoul(field.c_str(), &end, 10);
    return end == field.c_str() || (flags & kernelThread) == 0;
}

std::optional<AppIdentity> IdentityResolver::resolve(std::int32_t pid,
                                                     const std::optional<WindowClass>& window,
                                                     const DesktopIndex& index) const {
    if (pid > 0 && pid == own_.pid) return AppIdentity{own_.identifier, own_.name};
    // A pid from a window's own claim may name a process in another pid namespace (a
    // sandbox's 2 is the host's kthreadd) or another user's: never name the window
    // after that; its class still tells.
    if (pid > 0 && !isUsersProgram(pid)) pid = 0;
    const std::string exe = pid > 0 ? executableName(pid) : std::string();
    if (pid > 0 && exe.empty()) return std::nullopt;  // gone
    const auto fromEntry = [](const DesktopEntry& e) { return AppIdentity{e.id, e.name}; };
    const auto withName = [&](std::string id) {
        const DesktopEntry* e = index.find(id);
        return AppIdentity{std::move(id), e ? std::optional(e->name) : std::nullopt};
    };

    if (pid > 0) {
        if (auto id = flatpakIdFromInfo(read(pid, "root/.flatpak-info"))) {
            return withName(std::move(*id));
        }
        if (auto scope = scopeFromCgroup(read(pid, "cgroup"))) {
            if (scope->launcher == "flatpak") return withName(std::move(scope->id));
            // A terminal's unit also holds every program started from it: the unit
            // names this process only when its entry describes this program.
            if (const DesktopEntry* e = index.find(scope->id)) {
                const bool sameProgram = !e->execName.empty() && e->execName == exe;
                const bool sameWindow = window && (index.matchClass(window->className) == e ||
                                                   index.matchClass(window->instance) == e);
                if (sameProgram || sameWindow) return fromEntry(*e);
            }
        }
    }
    if (window) {
        if (const DesktopEntry* e = index.matchClass(window->className)) return fromEntry(*e);
        if (const DesktopEntry* e = index.matchClass(window->instance)) return fromEntry(*e);
    } else if (const DesktopEntry* e = index.matchClass(exe)) {
        return fromEntry(*e);
    }
    if (const DesktopEntry* e = index.matchExec(exe)) return fromEntry(*e);
    const std::optional<std::string> className =
        window && !window->className.empty() ? std::optional(window->className) : std::nullopt;
    if (!exe.empty()) return AppIdentity{exe, className};
    if (window && !window->instance.empty()) return AppIdentity{window->instance, className};
    return std::nullopt;
}

}  // namespace davezor
