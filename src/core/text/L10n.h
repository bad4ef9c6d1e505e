#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/Options.h"
#include "text/Environment.h"

namespace davezor {

// Every visible text is a Simplified Chinese source string that is also its own
// translation key. An L10n holds the language in effect (never `system`) and its table.
class L10n {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // Separates a context from the source string in a table key ("score" U+001F "分").
    static constexpr std::string_view contextSeparator = "\x1f";

    // Simplified Chinese, no table: every text shows as written.
    L10n() = default;
    // `system` is taken as Simplified Chinese: an instance always names a real language.
    L10n(AppLanguage language, Table table);

    // Chooses the language (ZU_LANGUAGE, else the configured one) and reads its table from
    // ZU_LOCALIZATION_DIR, then from each resource folder in order.
    static L10n load(AppLanguage configured, const Environment& env,
                     const std::vector<std::filesystem::path>& resourceFolders);
    // The same for this process: its environment and resource folders. What the program
    // installs, e.g. install([&] { return L10n::forProcess(settings.config().language); }).
    static L10n forProcess(AppLanguage configured);
    static AppLanguage chooseLanguage(AppLanguage configured, const Environment& env);
    static Table loadTable(AppLanguage language, const Environment& env,
                           const std::vector<std::filesystem::path>& resourceFolders);
    // A JSON object whose values are all strings; nothing for anything else.
    static std::optional<Table> readTable(const std::filesystem::path& file);

    // The installed Localization folder, found relative to `executable`; when the
    // executable runs from a build tree, the source tree's folder first, so a stale
    // installation does not shadow fresh tables.
    static std::vector<std::filesystem::path> resourceFolders(
        const std::filesystem::path& executable);
    // The same for the running process.
    static std::vector<std::filesystem::path> resourceFolders();

    AppLanguage language() const { return language_; }
    const Table& table() const { return table_; }

    // The translation of `key` (asked in `context` when given), or `key` itself, with the
    // arguments filled in when there are any.
    std::string text(std::string_view key, std::optional<std::string_view> context = std::nullopt,
                     const std::vector<std::string>& arguments = {}) const;

    // The process-wide instance. The program installs a factory once at start-up; it runs on
    // first use (once, even when first used from two threads). Installing again replaces it
    // (tests); an empty factory leaves none installed.
    static void install(std::function<L10n()> factory);
    static void install(L10n instance);
    // Nothing when none is installed.
    static const L10n* shared();

    // Lookup through the installed instance; the untranslated source text when there is none.
    static std::string t(std::string_view key,
                         std::optional<std::string_view> context = std::nullopt,
                         const std::vector<std::string>& arguments = {});
    static std::string t(std::string_view key, const std::vector<std::string>& arguments);
    // Lets t("%@ 分钟", {"2"}) mean arguments rather than a context.
    static std::string t(std::string_view key, std::initializer_list<std::string> arguments);

private:
    AppLanguage language_ = AppLanguage::zhHans;
    Table table_;
};

// Fills a format: "%@" takes the next argument, "%N$@" argument N (from 1), "%%" is a
// percent sign. A placeholder without an argument becomes empty text; any other "%" is kept.
std::string fillPlaceholders(std::string_view format, const std::vector<std::string>& arguments);

}  // namespace davezor
