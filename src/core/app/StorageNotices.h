#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/StorageProblems.h"
#include "platform/SystemLog.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

class ToastWindowController;

// Tells the user about storage problems, once per kind and file: a line in the log at once
// (from whatever thread reported it), then on the main thread a toast and a line for the
// settings window's file locations. Nothing here blocks or asks.
class StorageNotices final : public StorageProblemSink {
public:
    struct Notice {
        std::string title;
        std::string message;
    };

    // `shorten` shows a path the way the user knows it ("~/…").
    StorageNotices(SystemLog& log, Scheduler& scheduler,
                   std::function<std::string(const std::string&)> shorten = {});
    StorageNotices(const StorageNotices&) = delete;
    StorageNotices& operator=(const StorageNotices&) = delete;

    void report(const StorageProblem& problem) override;

    // Where the toasts go; none until the windows exist (notices wait for it).
    void setToast(ToastWindowController* toast);

    // One line per problem told so far, in the user's language, oldest first.
    std::vector<std::string> lines() const;
    // After a new line (main thread).
    Signal<> changed;

    // The texts for one problem, in the user's language; the log line, in English.
    static Notice noticeFor(const StorageProblem& problem, const std::string& shownPath);
    static std::string logLine(const StorageProblem& problem);

    static constexpr Duration toastDuration = 12;

private:
    void deliver(const StorageProblem& problem);

    SystemLog& log_;
    Scheduler& scheduler_;
    std::function<std::string(const std::string&)> shorten_;
    StorageProblems problems_;
    ToastWindowController* toast_ = nullptr;
    std::vector<StorageProblem> delivered_;
    std::vector<StorageProblem> waiting_;  // for the toast
    Lifetime lifetime_;
};

}  // namespace davezor
