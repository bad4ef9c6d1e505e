/*
 * Turns each log call into one escaped, newline-terminated line, built whole in memory and then
 * pushed to the descriptor until every byte is taken or writing fails.
 */
#include "platform/linux/JournalLog.h"

#include <unistd.h>

#include <cerrno>

namespace davezor {

std::string JournalLog::formatLine(LogLevel level, std::string_view category,
                                   std::string_view message) {
    // syslog priorities: 3 error, 6 info, 7 debug.
    const char* prefix = level == LogLevel::error ? "<3>" : level == LogLevel::info ? "<6>" : "<7>";
    std::string line = prefix;
    line.append(category);
    line += ": ";
    for (const char c : message) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the < 0x20 test
        // and be escaped.
        const auto u = static_cast<unsigned char>(c);
        if (u == '\n') {
            line += "\\n";
        } else if (u == '\r') {
            line += "\\r";
        } else if (u < 0x20 || u == 0x7F) {
            static constexpr char hex[] = "0123456789abcdef";
            line += "\\x";
            // High digit first: byte 0x1B comes out as \x1b.
            line += hex[u >> 4];
            line += hex[u & 0x0F];
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

void JournalLog::write(LogLevel level, std::string_view category, std::string_view message) {
    // One write call per line keeps lines from several threads whole.
    const std::string line = formatLine(level, category, message);
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        // Any other failure drops the rest of the line, and the caller is not told.
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace davezor
