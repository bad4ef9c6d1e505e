#pragma once

#include <cstdio>
#include <string>

#include "platform/SystemLog.h"

namespace davezor {

// One line per message on stderr with a "<N>" priority prefix, which the systemd journal
// reads as the message's level when stderr is connected to it. Control characters are
// escaped so a message never spans lines.
class JournalLog final : public SystemLog {
public:
    explicit JournalLog(int fd = 2) : fd_(fd) {}
    void write(LogLevel level, std::string_view category, std::string_view message) override;

    static std::string formatLine(LogLevel level, std::string_view category,
                                  std::string_view message);

private:
    int fd_;
};

}  // namespace davezor
