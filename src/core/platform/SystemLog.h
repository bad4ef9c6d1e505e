#pragma once

#include <string_view>

namespace davezor {

// From the most to the least severe.
enum class LogLevel { error, warning, info, debug };

// Diagnostics for the system log. Messages carry no personal data.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void write(LogLevel level, std::string_view category, std::string_view message) = 0;
};

// Discards everything.
class NullSystemLog final : public SystemLog {
public:
    void write(LogLevel, std::string_view, std::string_view) override {}
};

}  // namespace davezor
