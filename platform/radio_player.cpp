#include "platform/radio_player.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/icy.h"
#include "platform/media_pipeline.h"
#include "platform/media_sinks.h"

namespace platform::radio {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto kStopLimit = 5000ms;
// The radio's own source settings: its name to servers, and a silent server
// noticed within the seconds the radio promises.
const char* const kUserAgent = "NimbrelXP/1.0";
constexpr guint kSourceTimeoutSeconds = 8;
// Sound only, with the stream's own volume.
constexpr guint kAudioOnly = 0x2 | 0x10;
const char* const kIcyTitleMessage = "zelko-icy-title";
// A live stream was read as each of its server's small pieces landed (twenty
// a second from the test station), every read a round of wakes through the
// source's threads. After a read shorter than the source asked for, the
// source rests this long and the socket gathers the next pieces for one read.
// Nothing is heard later: the stream's lead stays, part of it in the socket.
constexpr auto kShortReadRest = 200ms;

bool hasProperty(gpointer object, const char* name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(object), name) != nullptr;
}

Problem problemOf(GstMessage* message)
{
    GError* raw = nullptr;
    gst_message_parse_error(message, &raw, nullptr);
    const gst::Error error(raw);
    if (!error) return Problem::Broken;
    if (error->domain == GST_RESOURCE_ERROR) {
        if (error->code == GST_RESOURCE_ERROR_NOT_FOUND) return Problem::NotFound;
        if (error->code == GST_RESOURCE_ERROR_NOT_AUTHORIZED) return Problem::Forbidden;
        return Problem::Broken;
    }
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) return Problem::NoDecoder;
    if (error->domain == GST_STREAM_ERROR)
        return error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND ? Problem::NoDecoder : Problem::NotAudio;
    return Problem::Broken;
}

// What the radio's thread acts on; the rest is dropped where it is posted.
bool wanted(GstMessage* message, GstElement* pipeline)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_BUFFERING:
    case GST_MESSAGE_TAG:
    case GST_MESSAGE_CLOCK_LOST:
    case GST_MESSAGE_APPLICATION: return true;
    case GST_MESSAGE_STATE_CHANGED: return GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline);
    default: return false;
    }
}

struct Forwarder {
    MessageSink sink;
    GstElement* pipeline;  // not owned: only compared
    FullnessGate fullness;
};

bool passes(GstMessage* message, Forwarder& forwarder)
{
    if (!wanted(message, forwarder.pipeline)) return false;
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_BUFFERING) return true;
    gint percent = 100;
    gst_message_parse_buffering(message, &percent);
    return forwarder.fullness.passes(percent);
}

GstBusSyncReply forward(GstBus*, GstMessage* message, gpointer data)
{
    auto* forwarder = static_cast<Forwarder*>(data);
    if (passes(message, *forwarder)) forwarder->sink(gst::Message(gst_message_ref(message)));
    gst_message_unref(message);  // a dropping handler owns the message
    return GST_BUS_DROP;
}

}  // namespace

// Watches the bytes the source hands on: when they last came, and the
// titles an ICY stream weaves into them. Shared with GStreamer's threads.
struct IcyTap {
    explicit IcyTap(bool restsAfterShortReads) : restsAfterShortReads(restsAfterShortReads) {}

    std::mutex lock;
    std::optional<IcyReader> reader;
    std::string title;
    std::atomic<Clock::rep> lastData{0};
    const bool restsAfterShortReads;
    std::mutex restLock;
    std::condition_variable restEnds;
    bool released = false;  // the pipeline goes: no more rests

    static GstPadProbeReturn watch(GstPad* pad, GstPadProbeInfo* info, gpointer data)
    {
        auto& tap = **static_cast<std::shared_ptr<IcyTap>*>(data);
        if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            tap.noteCaps(GST_PAD_PROBE_INFO_EVENT(info));
        } else if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info)) {
            tap.lastData = Clock::now().time_since_epoch().count();
            if (tap.feed(buffer)) {
                GstStructure* s = gst_structure_new_empty(kIcyTitleMessage);
                gst_element_post_message(GST_ELEMENT(GST_OBJECT_PARENT(pad)),
                                         gst_message_new_application(GST_OBJECT_PARENT(pad), s));
            }
            if (tap.restsAfterShortReads && isShortRead(pad, buffer)) tap.rest();
        }
        return GST_PAD_PROBE_OK;
    }

    static bool isShortRead(GstPad* pad, GstBuffer* buffer)
    {
        GstObject* source = GST_OBJECT_PARENT(pad);
        if (!source || !hasProperty(source, "blocksize")) return false;
        guint asked = 0;
        g_object_get(source, "blocksize", &asked, nullptr);
        return gst_buffer_get_size(buffer) < asked;
    }

    void rest()
    {
        std::unique_lock<std::mutex> hold(restLock);
        restEnds.wait_for(hold, kShortReadRest, [this] { return released; });
    }

    // Before the pipeline stops: its source's thread must not sleep through that.
    void release()
    {
        {
            const std::lock_guard<std::mutex> hold(restLock);
            released = true;
        }
        restEnds.notify_all();
    }

    void noteCaps(GstEvent* event)
    {
        if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return;
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
        gint interval = 0;
        if (!s || !gst_structure_has_name(s, "application/x-icy") ||
            !gst_structure_get_int(s, "metadata-interval", &interval) || interval <= 0)
            return;
        const std::lock_guard<std::mutex> hold(lock);
        reader.emplace(static_cast<std::size_t>(interval));
    }

    // True when the bytes brought a new title.
    bool feed(GstBuffer* buffer)
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!reader) return false;
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return false;
        reader->feed(std::string_view(reinterpret_cast<const char*>(map.data), map.size));
        gst_buffer_unmap(buffer, &map);
        auto fresh = reader->takeTitle();
        if (!fresh) return false;
        title = std::move(*fresh);
        return true;
    }

    bool following()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return reader.has_value();
    }

    static void freeShared(gpointer data) { delete static_cast<std::shared_ptr<IcyTap>*>(data); }

    // playbin's "source-setup": the radio's settings, and the watch on its output.
    static void setUp(GstElement*, GstElement* source, gpointer data)
    {
        if (hasProperty(source, "user-agent")) g_object_set(source, "user-agent", kUserAgent, nullptr);
        if (hasProperty(source, "timeout")) g_object_set(source, "timeout", kSourceTimeoutSeconds, nullptr);
        // A drop is the radio's to handle: a source that quietly reconnects
        // mid-stream would hand on bytes that no longer line up.
        if (hasProperty(source, "retries")) g_object_set(source, "retries", 0, nullptr);
        if (hasProperty(source, "iradio-mode")) g_object_set(source, "iradio-mode", TRUE, nullptr);
        const gst::Pad pad(gst_element_get_static_pad(source, "src"));
        if (!pad) return;
        auto* shared = new std::shared_ptr<IcyTap>(*static_cast<std::shared_ptr<IcyTap>*>(data));
        gst_pad_add_probe(pad.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          &IcyTap::watch, shared, &IcyTap::freeShared);
    }
};

std::unique_ptr<StreamPlayer> StreamPlayer::start(const std::string& uri, const Settings& settings, MessageSink sink)
{
    if (!media::gstReady()) return nullptr;
    std::unique_ptr<StreamPlayer> player(new StreamPlayer());
    if (!player->build(uri, settings, std::move(sink))) return nullptr;
    if (gst_element_set_state(player->pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return nullptr;
    return player;
}

bool StreamPlayer::build(const std::string& uri, const Settings& settings, MessageSink sink)
{
    pipeline_ = gst::sink(gst_element_factory_make("playbin", nullptr));
    const gst::Element audio =
        media::makeAudioSink(settings.soundClient.empty() ? nullptr : settings.soundClient.c_str());
    if (!pipeline_ || !audio) return false;
    g_object_set(pipeline_.get(), "uri", uri.c_str(), "audio-sink", audio.get(), "flags", kAudioOnly, nullptr);
    setVolume(settings.volume);
    tap_ = std::make_shared<IcyTap>(settings.live);
    g_signal_connect_data(
        pipeline_.get(), "source-setup", G_CALLBACK(&IcyTap::setUp), new std::shared_ptr<IcyTap>(tap_),
        [](gpointer data, GClosure*) { IcyTap::freeShared(data); }, GConnectFlags(0));
    bus_.reset(gst_element_get_bus(pipeline_.get()));
    gst_bus_set_sync_handler(bus_.get(), &forward, new Forwarder{std::move(sink), pipeline_.get(), {}},
                             [](gpointer data) { delete static_cast<Forwarder*>(data); });
    return true;
}

StreamPlayer::~StreamPlayer()
{
    if (tap_) tap_->release();
    // A pipeline that will not stop keeps its own thread, and its handler.
    if (pipeline_)
        wedged_ = media::setStateWithin(pipeline_.get(), GST_STATE_NULL, kStopLimit) == media::StateChange::Stuck;
    if (bus_ && !wedged_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    bus_.reset();
    pipeline_.reset();
    media::returnFreedMemory();
}

StreamPlayer::Change StreamPlayer::handle(GstMessage* message)
{
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline_.get()) &&
        !gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(pipeline_.get())))
        return Change::None;
    return changeOf(message);
}

StreamPlayer::Change StreamPlayer::changeOf(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: problem_ = problemOf(message); return Change::Failed;
    case GST_MESSAGE_EOS: return Change::Ended;
    case GST_MESSAGE_BUFFERING: return buffering(message);
    case GST_MESSAGE_TAG: return tags(message);
    case GST_MESSAGE_APPLICATION: {
        const std::lock_guard<std::mutex> hold(tap_->lock);
        if (tap_->title == title_) return Change::None;
        title_ = tap_->title;
        return Change::Title;
    }
    case GST_MESSAGE_CLOCK_LOST:
        if (wantPlaying_) {
            gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
            gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
        }
        return Change::None;
    case GST_MESSAGE_STATE_CHANGED: {
        GstState now = GST_STATE_NULL;
        gst_message_parse_state_changed(message, nullptr, &now, nullptr);
        return now == GST_STATE_PLAYING && !buffering_ ? Change::Sounding : Change::None;
    }
    default: return Change::None;
    }
}

// As players do: hold the clock while the buffer refills, go on when it is
// full. But not before it first filled: the buffer judges its level by the
// rate data came in at, and the burst a radio server sends on connecting
// makes a full buffer look nearly empty for seconds. Sound starts as soon as
// the stream is ready, and an empty buffer later waits to fill again.
StreamPlayer::Change StreamPlayer::buffering(GstMessage* message)
{
    gint percent = 100;
    gst_message_parse_buffering(message, &percent);
    if (!filledOnce_) {
        filledOnce_ = percent >= 100;
        return Change::None;
    }
    if (percent < 100 && !buffering_) {
        buffering_ = true;
        if (wantPlaying_) gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
        return Change::Silent;
    }
    if (percent >= 100 && buffering_) {
        buffering_ = false;
        if (wantPlaying_) gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    }
    return Change::None;
}

// The stream's own title and artist (Ogg comments, ID3 tags), unless its ICY
// titles speak for it: those are read from the bytes, in their own encoding.
StreamPlayer::Change StreamPlayer::tags(GstMessage* message)
{
    if (tap_->following()) return Change::None;
    GstTagList* raw = nullptr;
    gst_message_parse_tag(message, &raw);
    gst::Text title, artist;
    gchar* value = nullptr;
    if (gst_tag_list_get_string(raw, GST_TAG_TITLE, &value)) title.reset(value);
    if (gst_tag_list_get_string(raw, GST_TAG_ARTIST, &value)) artist.reset(value);
    gst_tag_list_unref(raw);
    if (!title) return Change::None;
    std::string text = artist ? std::string(artist.get()) + " - " + title.get() : std::string(title.get());
    if (text == title_) return Change::None;
    title_ = std::move(text);
    return Change::Title;
}

void StreamPlayer::pause()
{
    wantPlaying_ = false;
    gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
}

void StreamPlayer::resume()
{
    wantPlaying_ = true;
    if (!buffering_) gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
}

void StreamPlayer::setVolume(int percent)
{
    // The slider is heard as even steps: its share cubed is the signal's.
    const double share = std::clamp(percent, 0, 100) / 100.0;
    g_object_set(pipeline_.get(), "volume", share * share * share, nullptr);
}

double StreamPlayer::position() const
{
    gint64 ns = 0;
    return gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &ns) && ns > 0 ? ns / 1e9 : 0;
}

double StreamPlayer::length() const
{
    gint64 ns = 0;
    return gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &ns) && ns > 0 ? ns / 1e9 : 0;
}

Clock::time_point StreamPlayer::lastProgress()
{
    const double now = position();
    if (std::abs(now - lastPosition_) > 1e-3) {
        lastPosition_ = now;
        positionMoved_ = Clock::now();
    }
    const Clock::time_point data{Clock::duration(tap_->lastData.load())};
    return std::max(positionMoved_, data);
}

bool StreamPlayer::receivedData() const { return tap_->lastData.load() != 0; }

}  // namespace platform::radio
