#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "platform/InputActivity.h"

namespace davezor {

// Where key presses cannot be seen on their own, the last input of any kind stands in
// for both. The idle time comes from asynchronous questions, so the last answer may be
// seconds old, and adding its age to it cannot see input since then: a break could start
// while the user types. So an answer counts only while it is fresh; an older one has just
// been followed by a new question (reading the source asks), and until that is answered
// the user counts as typing. The break engine asks again on its next tick, within its
// maximum wait. A source that has no answer at all means "not typing".
class IdleStandsInForTyping final : public InputActivity {
public:
    struct Reading {
        double idleSeconds = 0;  // as of now (the answer plus its age)
        double ageSeconds = 0;   // how long ago the answer came
    };
    // Reading the source also asks it for a newer answer.
    using Source = std::function<std::optional<Reading>()>;

    // One engine tick (0.5 s) and its tolerance (0.15 s), with room to spare: an answer
    // to the question put on one tick is still fresh on the next.
    static constexpr double freshFor = 0.75;

    explicit IdleStandsInForTyping(Source idle) : idle_(std::move(idle)) {}
    double secondsSinceLastKeyDown() const override { return seconds(); }
    double secondsSinceLastLeftDrag() const override { return seconds(); }

private:
    double seconds() const {
        const auto r = idle_ ? idle_() : std::nullopt;
        if (!r) return std::numeric_limits<double>::infinity();
        if (!(r->ageSeconds <= freshFor)) return 0.0;
        return r->idleSeconds;
    }
    Source idle_;
};

}  // namespace davezor
