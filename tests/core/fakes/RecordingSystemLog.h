/*
 * Copies written log lines into a vector under a mutex, so that code on other threads can log
 * while a test reads the lines back.
 */
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SystemLog.h"

namespace davezor {

// Keeps every line written.
class RecordingSystemLog final : public SystemLog {
public:
    struct Line {
        LogLevel level;
        std::string category;
        std::string message;
    };
    void write(LogLevel level, std::string_view category, std::string_view message) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(category), std::string(message)});
    }
    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool has(LogLevel level, const std::string& message) const {
        // lines() returns a copy made under the lock, so this loop runs unlocked and misses lines
        // written after it began.
        for (const Line& l : lines()) {
            if (l.level == level && l.message == message) return true;
        }
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace davezor
