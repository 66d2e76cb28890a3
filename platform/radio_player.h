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

    // Starts `uri` playing at `volume` percent, its sound listed by the sound
    // server under `soundClient`; null when no pipeline can be built.
    static std::unique_ptr<StreamPlayer> start(const std::string& uri, int volume, const std::string& soundClient,
                                               MessageSink sink);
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
    bool build(const std::string& uri, int volume, const std::string& soundClient, MessageSink sink);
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
