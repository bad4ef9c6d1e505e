#include "stats/StatsText.h"

namespace davezor::stats {

std::string tr(std::string_view key, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(key.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '%' && i + 1 < key.size() && key[i + 1] == '@' && next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            out += key[i];
        }
    }
    return out;
}

}  // namespace davezor::stats
