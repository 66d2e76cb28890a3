// The net bar's radio: one address at a time, played by the suite's media
// engine (the module the media commands load), whatever the address holds:
// a stream over http or https (MP3, AAC, Ogg Vorbis, Opus, FLAC, with the
// now-playing titles Icecast and Shoutcast servers send), an HTTP live
// stream, a PLS, M3U or XSPF list (its entries tried in order), or a file.
// A live stream that drops is tried again, 1, 2, 4 ... up to 30 s apart, for
// 10 minutes.
//
// All the work happens on a thread of the radio's own; the calls below only
// hand it over and never block. What the radio is doing is read as a Status,
// whenever descriptor() reads ready.
#pragma once

#include <memory>
#include <string>

namespace platform::radio {

enum class State {
    Idle,        // nothing asked, stopped, or a finite stream played to its end
    Connecting,  // finding the stream, or filling its buffer before sound
    Playing,     // sound is going out
    Paused,
    Reconnecting,  // a live stream dropped; the next try is scheduled
    Failed,        // nothing to play: see the problem
};

enum class Problem {
    None,
    BadAddress,        // not an address at all
    Unsupported,       // a scheme the bar does not follow, or a file named from the network
    NotFound,          // no such file or page (404, 410)
    Forbidden,         // the server refuses this address (401, 403)
    Rejected,          // the server turned the request down otherwise (another 4xx)
    ServerError,       // the server failed (5xx)
    Refused,           // nobody takes connections there
    Unreachable,       // no such host, or no way to it
    NoAnswer,          // connected, but nothing came in time
    SecureFailed,      // the https connection could not be made safe
    NotAudio,          // a web page, text, or bytes that hold no sound
    NoDecoder,         // sound in a format this machine cannot decode
    TooManyRedirects,  // more than 5
    PlaylistTooLarge,  // over 1 MB
    PlaylistTooDeep,   // lists within lists, more than 3 deep
    PlaylistLoop,      // a list that leads back to itself
    PlaylistEmpty,     // a list without a single address to try
    Broken,            // the stream broke and is not live
    GaveUp,            // 10 minutes of reconnecting did not bring it back
    NoEngine,          // the media engine could not be loaded
};

struct Status {
    State state = State::Idle;
    Problem problem = Problem::None;  // with Failed; also the last try's while Reconnecting
    int httpStatus = 0;               // the server's answer, with the problems that come from one
    std::string address;              // the address that plays, as played (after lists and redirects)
    std::string station;              // the station's own name, or the list's title for the entry
    std::string title;                // now playing: the stream's title, as it changes
    double position = 0;              // seconds
    double length = 0;                // seconds; 0 for a live stream
    bool live = false;                // no end: a drop is reconnected, pause lets go of the stream
    int volume = 100;                 // percent

    bool operator==(const Status&) const = default;
};

class Session {
public:
    virtual ~Session() = default;
    // An address as the user typed it (see stream_address.h); replaces
    // whatever played, and cancels any reconnection.
    virtual void play(const std::string& typed) = 0;
    // A live stream is let go of (resume connects afresh); a finite one holds
    // its place. Cancels any reconnection.
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void setVolume(int percent) = 0;
    virtual Status status() = 0;
    // Reads ready when the status has changed since status() was last called.
    virtual int descriptor() const = 0;
};

// A session on the media engine, its sound listed by the sound server under
// `soundClient` ("Nimbrel"); null when the engine cannot be loaded.
std::unique_ptr<Session> openSession(const std::string& soundClient);

// The module's entry point, looked up by this name.
using SessionEntry = Session* (*)(const char* soundClient);
inline constexpr const char* kSessionEntryName = "zelko_radio_open";

}  // namespace platform::radio
