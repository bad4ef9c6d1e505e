/*
 * Turns the session's locale variables into one of the languages the program has.
 * systemPreferredLanguages collects tags in order of preference, resolvedFromSystem takes the
 * first with a known prefix, and resolvedLanguage goes that way only when the configured language
 * is `system`. The environment is passed in and nothing is kept between calls.
 */
#include "text/AppLanguage.h"

#include <array>
#include <utility>

#include "text/L10n.h"

namespace davezor {

std::string_view languageCode(AppLanguage language) {
    return rawValue(language);
}

std::string displayName(AppLanguage language) {
    switch (language) {
        case AppLanguage::system:
            return L10n::t("跟随系统");
        case AppLanguage::zhHans:
            return "简体中文";
        case AppLanguage::en:
            return "English";
        case AppLanguage::de:
            return "Deutsch";
        case AppLanguage::fr:
            return "Français";
        case AppLanguage::ja:
            return "日本語";
        case AppLanguage::es:
            return "Español";
    }
    // A value outside the cases above has no name.
    return {};
}

namespace {

// "fr_CA.UTF-8" -> "fr-CA", "sr_RS@latin" -> "sr-RS"; empty for "C", "POSIX" and blanks.
std::string localeTag(std::string_view locale) {
    // Cuts at whichever of the two comes first, so "C.UTF-8" is already "C" when the next test
    // drops it.
    const auto cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) locale = locale.substr(0, cut);
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string tag(locale);
    for (char& c : tag) {
        if (c == '_') c = '-';
    }
    return tag;
}

// Touches ASCII letters only, so the result does not depend on the C locale as std::tolower's
// does.
std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::vector<std::string> systemPreferredLanguages(const Environment& env) {
    std::vector<std::string> tags;
    if (auto list = env("LANGUAGE")) {
        std::string_view rest = *list;
        while (true) {
            const auto colon = rest.find(':');
            // Without a colon substr takes the whole rest, so the last entry needs no case of its
            // own. Blank entries, as in "de::fr", add nothing.
            if (auto tag = localeTag(rest.substr(0, colon)); !tag.empty()) {
                tags.push_back(std::move(tag));
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    // Same precedence as the C library: the first of these that is set and not empty.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env(name);
        if (!value || value->empty()) continue;
        // A variable that is set ends the search even if it names no language: LC_ALL=C with
        // LANG=de_DE adds no tag here.
        if (auto tag = localeTag(*value); !tag.empty()) tags.push_back(std::move(tag));
        break;
    }
    return tags;
}

AppLanguage resolvedFromSystem(const std::vector<std::string>& preferred) {
    static constexpr std::array<std::pair<std::string_view, AppLanguage>, 6> prefixes{{
        {"zh", AppLanguage::zhHans},
        {"en", AppLanguage::en},
        {"de", AppLanguage::de},
        {"fr", AppLanguage::fr},
        {"ja", AppLanguage::ja},
        {"es", AppLanguage::es},
    }};
    // The user's order beats the table's: {"it-IT", "fr-CA", "en-US"} gives French. Only the start
    // of a tag is compared, so the region plays no part.
    for (const auto& tag : preferred) {
        const std::string lower = asciiLower(tag);
        for (const auto& [prefix, language] : prefixes) {
            if (lower.starts_with(prefix)) return language;
        }
    }
    return AppLanguage::zhHans;
}

AppLanguage resolvedFromSystem(const Environment& env) {
    return resolvedFromSystem(systemPreferredLanguages(env));
}

AppLanguage resolvedLanguage(AppLanguage configured, const Environment& env) {
    return configured == AppLanguage::system ? resolvedFromSystem(env) : configured;
}

}  // namespace davezor
