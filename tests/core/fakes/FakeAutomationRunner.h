/*
 * Stores automation requests without running them. A test request also leaves its completion in a
 * queue, where it waits until finishTest() delivers a result; a plain run has no completion and
 * leaves nothing pending.
 */
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/AutomationRunner.h"

namespace davezor {

// Records what would run. Tests finish pending test runs by hand, in order.
class FakeAutomationRunner final : public AutomationRunner {
public:
    struct Request {
        AutomationKind kind;
        std::string value;
        bool operator==(const Request&) const = default;
    };

    void run(AutomationKind kind, std::string_view value) override {
        runs.push_back({kind, std::string(value)});
    }
    void test(AutomationKind kind, std::string_view value, Completion completion) override {
        tests.push_back({kind, std::string(value)});
        pending_.push_back(std::move(completion));
    }

    std::size_t pendingTests() const { return pending_.size(); }
    // Completes the oldest test still running.
    void finishTest(bool succeeded) {
        // With nothing pending the call does nothing.
        if (pending_.empty()) return;
        auto completion = std::move(pending_.front());
        // The completion leaves the queue before it is called, so one that starts another test
        // finds the queue already up to date.
        pending_.pop_front();
        if (completion) completion(succeeded);
    }

    std::vector<Request> runs;
    std::vector<Request> tests;

private:
    std::deque<Completion> pending_;
};

}  // namespace davezor
