/*
 * Keeps a current answer to whether an uncorked recording stream reads from a source that is not a
 * monitor. The constructor starts a threaded mainloop, and from then on the context's callbacks
 * run on its thread: they fill two maps keyed by server index and call recompute(), which
 * publishes the result in atomics that other threads read without the loop's lock. When the
 * context fails or ends, the maps are emptied and a timer leads back to connect(), with a growing
 * delay between attempts.
 */
#include "platform/linux/audio/PulseMicrophone.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace davezor {

// libpulse takes plain function pointers, so these are static and get the object through the user
// pointer. They run with the loop's lock held, which is why they touch the maps without further
// locking.
struct PulseMicrophone::Callbacks {
    static void state(pa_context* c, void* self) {
        auto* m = static_cast<PulseMicrophone*>(self);
        if (c != m->context_) return;
        switch (pa_context_get_state(c)) {
            case PA_CONTEXT_READY: {
                // A connection that succeeds ends the back-off, so the next outage is tried again
                // after one second.
                m->retryDelayMs_ = 1000;
                m->connected_.store(true, std::memory_order_release);
                pa_context_set_subscribe_callback(c, &Callbacks::event, m);
                const auto mask = static_cast<pa_subscription_mask_t>(
                    PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
                // Subscribing comes before the two list requests: a change made while the lists
                // are under way then arrives as an event instead of being missed.
                pa_operation_unref(pa_context_subscribe(c, mask, nullptr, nullptr));
                // Sources first: their answers arrive before the streams that use them.
                pa_operation_unref(pa_context_get_source_info_list(c, &Callbacks::source, m));
                pa_operation_unref(
                    pa_context_get_source_output_info_list(c, &Callbacks::stream, m));
                break;
            }
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                // Indexes of the lost server mean nothing to the next one, so both maps are
                // emptied, and recompute() then publishes "not in use" and zero streams. The dead
                // context stays in context_ until connect() replaces it.
                m->connected_.store(false, std::memory_order_release);
                m->monitorSources_.clear();
                m->streams_.clear();
                m->recompute();
                if (!m->stopping_) m->retryLater();
                break;
            default:
                break;
        }
    }

    static void event(pa_context* c, pa_subscription_event_type_t t, std::uint32_t index,
                      void* self) {
        auto* m = static_cast<PulseMicrophone*>(self);
        // One value carries both the facility and the kind of change, so each is masked out. New
        // and changed entries take the same path: the description is fetched again and overwrites
        // the old one.
        const auto facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const bool removed = (t & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
        if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
            if (removed) {
                m->monitorSources_.erase(index);
                m->recompute();
            } else {
                pa_operation_unref(
                    pa_context_get_source_info_by_index(c, index, &Callbacks::source, m));
            }
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) {
            if (removed) {
                m->streams_.erase(index);
                m->recompute();
            } else {
                pa_operation_unref(
                    pa_context_get_source_output_info(c, index, &Callbacks::stream, m));
            }
        }
    }

    static void source(pa_context*, const pa_source_info* info, int eol, void* self) {
        auto* m = static_cast<PulseMicrophone*>(self);
        // The end of a list and a failed query both come with a non-zero eol and no info, for
        // example when an entry vanished between its event and the query.
        if (eol != 0 || info == nullptr) return;
        // A monitor source records what a sink plays, not a microphone, so it is stored as true
        // and recompute() passes over it.
        m->monitorSources_[info->index] = info->monitor_of_sink != PA_INVALID_INDEX;
        m->recompute();
    }

    static void stream(pa_context*, const pa_source_output_info* info, int eol, void* self) {
        auto* m = static_cast<PulseMicrophone*>(self);
        if (eol != 0 || info == nullptr) return;
        m->streams_[info->index] = {info->source, info->corked != 0};
        m->recompute();
    }

    static void retry(pa_mainloop_api* api, pa_time_event* e, const struct timeval*, void* self) {
        // Each timer event serves one attempt and has to be freed by hand; a further failure
        // creates a new one.
        api->time_free(e);
        auto* m = static_cast<PulseMicrophone*>(self);
        if (!m->stopping_) m->connect();
    }
};

PulseMicrophone::PulseMicrophone() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    connect();
    pa_threaded_mainloop_unlock(loop_);
    // Without a running thread no callback would ever come, so everything is undone. The null
    // loop_ also tells the destructor that nothing is left to release.
    if (pa_threaded_mainloop_start(loop_) < 0) {
        if (context_ != nullptr) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseMicrophone::~PulseMicrophone() {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    stopping_ = true;
    if (context_ != nullptr) {
        // The callbacks go first because disconnecting is itself a state change, which would
        // otherwise call back into this object.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    // The lock must be released before the stop, which waits for the loop's thread; that thread
    // needs the lock to finish.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseMicrophone::connect() {
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Davezor");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.davezor.menubar");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Davezor", props);
    pa_proplist_free(props);
    // With no context there is no state callback to report the failure, so the retry is scheduled
    // here.
    if (context_ == nullptr) {
        retryLater();
        return;
    }
    pa_context_set_state_callback(context_, &Callbacks::state, this);
    // Never start a server of our own. A failure is reported through the state
    // callback, which schedules the next attempt.
    pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

// Waits 1, 2, 4, 8, 16 and 32 seconds, then 60 each time, because 64 is cut to the limit. The
// delay is kept in milliseconds and multiplied by 1000 for the microseconds that pa_timeval_add
// takes.
void PulseMicrophone::retryLater() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    struct timeval tv {};
    pa_timeval_add(pa_gettimeofday(&tv), static_cast<pa_usec_t>(retryDelayMs_) * 1000);
    api->time_new(api, &tv, &Callbacks::retry, this);
    // Back off while no server is there, up to a minute.
    retryDelayMs_ = std::min(retryDelayMs_ * 2, 60'000);
}

// Scans everything again after each change instead of counting up and down. With source 0 a
// monitor and source 1 not, an uncorked stream on 0 gives false; a second one on 1 gives true,
// with a stream count of 2.
void PulseMicrophone::recompute() {
    bool active = false;
    for (const auto& [index, s] : streams_) {
        if (s.corked) continue;
        // A source not described yet is left out until its description arrives.
        const auto it = monitorSources_.find(s.source);
        if (it != monitorSources_.end() && !it->second) {
            active = true;
            break;
        }
    }
    inUse_.store(active, std::memory_order_release);
    streamCount_.store(static_cast<int>(streams_.size()), std::memory_order_release);
}

}  // namespace davezor
