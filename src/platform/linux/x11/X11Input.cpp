#include "platform/linux/x11/X11Input.h"

#include <xcb/sync.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace davezor {

namespace {

double secondsSince(std::chrono::steady_clock::time_point t) {
    if (t == std::chrono::steady_clock::time_point::min()) {
        return std::numeric_limits<double>::infinity();  // nothing seen since we started
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

std::unique_ptr<X11InputActivity> X11InputActivity::create(std::shared_ptr<X11Connection> x) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x->raw(), &xcb_input_id);
    if (ext == nullptr || ext->present == 0) return nullptr;
    auto* v = xcb_input_xi_query_version_reply(x->raw(), xcb_input_xi_query_version(x->raw(), 2, 2),
                                               nullptr);
    const bool ok =
        v != nullptr && (v->major_version > 2 || (v->major_version == 2 && v->minor_version >= 2));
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
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } m{};
    m.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    m.head.mask_len = 1;
    m.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
             XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    if (withMotion) m.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    xcb_input_xi_select_events(x_->raw(), x_->root(), 1, &m.head);
}

void X11InputActivity::handle(const xcb_generic_event_t& ev) {
    if ((ev.response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(ev);
    if (ge.extension != opcode_) return;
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
                                                 std::shared_ptr<const X11InputActivity> input,
                                                 bool alarms) {
    std::unique_ptr<X11IdleTime> idle(new X11IdleTime(std::move(x), std::move(input)));
    if (alarms && idle->startAlarms()) return idle;
    const xcb_query_extension_reply_t* ext =
        xcb_get_extension_data(idle->x_->raw(), &xcb_screensaver_id);
    if (ext == nullptr || ext->present == 0) return nullptr;
    idle->hookId_ = idle->x_->addHook([p = idle.get()] { p->collect(); });
    idle->ask();
    return idle;
}

X11IdleTime::X11IdleTime(std::shared_ptr<X11Connection> x,
                         std::shared_ptr<const X11InputActivity> input)
    : x_(std::move(x)), input_(std::move(input)) {}

X11IdleTime::~X11IdleTime() {
    if (hookId_ != 0) x_->remove(hookId_);
    if (handlerId_ != 0) x_->remove(handlerId_);
    if (asking_) xcb_discard_reply(x_->raw(), cookie_.sequence);
    if (alarms_ && !x_->broken()) {
        xcb_sync_destroy_alarm(x_->raw(), idleAlarm_);
        xcb_sync_destroy_alarm(x_->raw(), activeAlarm_);
        xcb_flush(x_->raw());
    }
}

// Finds the server's IDLETIME counter and sets the alarm for "idle for a second". Set-up
// only: the replies are waited for once, at start.
bool X11IdleTime::startAlarms() {
    xcb_connection_t* c = x_->raw();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_sync_id);
    if (ext == nullptr || ext->present == 0) return false;
    auto* version = xcb_sync_initialize_reply(
        c, xcb_sync_initialize(c, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION), nullptr);
    const bool versionOk = version != nullptr && version->major_version >= 3;
    std::free(version);
    if (!versionOk) return false;

    auto* list = xcb_sync_list_system_counters_reply(c, xcb_sync_list_system_counters(c), nullptr);
    if (list == nullptr) return false;
    // Read by hand: libxcb's iterator takes the 14-byte entry head for its 16-byte struct
    // and reads every name two bytes late. Entry: counter, resolution, name length, name,
    // padded to four bytes.
    xcb_sync_counter_t idleCounter = XCB_NONE;
    const auto* at = reinterpret_cast<const std::uint8_t*>(list + 1);
    const auto* end = reinterpret_cast<const std::uint8_t*>(list) + sizeof(*list) +
                      static_cast<std::size_t>(list->length) * 4;
    for (std::uint32_t i = 0; i < list->counters_len && at + 14 <= end; ++i) {
        std::uint32_t counter = 0;
        std::uint16_t length = 0;
        std::memcpy(&counter, at, 4);
        std::memcpy(&length, at + 12, 2);
        if (at + 14 + length > end) break;
        if (length == 8 && std::memcmp(at + 14, "IDLETIME", 8) == 0) {
            idleCounter = counter;
            break;
        }
        at += (14 + length + 3) & ~std::size_t{3};
    }
    std::free(list);
    if (idleCounter == XCB_NONE) return false;

    // The server checks a new alarm against the counter's last computed value, which for
    // IDLETIME may date from long ago: with a user already away at start, "idle" would not
    // fire and "active" would, at once. Asking for the counter brings that value up to date
    // before the alarms are set, and says where the user stands now.
    auto* current =
        xcb_sync_query_counter_reply(c, xcb_sync_query_counter(c, idleCounter), nullptr);
    if (current == nullptr) return false;
    const std::int64_t idleMs =
        (static_cast<std::int64_t>(current->counter_value.hi) << 32) | current->counter_value.lo;
    std::free(current);
    if (idleMs >= idleAfterMs) {
        idle_ = true;
        idleSince_ = std::chrono::steady_clock::now() - std::chrono::milliseconds(idleMs);
    }

    syncEvent_ = ext->first_event + XCB_SYNC_ALARM_NOTIFY;
    const std::uint32_t mask = XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE |
                               XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS;
    // Comparisons rather than transitions: an alarm set after the fact fires at once, so
    // nothing is missed between one alarm and the next.
    xcb_sync_create_alarm_value_list_t values{};
    values.counter = idleCounter;
    values.valueType = XCB_SYNC_VALUETYPE_ABSOLUTE;
    values.value = {0, idleAfterMs};
    values.testType = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
    values.delta = {0, 0};
    values.events = 1;
    idleAlarm_ = xcb_generate_id(c);
    auto* error = xcb_request_check(c, xcb_sync_create_alarm_aux_checked(c, idleAlarm_, mask, &values));
    if (error != nullptr) {
        std::free(error);
        return false;
    }
    // Input back: below the mark again. While the user is active it fires at once, is
    // ignored and stays inactive until the user has been idle; for a user already away it
    // waits for the return.
    values.testType = XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON;
    values.events = 1;
    activeAlarm_ = xcb_generate_id(c);
    xcb_sync_create_alarm_aux(c, activeAlarm_, mask, &values);

    alarms_ = true;
    haveReply_ = true;
    handlerId_ = x_->addHandler([this](const xcb_generic_event_t& ev) { handle(ev); });
    xcb_flush(c);
    return true;
}

// Re-activates an alarm with its own test (a triggered comparison alarm goes inactive).
void X11IdleTime::arm(std::uint32_t alarm, bool idleTest) {
    xcb_sync_change_alarm_value_list_t values{};
    values.value = {0, idleAfterMs};
    values.testType = idleTest ? XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON
                               : XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON;
    xcb_sync_change_alarm_aux(x_->raw(), alarm, XCB_SYNC_CA_VALUE | XCB_SYNC_CA_TEST_TYPE, &values);
    xcb_flush(x_->raw());
}

void X11IdleTime::handle(const xcb_generic_event_t& ev) {
    if ((ev.response_type & 0x7f) != syncEvent_) return;
    const auto& alarm = reinterpret_cast<const xcb_sync_alarm_notify_event_t&>(ev);
    // Only the alarm's own trigger counts; destroying or changing it also reports.
    if (alarm.state != XCB_SYNC_ALARMSTATE_INACTIVE) return;
    const std::int64_t value = (static_cast<std::int64_t>(alarm.counter_value.hi) << 32) |
                               alarm.counter_value.lo;
    if (alarm.alarm == idleAlarm_ && !idle_) {
        idle_ = true;
        idleSince_ = std::chrono::steady_clock::now() -
                     std::chrono::milliseconds(std::max<std::int64_t>(value, 0));
        arm(activeAlarm_, false);
    } else if (alarm.alarm == activeAlarm_ && idle_) {
        idle_ = false;
        arm(idleAlarm_, true);
    }
}

void X11IdleTime::ask() const {
    if (asking_ || x_->broken()) return;
    cookie_ = xcb_screensaver_query_info(x_->raw(), x_->root());
    asking_ = true;
    xcb_flush(x_->raw());
}

void X11IdleTime::collect() {
    if (!asking_) return;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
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
    double idle = 0;
    if (alarms_) {
        if (idle_) {
            idle = std::chrono::duration<double>(std::chrono::steady_clock::now() - idleSince_)
                       .count();
        }
    } else {
        ask();
        if (haveReply_) {
            idle = idleAtReply_ +
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - replyAt_)
                       .count();
        }
    }
    if (input_) idle = std::min(idle, input_->secondsSinceLastPress());
    return idle;
}

}  // namespace davezor
