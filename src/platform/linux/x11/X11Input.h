#pragma once

#include <xcb/screensaver.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/IdleTimeSource.h"
#include "platform/InputActivity.h"
#include "platform/linux/x11/X11Connection.h"

namespace davezor {

// Key presses and left-button drags from XInput 2 raw events, which reach us whichever
// window has the focus. Only when they happen is kept: no key, button or position value.
// Pointer motion is listened to only while the left button is down.
class X11InputActivity final : public InputActivity {
public:
    // None when the server has no XInput 2.2.
    static std::unique_ptr<X11InputActivity> create(std::shared_ptr<X11Connection> x);
    ~X11InputActivity() override;

    double secondsSinceLastKeyDown() const override;
    double secondsSinceLastLeftDrag() const override;
    // Since the last key or button press, whichever is later.
    double secondsSinceLastPress() const;

private:
    using Moment = std::chrono::steady_clock::time_point;
    X11InputActivity(std::shared_ptr<X11Connection> x, std::uint8_t opcode);
    void handle(const xcb_generic_event_t& ev);
    void select(bool withMotion);

    std::shared_ptr<X11Connection> x_;
    std::uint8_t opcode_;
    int handlerId_ = 0;
    bool leftDown_ = false;
    Moment lastKey_{Moment::min()};
    Moment lastDrag_{Moment::min()};
    Moment lastPress_{Moment::min()};
};

// Seconds since the last input. Where the server has the SYNC extension's IDLETIME
// counter, two alarms tell it as it happens: one when the user has been idle for a second,
// one when input comes back, so nothing is asked while the user works or is away. Otherwise
// from the MIT-SCREEN-SAVER extension: the question goes to the server without waiting,
// each answer is the previous reply aged by the time since, and a new question is sent for
// the next call. Presses seen by `input` correct either at once.
class X11IdleTime final : public IdleTimeSource {
public:
    // How long without input before the user counts as idle for the alarms; below it the
    // idle time reads 0.
    static constexpr std::uint32_t idleAfterMs = 1000;

    // None when the server has neither extension. `alarms` false: questions only.
    static std::unique_ptr<X11IdleTime> create(std::shared_ptr<X11Connection> x,
                                               std::shared_ptr<const X11InputActivity> input,
                                               bool alarms = true);
    ~X11IdleTime() override;

    double secondsSinceLastInput() const override;
    // Whether a reply has come in yet.
    bool hasAnswer() const { return haveReply_; }
    // Seconds since the last answer came in (alarms report as things happen: 0).
    double answerAge() const {
        if (alarms_) return 0.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - replyAt_).count();
    }
    // Whether the alarms are in use rather than questions.
    bool usesAlarms() const { return alarms_; }

private:
    using Moment = std::chrono::steady_clock::time_point;
    X11IdleTime(std::shared_ptr<X11Connection> x, std::shared_ptr<const X11InputActivity> input);
    bool startAlarms();
    void arm(std::uint32_t alarm, bool idleTest);
    void handle(const xcb_generic_event_t& ev);
    void ask() const;
    void collect();

    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<const X11InputActivity> input_;
    int hookId_ = 0;
    int handlerId_ = 0;
    mutable bool asking_ = false;
    mutable xcb_screensaver_query_info_cookie_t cookie_{};
    bool haveReply_ = false;
    double idleAtReply_ = 0;
    Moment replyAt_{};

    // Alarm mode.
    bool alarms_ = false;
    std::uint8_t syncEvent_ = 0;
    std::uint32_t idleAlarm_ = 0;
    std::uint32_t activeAlarm_ = 0;
    bool idle_ = false;
    Moment idleSince_{};
};

}  // namespace davezor
