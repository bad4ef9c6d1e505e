/*
 * Checks PulseMicrophone against a live PulseAudio server, telling recordings that count as
 * microphone use from those that do not. Each test starts recorders, either parecord processes or
 * an in-process corked stream, then polls the probe through waitFor, which keeps the Qt event loop
 * turning. Without parecord or a server the tests skip rather than fail.
 */
#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>

#include <QElapsedTimer>

#include "ProbeSupport.h"
#include "platform/linux/audio/PulseMicrophone.h"

using namespace davezor;
using probes_test::waitFor;

namespace {

// A recording stream of the test's own, started corked: open but not taking sound.
class CorkedRecording {
public:
    explicit CorkedRecording(const char* source) {
        // PulseAudio runs its callbacks on the loop's own thread, so the lock is held while the
        // context and stream are used here.
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(loop_);
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "corked test");
        pa_context_set_state_callback(context_, &signal, loop_);
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        // The wait releases the lock while it sleeps, and a state callback's signal ends it. A
        // signal carries no state, so the state is read again each time; a failed context also
        // ends the loop.
        while (pa_context_get_state(context_) != PA_CONTEXT_READY &&
               PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
            pa_threaded_mainloop_wait(loop_);
        }
        if (pa_context_get_state(context_) == PA_CONTEXT_READY) {
            const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
            stream_ = pa_stream_new(context_, "corked", &spec, nullptr);
            pa_stream_set_state_callback(stream_, &streamSignal, loop_);
            pa_stream_connect_record(stream_, source, nullptr, PA_STREAM_START_CORKED);
            while (pa_stream_get_state(stream_) == PA_STREAM_CREATING) {
                pa_threaded_mainloop_wait(loop_);
            }
            ready_ = pa_stream_get_state(stream_) == PA_STREAM_READY;
        }
        pa_threaded_mainloop_unlock(loop_);
    }
    ~CorkedRecording() {
        pa_threaded_mainloop_lock(loop_);
        if (stream_ != nullptr) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        // Stopping joins the loop's thread, which may need the lock to finish, so the lock is
        // given up first.
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    bool ready() const { return ready_; }

private:
    static void signal(pa_context*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void streamSignal(pa_stream*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    pa_threaded_mainloop* loop_;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool ready_ = false;
};

class Microphone : public ::testing::Test {
protected:
    void SetUp() override {
        if (!probes_test::haveProgram("parecord")) GTEST_SKIP() << "parecord is not installed";
        mic_ = std::make_unique<PulseMicrophone>();
        if (!waitFor([&] { return mic_->connected(); })) {
            GTEST_SKIP() << "no PulseAudio server to test against (scripts/test starts one)";
        }
        // The tests count streams from zero, so a recorder left by an earlier test must be gone
        // first.
        ASSERT_TRUE(waitFor([&] { return mic_->streams() == 0; })) << "no other recording runs";
    }

    void record(probes_test::Child& p, const char* device) {
        p.start(QStringLiteral("parecord"),
                {QStringLiteral("-d"), device, QStringLiteral("/dev/null")});
        ASSERT_TRUE(p.waitForStarted(3000));
    }

    std::unique_ptr<PulseMicrophone> mic_;
};

TEST_F(Microphone, ARecordingStreamIsSeenWithinASecond) {
    EXPECT_FALSE(mic_->inUse());
    probes_test::Child parecord;
    record(parecord, "mic");
    QElapsedTimer t;  // from the program's start: its connection and stream count
    t.start();
    // The wait is longer than the allowed second, so a slow detection still gets measured and
    // fails on the time.
    ASSERT_TRUE(waitFor([&] { return mic_->inUse(); }, 3000));
    EXPECT_LT(t.elapsed(), 1000);
    parecord.kill();
    parecord.waitForFinished(3000);
    EXPECT_TRUE(waitFor([&] { return !mic_->inUse(); }));
}

TEST_F(Microphone, CorkedAndMonitorStreamsDoNotCount) {
    probes_test::Child monitor;
    record(monitor, "spk.monitor");
    // Waiting for the count first proves the probe has seen the stream; otherwise inUse() could be
    // false merely because nothing had arrived yet.
    ASSERT_TRUE(waitFor([&] { return mic_->streams() == 1; }));
    EXPECT_FALSE(mic_->inUse()) << "recording what the speakers play";

    CorkedRecording corked("mic");
    ASSERT_TRUE(corked.ready());
    ASSERT_TRUE(waitFor([&] { return mic_->streams() == 2; }));
    EXPECT_FALSE(mic_->inUse()) << "a corked stream";

    // With both uncounted streams still open, one live recording is enough to turn the answer.
    probes_test::Child live;
    record(live, "mic");
    EXPECT_TRUE(waitFor([&] { return mic_->inUse(); }));
}

}  // namespace
