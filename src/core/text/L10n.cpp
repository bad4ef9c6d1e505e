/*
 * Loads a translation table, keeps a shared instance and looks texts up in it. load settles the
 * language first, because the language names the JSON file that loadTable then seeks in the
 * candidate folders. install only stores a factory; the first call of shared, often by way of t,
 * runs it under a lock and publishes the result through an atomic pointer. Lookups with arguments
 * end in fillPlaceholders.
 */
#include "text/L10n.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "config/DefaultsStore.h"
#include "text/AppLanguage.h"

namespace davezor {

namespace fs = std::filesystem;

L10n::L10n(AppLanguage language, Table table)
    : language_(language == AppLanguage::system ? AppLanguage::zhHans : language),
      table_(std::move(table)) {}

AppLanguage L10n::chooseLanguage(AppLanguage configured, const Environment& env) {
    // A value that fromRaw does not know is passed over and the configured language counts. The
    // variable may also say `system`, so its language still goes through resolvedLanguage.
    if (auto value = env("ZU_LANGUAGE")) {
        if (auto language = fromRaw<AppLanguage>(*value)) return resolvedLanguage(*language, env);
    }
    return resolvedLanguage(configured, env);
}

std::optional<L10n::Table> L10n::readTable(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    auto bytes = readFile(file.string());
    if (!bytes) return std::nullopt;
    // With exceptions off, a syntax error comes back as a discarded value, which the next line
    // tests.
    const auto json = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    Table table;
    for (const auto& [key, value] : json.items()) {
        // One value that is not a string rejects the whole file, so loadTable goes on to the next
        // folder instead of using part of a table.
        if (!value.is_string()) return std::nullopt;
        table.insert_or_assign(key, value.get<std::string>());
    }
    return table;
}

L10n::Table L10n::loadTable(AppLanguage language, const Environment& env,
                            const std::vector<fs::path>& resourceFolders) {
    // The source strings are already Simplified Chinese, so no file is looked for.
    if (language == AppLanguage::zhHans || language == AppLanguage::system) return {};
    std::vector<fs::path> candidates;
    // An empty value names no folder (it would otherwise mean the working directory).
    if (auto dir = env("ZU_LOCALIZATION_DIR"); dir && !dir->empty()) candidates.emplace_back(*dir);
    candidates.insert(candidates.end(), resourceFolders.begin(), resourceFolders.end());

    const std::string fileName = std::string(languageCode(language)) + ".json";
    for (const auto& folder : candidates) {
        // The first folder with a readable table wins outright. Tables are not merged, and an
        // empty JSON object counts as a table.
        if (auto table = readTable(folder / fileName)) return std::move(*table);
    }
    return {};
}

L10n L10n::load(AppLanguage configured, const Environment& env,
                const std::vector<fs::path>& resourceFolders) {
    const AppLanguage language = chooseLanguage(configured, env);
    return L10n(language, loadTable(language, env, resourceFolders));
}

L10n L10n::forProcess(AppLanguage configured) {
    return load(configured, processEnvironment(), resourceFolders());
}

std::vector<fs::path> L10n::resourceFolders(const fs::path& executable) {
    std::vector<fs::path> folders;
#ifdef DAVEZOR_SOURCE_LOCALIZATION_DIR
    // A build tree has CMakeCache.txt at its root; an installation never does.
    std::error_code ec;
    if (!executable.empty()) {
        for (fs::path dir = executable.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::exists(dir / "CMakeCache.txt", ec)) {
                folders.emplace_back(DAVEZOR_SOURCE_LOCALIZATION_DIR);
                break;
            }
            // The root directory is its own parent, so without this test the walk upwards would
            // not end.
            if (dir == dir.root_path()) break;
        }
    }
#endif
#ifdef DAVEZOR_LOCALIZATION_DIR_FROM_BINDIR
    // Installed: the tables sit at a fixed place relative to the program, whatever the
    // prefix it was installed under.
    if (!executable.empty()) {
        folders.emplace_back(
            (executable.parent_path() / DAVEZOR_LOCALIZATION_DIR_FROM_BINDIR).lexically_normal());
    }
#endif
    return folders;
}

std::vector<fs::path> L10n::resourceFolders() {
    std::error_code ec;
    // The link points to the running program's file. If it cannot be read, the empty path makes
    // the other overload return no folders.
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    return resourceFolders(ec ? fs::path() : executable);
}

std::string L10n::text(std::string_view key, std::optional<std::string_view> context,
                       const std::vector<std::string>& arguments) const {
    std::string_view found = key;
    // Remembers a hit in the context, so that the plain key does not replace it. The order is key
    // in context, plain key, then the key's own text.
    bool translated = false;
    if (context) {
        std::string contextKey;
        contextKey.reserve(context->size() + 1 + key.size());
        contextKey.append(*context).append(contextSeparator).append(key);
        if (auto it = table_.find(contextKey); it != table_.end()) {
            found = it->second;
            translated = true;
        }
    }
    if (!translated) {
        if (auto it = table_.find(key); it != table_.end()) found = it->second;
    }
    // Without arguments the text is not scanned at all, so "%%" stays two characters; with
    // arguments it becomes one.
    if (arguments.empty()) return std::string(found);
    return fillPlaceholders(found, arguments);
}

namespace {

// The mutex guards everything here except `current`, which is also read without it. It is
// recursive because the factory runs while it is held and may come back into shared through t.
struct SharedL10n {
    std::recursive_mutex mutex;
    std::function<L10n()> factory;
    std::atomic<const L10n*> current{nullptr};
    bool computing = false;
    // Every instance ever made stays alive, so a reference handed out is never left dangling
    // when tests install another one.
    std::vector<std::unique_ptr<const L10n>> made;
};

// Built on first use, so a call made during static initialisation already finds it constructed.
SharedL10n& sharedState() {
    static SharedL10n state;
    return state;
}

}  // namespace

void L10n::install(std::function<L10n()> factory) {
    auto& s = sharedState();
    std::lock_guard lock(s.mutex);
    s.factory = std::move(factory);
    // Clearing the pointer sends the next shared call to the new factory; nothing is built here.
    s.current.store(nullptr, std::memory_order_release);
}

void L10n::install(L10n instance) {
    install([instance = std::move(instance)] { return instance; });
}

const L10n* L10n::shared() {
    auto& s = sharedState();
    if (const L10n* l = s.current.load(std::memory_order_acquire)) return l;
    std::lock_guard lock(s.mutex);
    // Another thread may have built the instance while this one waited for the lock.
    if (const L10n* l = s.current.load(std::memory_order_acquire)) return l;
    // A factory that itself asks for a text gets the source text rather than a deadlock.
    if (!s.factory || s.computing) return nullptr;
    s.computing = true;
    // Clears the flag even when the factory throws, so a later call can try again.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{s.computing};
    s.made.push_back(std::make_unique<const L10n>(s.factory()));
    // Stored only once the instance is complete. The release pairs with the acquire loads above,
    // so a thread that sees the pointer also sees the finished table.
    s.current.store(s.made.back().get(), std::memory_order_release);
    return s.made.back().get();
}

std::string L10n::t(std::string_view key, std::optional<std::string_view> context,
                    const std::vector<std::string>& arguments) {
    // There is no instance when none is installed or when its factory is still running on this
    // thread; the key then serves as the text.
    if (const L10n* l = shared()) return l->text(key, context, arguments);
    if (arguments.empty()) return std::string(key);
    return fillPlaceholders(key, arguments);
}

std::string L10n::t(std::string_view key, const std::vector<std::string>& arguments) {
    return t(key, std::nullopt, arguments);
}

std::string L10n::t(std::string_view key, std::initializer_list<std::string> arguments) {
    return t(key, std::nullopt, std::vector<std::string>(arguments));
}

// Numbered placeholders do not move the counter for "%@": "%2$@ / %@" with {"a", "b"} gives "b /
// a". Surplus arguments are ignored.
std::string fillPlaceholders(std::string_view format, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(format.size());
    std::size_t next = 0;
    const auto argument = [&](std::size_t index) {
        if (index < arguments.size()) out += arguments[index];
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A percent sign in last place has nothing to pair with and is copied.
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const char n = format[i + 1];
        if (n == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (n == '@') {
            argument(next++);
            ++i;
            continue;
        }
        // "%N$@": the number only needs to grow until it is out of range.
        std::size_t j = i + 1;
        std::size_t number = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            // With two arguments, "%999$@" stops growing at 9, which is already out of range. The
            // other digits are still stepped over, and long numbers cannot overflow.
            if (number <= arguments.size())
                number = number * 10 + static_cast<std::size_t>(format[j] - '0');
            ++j;
        }
        if (j > i + 1 && j + 1 < format.size() && format[j] == '$' && format[j + 1] == '@') {
            // "%0$@" names no argument, and the test keeps number - 1 from wrapping around.
            if (number >= 1) argument(number - 1);
            // This is the position of the "@"; the loop's own increment steps past it.
            i = j + 1;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace davezor
