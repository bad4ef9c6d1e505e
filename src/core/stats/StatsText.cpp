/*
 * Passes the key and its arguments to the shared L10n, without a context.
 */
#include "stats/StatsText.h"

#include "text/L10n.h"

namespace davezor::stats {

std::string tr(std::string_view key, const std::vector<std::string>& args) {
    return L10n::t(key, args);
}

}  // namespace davezor::stats
