// Looking inside a running playbin: what its threads and parsers know.
#pragma once

#include <gst/gst.h>

#include <chrono>
#include <cstdint>

namespace platform::media {

// Whether any streaming thread still works. Every pipeline moves its data on
// such threads; when all of them have stopped before the preroll, nothing
// will ever complete it. That happens when a demuxer fails while the decoding
// bin is still bringing it up: the bin swallows that error.
bool anyTaskRunning(GstElement* pipeline);

// Starts the streams of a playbin again from their start, once its decoding
// bin has brought them up, with a flushing seek; false when it has not yet or
// the seek was refused. A parser that reads the file itself can push its
// first data in the instant between the bin starting it and linking its
// output: the push fails as not linked, the bin swallows that error, and
// the stream stops short of its preroll (a warm process opening AIFF files
// hits this about one time in three).
bool restartStoppedStream(GstElement* pipeline);

// Whether an error is a streaming thread stopped because its output was not
// linked: the same race, when the bin had just exposed the stream and let the
// error out (the pipeline's change to PAUSED then fails outright).
bool stoppedNotLinked(GstMessage* error);

// The duration that the stream parsers work out from the bytes they have seen
// so far and the size of what they read, in nanoseconds, or -1; for streams
// without an index (a plain MP3, say) the pipeline itself only knows it once
// playback is under way.
std::int64_t parsedDuration(GstElement* pipeline);

// How a state change asked for with a deadline ended.
enum class StateChange {
    Done,    // made, or under way on the streaming threads
    Failed,  // an element refused it; the pipeline is where it was
    Stuck,   // not returned by the deadline
};

// Sets `pipeline` to `target`, waiting at most `limit`. Stopping a playbin
// just as a broken stream links its pads can deadlock inside it (a pad the
// sinks hold blocked keeps the lock the stop waits for): a change that is
// Stuck stays on a thread of its own, which holds the pipeline, and no state
// change may be asked of it again. When no thread can be started (the
// process is at its limit), the change is made on the caller's thread.
StateChange setStateWithin(GstElement* pipeline, GstState target, std::chrono::milliseconds limit);

// Hands back to the system the memory that a closed pipeline's threads
// freed. Each thread (the decoder's, the GL driver's, the streaming ones)
// frees into an allocator arena of its own, which keeps those pages for
// later: nothing leaks, yet a thousand files in a row left the process at
// twice the size of one.
void returnFreedMemory();

}  // namespace platform::media
