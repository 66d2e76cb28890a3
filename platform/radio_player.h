// One stream playing through a playbin of the media engine, for the radio.
// The pipeline's messages, and a message of its own for each new ICY title,
// go to the radio's inbox from GStreamer's threads; the radio's thread hands
// them back here one at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/gst_ptr.h"
#include "platform/radio.h"

namespace platform::radio {

// Called on GStreamer's threads with each message the radio acts on; must not block.
using MessageSink = std::function<void(gst::Message message)>;

struct IcyTap;

// Of the buffer's levels only its turning full or not full moves the radio,
// while the buffer reports every percent it passes: on a steady stream some
// forty a second, each of which woke the radio's and the program's threads.
// Lets through the first level and each one on the other side of full from
// the last let through. Safe on any thread.
class FullnessGate {
public:
    bool passes(int percent)
    {
        const int full = percent >= 100 ? 1 : 0;
        return last_.exchange(full) != full;
    }

private:
    std::atomic<int> last_{-1};
};

class StreamPlayer {
public:
    // What a message meant for the radio.
    enum class Change {
        None,
        Sounding,  // sound is going out
        Silent,    // waiting for data (buffering)
        Title,     // title() has changed
        Ended,     // the stream came to its end
        Failed,    // see problem()
    };

    struct Settings {
        int volume = 100;         // percent
        std::string soundClient;  // the name the sound server lists its sound under
        bool live = false;        // an endless stream from a server that paces it
    };

    // Starts `uri` playing; null when no pipeline can be built.
    static std::unique_ptr<StreamPlayer> start(const std::string& uri, const Settings& settings, MessageSink sink);
    ~StreamPlayer();
    StreamPlayer(const StreamPlayer&) = delete;
    StreamPlayer& operator=(const StreamPlayer&) = delete;

    Change handle(GstMessage* message);

    void pause();
    void resume();
    void setVolume(int percent);

    Problem problem() const { return problem_; }
    const std::string& title() const { return title_; }
    double position() const;
    double length() const;
    // When data last came from the source or the position last moved.
    std::chrono::steady_clock::time_point lastProgress();
    // Whether any data came from the source at all.
    bool receivedData() const;

private:
    StreamPlayer() = default;
    bool build(const std::string& uri, const Settings& settings, MessageSink sink);
    Change changeOf(GstMessage* message);
    Change buffering(GstMessage* message);
    Change tags(GstMessage* message);

    gst::Element pipeline_;
    gst::Bus bus_;
    std::shared_ptr<IcyTap> tap_;
    bool wantPlaying_ = true;
    bool buffering_ = false;
    bool filledOnce_ = false;
    bool wedged_ = false;
    Problem problem_ = Problem::None;
    std::string title_;
    double lastPosition_ = -1;
    std::chrono::steady_clock::time_point positionMoved_ = std::chrono::steady_clock::now();
};

}  // namespace platform::radio
