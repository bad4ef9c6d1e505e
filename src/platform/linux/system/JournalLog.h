#pragma once

#include <cstdio>
#include <string>

#include "platform/SystemLog.h"

namespace davezor {

// One line per message on stderr with a "<N>" priority prefix, which the systemd journal
// reads as the message's level when stderr is connected to it. Control characters are
// escaped so a message never spans lines.
//
// Only messages at `maxLevel` or more severe are written: by default warnings and errors,
// so a terminal or the journal sees nothing of normal operation.
class JournalLog final : public SystemLog {
public:
    explicit JournalLog(int fd = 2, LogLevel maxLevel = LogLevel::warning)
        : fd_(fd), maxLevel_(maxLevel) {}
    void write(LogLevel level, std::string_view category, std::string_view message) override;

    static std::string formatLine(LogLevel level, std::string_view category,
                                  std::string_view message);

    // Every level with --verbose among the arguments or DAVEZOR_VERBOSE set (not "0").
    static LogLevel levelFor(int argc, const char* const* argv, const char* verboseEnv);

private:
    int fd_;
    LogLevel maxLevel_;
};

}  // namespace davezor
