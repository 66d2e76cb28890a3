// An open media file as the media commands see it. The engine that plays it
// (GStreamer, its sinks and plugins: some 1.5 MB of libraries) is a module
// loaded on the first open, so a program that never opens a file never
// loads it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"

namespace platform::media {

// How a halted device names itself.
enum class Halt { Stopped, Paused };

class Stream {
public:
    virtual ~Stream() = default;
    virtual int play() = 0;
    virtual int halt(Halt how) = 0;
    virtual int seek(long long units) = 0;
    virtual int seekToEnd() = 0;
    virtual int putRectangle(long long x, long long y, long long w, long long h) = 0;
    virtual long long lengthUnits() const = 0;
    virtual long long positionUnits() = 0;
    virtual std::string mode() = 0;
    virtual void setFrames(bool frames) = 0;
    virtual bool frames() const = 0;
    virtual bool hasVideo() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

// Where a device draws its picture: the window it was opened in (0: none),
// on the toolkit's display, or painted by the toolkit's host.
struct Output {
    std::uintptr_t window = 0;
    NativeDisplay display;
    PictureHost* pictures = nullptr;
    // Whose sound it is, as the sound server lists it; null: the server's default.
    const char* soundClient = nullptr;
};

// Opens `path`, drawing into `output` when it has a picture; MCIERR_INTERNAL
// when the engine cannot be loaded.
int openStream(const std::string& path, const Output& output, std::unique_ptr<Stream>& out);

// The module's entry point, looked up by this name.
using OpenEntry = int (*)(const char* path, const Output* output, Stream** out);
inline constexpr const char* kOpenEntryName = "zelko_media_open";
// And its count of prerolls (media.h).
using CountEntry = std::uint64_t (*)();
inline constexpr const char* kPrerollCountName = "zelko_media_prerolls";

}  // namespace platform::media
