// One open media device: a playbin, polled on every command, with no main loop.
#pragma once

#include "platform/gst_ptr.h"
#include "platform/media_sinks.h"
#include "platform/media_stream.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

class Device final : public Stream {
public:
    // Opens `path`, drawing into `output` when it has a picture.
    static int open(const std::string& path, const Output& output, std::unique_ptr<Device>& out);
    // Prerolls begun in this process, by every device.
    static std::uint64_t prerolls();
    ~Device() override;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    int play() override;
    int halt(Halt how) override;
    int seek(long long units) override;
    int seekToEnd() override;
    int putRectangle(long long x, long long y, long long w, long long h) override;

    long long lengthUnits() const override { return toUnits(length_, true); }
    long long positionUnits() override;
    std::string mode() override;
    void setFrames(bool frames) override { frames_ = frames; }
    bool frames() const override { return frames_; }
    bool hasVideo() const override { return width_ > 0; }
    int width() const override { return width_; }
    int height() const override { return height_; }

private:
    // Where the stream is. Ended: at its end, whose position reads the length;
    // Broken: an error stopped it (ended too), and a seek starts it again.
    enum class State { Ready, Playing, Ended, Broken };

    Device() = default;
    // Builds the pipeline with the video shown by the first of `kinds` that
    // can be made, should the stream have a picture, and prerolls it.
    int start(const std::string& path, const Output& output, const std::vector<VideoOutput>& kinds);
    int buildPipeline(const std::string& path, const Output& output, const std::vector<VideoOutput>& kinds);
    int preroll();
    void readPicture();
    void readLength(const std::string& path);
    bool settle(std::chrono::milliseconds limit, bool watchStall = false);
    bool startAgain();
    void pump();
    void handle(GstMessage* message);
    bool pauseIfPlaying();
    // Down to READY after an error or a refusal: ended, and a seek starts it again.
    void breakDown();
    bool drawsIntoWindow() const { return shownBy_ == VideoOutput::Gl || shownBy_ == VideoOutput::X; }
    bool ended() const { return state_ == State::Ended || state_ == State::Broken; }
    bool countsFrames() const { return frames_ && hasVideo() && fpsN_ > 0 && fpsD_ > 0; }
    long long toUnits(std::int64_t ns, bool round) const;
    std::int64_t toNs(long long units) const;
    static GstBusSyncReply filter(GstBus*, GstMessage* message, gpointer);
    static void noteDecoder(GstBin*, GstBin*, GstElement* element, gpointer device);
    // The window whose sink is told of it again later, and on which connection.
    struct Exposing {
        std::uintptr_t window, connection;
    };
    static gboolean exposeSink(gpointer exposing);

    gst::Element pipeline_;
    gst::Bus bus_;
    gst::Element videoSink_;
    Output output_;
    VideoOutput shownBy_ = VideoOutput::Nowhere;
    bool videoSinkFailed_ = false;  // the sink cannot draw on this display
    bool wedged_ = false;           // a stop never returned: no state change may be asked again
    bool prerolling_ = false;       // opening: a stream stopped as not linked starts again, not fatal
    bool frames_ = false;           // time format: frames, else milliseconds
    State state_ = State::Ready;
    Halt rest_ = Halt::Stopped;
    std::int64_t length_ = 0;
    std::int64_t offset_ = 0;  // the stream's first position, shown as 0
    std::int64_t lastPosition_ = 0;
    int fpsN_ = 0, fpsD_ = 1;
    int width_ = 0, height_ = 0;
    int videoStreams_ = 0;
    // A still-image decoder was plugged in: with no frame rate, the picture
    // is an audio file's cover art, not video. Set on the engine's threads.
    std::atomic<bool> imageDecoder_{false};
};

}  // namespace platform::media
