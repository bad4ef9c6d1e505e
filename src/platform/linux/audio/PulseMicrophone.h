#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

struct pa_threaded_mainloop;
struct pa_context;

namespace davezor {

// Whether a recording stream is running on a real input device, from the PulseAudio
// protocol (which PipeWire also serves). A context on a thread of its own subscribes to
// sources and recording streams and keeps the answer; asking is an atomic read.
// Reconnects by itself when the server goes away and comes back.
class PulseMicrophone {
public:
    PulseMicrophone();
    ~PulseMicrophone();
    PulseMicrophone(const PulseMicrophone&) = delete;
    PulseMicrophone& operator=(const PulseMicrophone&) = delete;

    bool inUse() const { return inUse_.load(std::memory_order_acquire); }
    bool connected() const { return connected_.load(std::memory_order_acquire); }
    // Recording streams known, whatever their state.
    int streams() const { return streamCount_.load(std::memory_order_acquire); }

private:
    struct Stream {
        std::uint32_t source = 0;
        bool corked = false;
    };
    struct Callbacks;

    void connect();     // on the loop's thread
    void retryLater();  // on the loop's thread
    void recompute();   // on the loop's thread

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::map<std::uint32_t, bool> monitorSources_;  // source index -> is a monitor
    std::map<std::uint32_t, Stream> streams_;       // source output index -> stream
    int retryDelayMs_ = 1000;
    bool stopping_ = false;
    std::atomic<bool> inUse_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int> streamCount_{0};
};

}  // namespace davezor
