#include "platform/sound.h"

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct Wave {
    pa_sample_spec format{};
    std::vector<std::uint8_t> data;
};

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

bool readWave(const std::string& path, Wave& out)
{
    // Read at its size into one buffer that then holds the samples: a start-up
    // chime read by growing copies left 400 KB of heap behind it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff length = in.tellg();
    if (length < 12) return false;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(length));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) return false;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) return false;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const size_t size = le32(chunk + 4);
        const size_t body = at + 8;
        if (size > bytes.size() - body) return false;
        if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
            const std::uint8_t* f = bytes.data() + body;
            if (le16(f) != 1) return false;  // PCM only
            out.format.channels = static_cast<std::uint8_t>(le16(f + 2));
            out.format.rate = le32(f + 4);
            const int bits = le16(f + 14);
            if (bits == 16) out.format.format = PA_SAMPLE_S16LE;
            else if (bits == 8) out.format.format = PA_SAMPLE_U8;
            else return false;
            haveFormat = true;
        } else if (!std::memcmp(chunk, "data", 4) && haveFormat) {
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(body));
            bytes.resize(size);
            out.data = std::move(bytes);
            return pa_sample_spec_valid(&out.format);
        }
        at = body + size + (size & 1);
    }
    return false;
}

struct LoopFree {
    void operator()(pa_threaded_mainloop* loop) const { pa_threaded_mainloop_free(loop); }
};
struct ContextDrop {
    void operator()(pa_context* c) const
    {
        pa_context_disconnect(c);
        pa_context_unref(c);
    }
};
struct StreamDrop {
    void operator()(pa_stream* s) const
    {
        pa_stream_disconnect(s);
        pa_stream_unref(s);
    }
};
struct ProplistFree {
    void operator()(pa_proplist* p) const { pa_proplist_free(p); }
};

// The sound server's callbacks run on libpulse's own thread. The GUI thread
// touches the objects only while that thread is not running: before it is
// started and after it has been stopped, so no lock is needed.
class Player {
public:
    ~Player() { stop(); }

    bool play(Wave wave)
    {
        stop();
        loop_.reset(pa_threaded_mainloop_new());
        if (!loop_) return false;
        wave_ = std::move(wave);
        offset_ = 0;
        const std::unique_ptr<pa_proplist, ProplistFree> props(pa_proplist_new());
        pa_proplist_sets(props.get(), PA_PROP_MEDIA_ROLE, "event");
        context_.reset(pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_.get()), "Zelko", props.get()));
        if (!context_ || pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            stop();
            return false;
        }
        pa_context_set_state_callback(context_.get(), &Player::contextState, this);
        if (pa_threaded_mainloop_start(loop_.get()) < 0) {
            stop();
            return false;
        }
        return true;
    }

    void stop()
    {
        if (!loop_) return;
        pa_threaded_mainloop_stop(loop_.get());
        stream_.reset();
        context_.reset();
        loop_.reset();
    }

private:
    static void contextState(pa_context* c, void* self)
    {
        auto* p = static_cast<Player*>(self);
        if (pa_context_get_state(c) != PA_CONTEXT_READY || p->stream_) return;
        p->stream_.reset(pa_stream_new(c, "chime", &p->wave_.format, nullptr));
        if (!p->stream_) return;
        pa_stream_set_write_callback(p->stream_.get(), &Player::writable, p);
        // A stream the server refuses never asks for data: leave the server
        // now rather than hold a connection that plays nothing.
        if (pa_stream_connect_playback(p->stream_.get(), nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
            pa_context_disconnect(c);
    }

    static void writable(pa_stream* s, size_t wanted, void* self)
    {
        auto* p = static_cast<Player*>(self);
        const size_t left = p->wave_.data.size() - p->offset_;
        const size_t n = std::min(wanted, left);
        if (n > 0) {
            pa_stream_write(s, p->wave_.data.data() + p->offset_, n, nullptr, 0, PA_SEEK_RELATIVE);
            p->offset_ += n;
        }
        if (p->offset_ >= p->wave_.data.size()) {
            pa_stream_set_write_callback(s, nullptr, nullptr);
            if (pa_operation* o = pa_stream_drain(s, &Player::drained, p)) pa_operation_unref(o);
        }
    }

    // Played out: leave the server; the objects are freed by the next play or at exit.
    static void drained(pa_stream* s, int, void* self)
    {
        auto* p = static_cast<Player*>(self);
        pa_stream_disconnect(s);
        pa_context_disconnect(p->context_.get());
    }

    // Declared so that the stream goes first and the loop last.
    std::unique_ptr<pa_threaded_mainloop, LoopFree> loop_;
    std::unique_ptr<pa_context, ContextDrop> context_;
    std::unique_ptr<pa_stream, StreamDrop> stream_;
    Wave wave_;
    size_t offset_ = 0;
};

Player& player()
{
    static Player p;
    return p;
}

}  // namespace

bool playWaveFile(const std::string& path)
{
    Wave wave;
    if (!readWave(path, wave)) return false;
    return player().play(std::move(wave));
}

void stopSound()
{
    player().stop();
}

}  // namespace platform
