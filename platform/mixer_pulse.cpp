// Device 0 on a sound server: the speakers' volume is the default sink's.
//
// The asynchronous client library runs on a private main loop that each call
// turns until its own request has been answered, with a deadline, so the GUI
// thread that calls in never waits on a stuck or vanished server for long.
//
// The player reads the volume ten times a second. Asking the server each time
// kept both awake, so the volume read is kept, and the server's change events
// for sinks and for the default sink say when it must be asked again; a read
// only takes the events already sent, without waiting. The descriptors the
// client library waits on are watched through one change descriptor, so that
// the caller may sleep until there is something to take.

#include "platform/mixer.h"
#include "platform/wake_signal.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Longest a read or write may hold up its caller, reconnecting included.
constexpr milliseconds kCallBudget{200};
// A poll every 100 ms must not turn into a connect every 100 ms while the
// server is away.
constexpr milliseconds kReconnectInterval{500};
// Enough turns of the loop to take a burst of events; never a wait.
constexpr int kMaxEventTurns = 16;

// The answer to a request that only succeeds or fails.
struct Acknowledgement {
    bool done = false;
    bool success = false;
    static void onDone(pa_context*, int success, void* userdata)
    {
        auto* a = static_cast<Acknowledgement*>(userdata);
        a->success = success != 0;
        a->done = true;
    }
};

struct MainloopDeleter {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};

struct ContextDeleter {
    void operator()(pa_context* context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

struct OperationDeleter {
    void operator()(pa_operation* op) const { pa_operation_unref(op); }
};
using Operation = std::unique_ptr<pa_operation, OperationDeleter>;

struct SinkState {
    bool done = false;
    bool found = false;
    pa_cvolume volume{};
};

class PulseMixer : public MixerBackend {
public:
    explicit PulseMixer(std::string server) : server_(std::move(server)), loop_(pa_mainloop_new())
    {
        if (loop_) pa_mainloop_set_poll_func(loop_.get(), pollAndWatch, this);
    }

    ~PulseMixer() override
    {
        // The context must go before the loop it runs on.
        context_.reset();
    }

    bool open(milliseconds timeout)
    {
        std::lock_guard guard(lock_);
        return connect(Clock::now() + timeout);
    }

    // The line exists as long as the server has somewhere to play; while the
    // server is away it still counts, and reads fail until it is back.
    bool hasSpeakers() override
    {
        std::lock_guard guard(lock_);
        const auto deadline = Clock::now() + kCallBudget;
        if (!ensureConnected(deadline)) return true;
        std::optional<std::string> sink = defaultSink(deadline);
        return !sink || !sink->empty();
    }

    bool readVolume(std::uint32_t& value) override
    {
        std::lock_guard guard(lock_);
        wake_.settle();
        const bool allTaken = takeSentEvents();
        const bool ok = read(value);
        armWake(allTaken);
        return ok;
    }

    bool writeVolume(std::uint32_t value) override
    {
        std::lock_guard guard(lock_);
        const bool ok = write(value);
        armWake(true);
        return ok;
    }

    int changeDescriptor() override { return wake_.descriptor(); }

    std::string name() const override { return "pulse"; }

private:
    static int pollAndWatch(pollfd* fds, unsigned long count, int timeout, void* userdata)
    {
        static_cast<PulseMixer*>(userdata)->wake_.watch(fds, count);
        return ::poll(fds, count, timeout);
    }

    // Quiet only while a read would take nothing new: connected, the volume
    // kept and every event taken; away, the next reconnect is due.
    void armWake(bool allTaken)
    {
        if (!ready()) {
            const auto due = lastAttempt_ + kReconnectInterval - Clock::now();
            wake_.wakeAfter(std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(due)));
        } else if (!kept_ || !allTaken) {
            wake_.wakeAfter(milliseconds(0));
        }
    }

    bool read(std::uint32_t& value)
    {
        const auto deadline = Clock::now() + kCallBudget;
        if (!ensureConnected(deadline)) return false;
        if (kept_) {
            value = *kept_;
            return true;
        }
        const unsigned changesBefore = changes_;
        SinkState sink;
        if (!queryDefaultSink(sink, deadline)) return false;
        value = serverToMixerVolume(pa_cvolume_avg(&sink.volume), PA_VOLUME_NORM);
        // A change told while the answer came may be newer than the answer.
        if (changes_ == changesBefore) kept_ = value;
        return true;
    }

    bool write(std::uint32_t value)
    {
        const auto deadline = Clock::now() + kCallBudget;
        SinkState sink;
        if (!ensureConnected(deadline) || !queryDefaultSink(sink, deadline)) return false;
        pa_cvolume volume;
        pa_cvolume_set(&volume, sink.volume.channels, mixerToServerVolume(value, PA_VOLUME_NORM));
        Acknowledgement result;
        // Whatever happens, the next read asks: a write may be clamped or lost.
        kept_.reset();
        Operation op(pa_context_set_sink_volume_by_name(context_.get(), sinkName_.c_str(), &volume,
                                                        Acknowledgement::onDone, &result));
        return finish(std::move(op), result.done, deadline) && result.success;
    }

    bool connect(Clock::time_point deadline)
    {
        context_.reset();
        kept_.reset();
        lastAttempt_ = Clock::now();
        if (!loop_) return false;
        context_.reset(pa_context_new(pa_mainloop_get_api(loop_.get()), "Zelko"));
        if (!context_) return false;
        if (pa_context_connect(context_.get(), server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) < 0) {
            context_.reset();
            return false;
        }
        const bool settled = iterateUntil(
            [&] {
                const pa_context_state_t s = pa_context_get_state(context_.get());
                return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
            },
            deadline);
        if (!settled || pa_context_get_state(context_.get()) != PA_CONTEXT_READY || !subscribe(deadline)) {
            context_.reset();
            return false;
        }
        return true;
    }

    // Without the change events a kept volume could go stale unseen, so a
    // connection that cannot have them is no connection.
    bool subscribe(Clock::time_point deadline)
    {
        auto onEvent = [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* userdata) {
            auto* self = static_cast<PulseMixer*>(userdata);
            ++self->changes_;
            self->kept_.reset();
        };
        pa_context_set_subscribe_callback(context_.get(), onEvent, this);
        Acknowledgement result;
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
        Operation op(pa_context_subscribe(context_.get(), mask, Acknowledgement::onDone, &result));
        return finish(std::move(op), result.done, deadline) && result.success;
    }

    // Dispatches what the server has already sent (change events, a closed
    // connection) and returns as soon as nothing more is waiting; false when
    // it stopped with more to take.
    bool takeSentEvents()
    {
        for (int turn = 0; turn < kMaxEventTurns; ++turn) {
            if (!ready() || pa_mainloop_iterate(loop_.get(), 0, nullptr) <= 0) return true;
        }
        return false;
    }

    bool ready() const { return context_ && pa_context_get_state(context_.get()) == PA_CONTEXT_READY; }

    bool ensureConnected(Clock::time_point deadline)
    {
        if (ready()) return true;
        context_.reset();
        if (Clock::now() - lastAttempt_ < kReconnectInterval) return false;
        return connect(deadline);
    }

    // Turns the loop until `done` holds, without ever waiting past `deadline`.
    template <typename Pred>
    bool iterateUntil(Pred done, Clock::time_point deadline)
    {
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            if (pa_mainloop_prepare(loop_.get(), static_cast<int>(left)) < 0) return false;
            if (pa_mainloop_poll(loop_.get()) < 0) return false;
            if (pa_mainloop_dispatch(loop_.get()) < 0) return false;
        }
        return true;
    }

    // Waits for an operation's answer. A server that did not answer in time is
    // treated as gone: the connection is dropped and a later call reconnects.
    bool finish(Operation op, const bool& answered, Clock::time_point deadline)
    {
        if (!op) return false;
        const bool settled = iterateUntil(
            [&] { return answered || pa_operation_get_state(op.get()) != PA_OPERATION_RUNNING || !ready(); }, deadline);
        if (!answered) {
            // The callback's data lives on our stack: make sure it is never called.
            pa_operation_cancel(op.get());
            if (!settled) context_.reset();
            return false;
        }
        return true;
    }

    // The server's default sink, looked up afresh so that a changed default is
    // followed. Empty when the server has none; nothing when it did not answer.
    std::optional<std::string> defaultSink(Clock::time_point deadline)
    {
        struct Result {
            bool done = false;
            std::string name;
        } result;
        auto onInfo = [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* r = static_cast<Result*>(userdata);
            if (info != nullptr && info->default_sink_name != nullptr) r->name = info->default_sink_name;
            r->done = true;
        };
        Operation op(pa_context_get_server_info(context_.get(), onInfo, &result));
        if (!finish(std::move(op), result.done, deadline)) return std::nullopt;
        return result.name;
    }

    bool queryDefaultSink(SinkState& sink, Clock::time_point deadline)
    {
        std::optional<std::string> name = defaultSink(deadline);
        if (!name || name->empty()) return false;
        sinkName_ = *name;
        auto onSink = [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
            auto* s = static_cast<SinkState*>(userdata);
            if (eol != 0) {
                s->done = true;
                return;
            }
            if (info != nullptr) {
                s->volume = info->volume;
                s->found = pa_cvolume_valid(&info->volume) != 0;
            }
        };
        Operation op(pa_context_get_sink_info_by_name(context_.get(), sinkName_.c_str(), onSink, &sink));
        return finish(std::move(op), sink.done, deadline) && sink.found;
    }

    std::mutex lock_;
    std::string server_;
    std::string sinkName_;
    // Before the loop: the loop's last poll may still report to it.
    WakeSignal wake_;
    std::unique_ptr<pa_mainloop, MainloopDeleter> loop_;
    std::unique_ptr<pa_context, ContextDeleter> context_;
    Clock::time_point lastAttempt_{};
    // The volume as last read, while no change event has come since.
    std::optional<std::uint32_t> kept_;
    unsigned changes_ = 0;
};

}  // namespace

std::unique_ptr<MixerBackend> openPulseMixer(const char* server, int connectTimeoutMs)
{
    auto mixer = std::make_unique<PulseMixer>(server != nullptr ? server : "");
    if (!mixer->open(milliseconds(connectTimeoutMs))) return nullptr;
    return mixer;
}

}  // namespace platform
