/*
 * Turns a log message into one line with a priority prefix and writes it to a file descriptor.
 * Messages less severe than the threshold are dropped before any formatting; for the others the
 * whole line is built in memory first, then handed to the descriptor.
 */
#include "platform/linux/system/JournalLog.h"

#include <unistd.h>

#include <cerrno>

namespace davezor {

std::string JournalLog::formatLine(LogLevel level, std::string_view category,
                                   std::string_view message) {
    // syslog priorities: 3 error, 4 warning, 6 info, 7 debug.
    const char* prefix = level == LogLevel::error     ? "<3>"
                         : level == LogLevel::warning ? "<4>"
                         : level == LogLevel::info    ? "<6>"
                                                      : "<7>";
    std::string line = prefix;
    line.append(category);
    line += ": ";
    for (const char c : message) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and pass for
        // control characters; as unsigned they keep UTF-8 text intact.
        const auto u = static_cast<unsigned char>(c);
        if (u == '\n') {
            line += "\\n";
        } else if (u == '\r') {
            line += "\\r";
        } else if (u < 0x20 || u == 0x7F) {
            static constexpr char hex[] = "0123456789abcdef";
            line += "\\x";
            // High digit first: for 0x1B the shift gives 1 and the mask below gives 11, so the
            // text reads \x1b.
            line += hex[u >> 4];
            line += hex[u & 0x0F];
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

LogLevel JournalLog::levelFor(int argc, const char* const* argv, const char* verboseEnv) {
    if (verboseEnv != nullptr && *verboseEnv != '\0' && std::string_view(verboseEnv) != "0") {
        return LogLevel::debug;
    }
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        if (std::string_view(argv[i]) == "--verbose") return LogLevel::debug;
    }
    return LogLevel::warning;
}

void JournalLog::write(LogLevel level, std::string_view category, std::string_view message) {
    if (static_cast<int>(level) > static_cast<int>(maxLevel_)) return;
    // One write call per line keeps lines from several threads whole.
    const std::string line = formatLine(level, category, message);
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        // The rest of the line is dropped on failure, and the caller is not told.
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace davezor
