#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/Options.h"
#include "text/Environment.h"

namespace davezor {

// The language's code, which is also its stored string ("zh-Hans", "en", ...).
std::string_view languageCode(AppLanguage language);

// Name shown in the language picker. Only "follow the system" is translated; every other
// language is named in its own tongue.
std::string displayName(AppLanguage language);

// The session's preferred languages, most preferred first, as tags like "fr-CA": the
// entries of LANGUAGE, then the locale that governs messages (LC_ALL, else LC_MESSAGES,
// else LANG). Codesets and modifiers are dropped; "C" and "POSIX" name no language.
std::vector<std::string> systemPreferredLanguages(const Environment& env);

// The first preferred language the program has texts for (any Chinese gives Simplified
// Chinese); Simplified Chinese when none matches.
AppLanguage resolvedFromSystem(const std::vector<std::string>& preferred);
AppLanguage resolvedFromSystem(const Environment& env);

// The configured language, with `system` resolved from the session.
AppLanguage resolvedLanguage(AppLanguage configured, const Environment& env);

}  // namespace davezor
