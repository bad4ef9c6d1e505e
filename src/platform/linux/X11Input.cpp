/*
 * Tells how long ago the user last typed, pressed a button, dragged or gave any input, using a
 * shared X connection. X11InputActivity stamps the time of raw events as the connection delivers
 * them. X11IdleTime asks the screen saver extension, collects the reply from a connection hook and
 * answers from the latest one, lowered by any more recent press the first class saw. Both register
 * callbacks that capture this, so their destructors must remove them from the connection.
 */
#include "platform/linux/X11Input.h"

#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace davezor {

namespace {

double secondsSince(std::chrono::steady_clock::time_point t) {
    // min() marks "never". It is handled apart because subtracting it from the current time would
    // overflow the clock's count.
    if (t == std::chrono::steady_clock::time_point::min()) {
        return std::numeric_limits<double>::infinity();  // nothing seen since we started
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

std::unique_ptr<X11InputActivity> X11InputActivity::create(std::shared_ptr<X11Connection> x) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x->raw(), &xcb_input_id);
    if (ext == nullptr || ext->present == 0) return nullptr;
    // Blocks for one round trip. The request also tells the server which XInput version this
    // client speaks.
    auto* v = xcb_input_xi_query_version_reply(x->raw(), xcb_input_xi_query_version(x->raw(), 2, 2),
                                               nullptr);
    // 2.2 and 3.0 pass, 2.1 does not; no reply counts as too old.
    const bool ok =
        v != nullptr && (v->major_version > 2 || (v->major_version == 2 && v->minor_version >= 2));
    // xcb replies are malloc'ed and belong to the caller, unlike the extension data above, which
    // xcb caches and owns.
    std::free(v);
    if (!ok) return nullptr;
    return std::unique_ptr<X11InputActivity>(new X11InputActivity(std::move(x), ext->major_opcode));
}

X11InputActivity::X11InputActivity(std::shared_ptr<X11Connection> x, std::uint8_t opcode)
    : x_(std::move(x)), opcode_(opcode) {
    select(false);
    handlerId_ = x_->addHandler([this](const xcb_generic_event_t& ev) { handle(ev); });
    xcb_flush(x_->raw());
}

X11InputActivity::~X11InputActivity() {
    x_->remove(handlerId_);
}

void X11InputActivity::select(bool withMotion) {
    struct {
        // The request reads the mask words straight after the header, so the two must stay
        // adjacent. mask_len counts 32-bit words.
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } m{};
    m.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    m.head.mask_len = 1;
    m.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
             XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    if (withMotion) m.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    // A new selection replaces this client's earlier one for the same window and device, so
    // leaving motion out of the mask turns it off.
    xcb_input_xi_select_events(x_->raw(), x_->root(), 1, &m.head);
}

void X11InputActivity::handle(const xcb_generic_event_t& ev) {
    // The top bit only marks events sent by another client; the type is in the lower seven.
    if ((ev.response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(ev);
    // Other extensions deliver generic events too, and their type numbers may coincide with these.
    if (ge.extension != opcode_) return;
    // Only detail, the button number, is read through this view, and only in the button cases.
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(ev);
    const auto now = std::chrono::steady_clock::now();
    switch (ge.event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
            lastKey_ = lastPress_ = now;
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS:
            lastPress_ = now;
            if (raw.detail == 1 && !leftDown_) {
                leftDown_ = true;
                select(true);
            }
            break;
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            if (raw.detail == 1 && leftDown_) {
                leftDown_ = false;
                select(false);
            }
            break;
        case XCB_INPUT_RAW_MOTION:
            // Motion already on its way when the button was released is ignored here.
            if (leftDown_) lastDrag_ = now;
            break;
        default:
            break;
    }
}

double X11InputActivity::secondsSinceLastKeyDown() const {
    return secondsSince(lastKey_);
}
double X11InputActivity::secondsSinceLastLeftDrag() const {
    return secondsSince(lastDrag_);
}
double X11InputActivity::secondsSinceLastPress() const {
    return secondsSince(lastPress_);
}

std::unique_ptr<X11IdleTime> X11IdleTime::create(std::shared_ptr<X11Connection> x,
                                                 std::shared_ptr<const X11InputActivity> input) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x->raw(), &xcb_screensaver_id);
    if (ext == nullptr || ext->present == 0) return nullptr;
    return std::unique_ptr<X11IdleTime>(new X11IdleTime(std::move(x), std::move(input)));
}

X11IdleTime::X11IdleTime(std::shared_ptr<X11Connection> x,
                         std::shared_ptr<const X11InputActivity> input)
    : x_(std::move(x)), input_(std::move(input)) {
    hookId_ = x_->addHook([this] { collect(); });
    ask();
}

X11IdleTime::~X11IdleTime() {
    x_->remove(hookId_);
    // Otherwise xcb would hold on to a reply that nobody will collect.
    if (asking_) xcb_discard_reply(x_->raw(), cookie_.sequence);
}

void X11IdleTime::ask() const {
    // One question at a time: a second would overwrite the cookie needed to collect the first.
    if (asking_ || x_->broken()) return;
    cookie_ = xcb_screensaver_query_info(x_->raw(), x_->root());
    asking_ = true;
    xcb_flush(x_->raw());
}

void X11IdleTime::collect() {
    if (!asking_) return;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Zero means nothing has arrived yet. An error also ends the wait, so the next call can ask
    // again while the previous answer stays in use.
    if (xcb_poll_for_reply(x_->raw(), cookie_.sequence, &reply, &error) == 0) return;
    asking_ = false;
    if (reply != nullptr) {
        idleAtReply_ =
            static_cast<xcb_screensaver_query_info_reply_t*>(reply)->ms_since_user_input / 1000.0;
        replyAt_ = std::chrono::steady_clock::now();
        haveReply_ = true;
    }
    std::free(reply);
    std::free(error);
}

double X11IdleTime::secondsSinceLastInput() const {
    ask();
    // Until the first reply the user counts as active.
    double idle = 0;
    if (haveReply_) {
        // A reply of 2.5 s that came in 0.3 s ago gives 2.8 s; a key press 0.1 s ago then lowers
        // it to 0.1 s.
        idle = idleAtReply_ +
               std::chrono::duration<double>(std::chrono::steady_clock::now() - replyAt_).count();
    }
    // With no press seen yet this compares against infinity and changes nothing.
    if (input_) idle = std::min(idle, input_->secondsSinceLastPress());
    return idle;
}

}  // namespace davezor
