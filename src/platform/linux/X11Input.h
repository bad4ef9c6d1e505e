#pragma once

#include <xcb/screensaver.h>

#include <chrono>
#include <memory>

#include "platform/IdleTimeSource.h"
#include "platform/InputActivity.h"
#include "platform/linux/X11Connection.h"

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

// Seconds since the last input, from the MIT-SCREEN-SAVER extension. The question goes to
// the server without waiting: each answer is the previous reply aged by the time since,
// and a new question is sent for the next call. Presses seen by `input` correct it at once.
class X11IdleTime final : public IdleTimeSource {
public:
    // None when the server lacks the extension.
    static std::unique_ptr<X11IdleTime> create(std::shared_ptr<X11Connection> x,
                                               std::shared_ptr<const X11InputActivity> input);
    ~X11IdleTime() override;

    double secondsSinceLastInput() const override;
    // Whether a reply has come in yet.
    bool hasAnswer() const { return haveReply_; }
    // Seconds since the last answer came in.
    double answerAge() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - replyAt_).count();
    }

private:
    X11IdleTime(std::shared_ptr<X11Connection> x, std::shared_ptr<const X11InputActivity> input);
    void ask() const;
    void collect();

    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<const X11InputActivity> input_;
    int hookId_ = 0;
    mutable bool asking_ = false;
    mutable xcb_screensaver_query_info_cookie_t cookie_{};
    bool haveReply_ = false;
    double idleAtReply_ = 0;
    std::chrono::steady_clock::time_point replyAt_{};
};

}  // namespace davezor
