// What the radio does with each command, message and passing second: finds
// the stream behind an address, plays it, tells the truth about it, and
// reconnects a live stream that dropped. Runs on the radio's own thread only;
// a probe of the network may block it for some seconds, and any command that
// comes meanwhile cuts that short. Part of the media engine module.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/radio.h"
#include "platform/radio_inbox.h"
#include "platform/radio_player.h"
#include "platform/radio_walk.h"

namespace platform::radio {

class Tuner {
public:
    using Clock = std::chrono::steady_clock;

    using Publish = std::function<void(const Status&)>;

    // `interrupted` says that a newer command waits, so that a walk or a
    // reconnection stops at its next step; `cancel` cuts a probe short.
    // `publish` shows the status before the radio goes off to the network.
    // The streams' sound is listed by the sound server under `soundClient`.
    Tuner(std::shared_ptr<Inbox> inbox, GCancellable* cancel, std::function<bool()> interrupted, Publish publish,
          std::string soundClient);
    ~Tuner();

    void command(const Command& command);
    void message(GstMessage* message, unsigned generation);
    // Deadlines: a try that takes too long, a retry that is due, a stall;
    // and the position of what plays.
    void tick();
    // When tick() next has something to do.
    Clock::time_point wakeAt() const;
    const Status& status() const { return status_; }

private:
    enum class Phase { Idle, Finding, Trying, Playing, Paused, Waiting, Failed };

    void play(const std::string& typed);
    void pause();
    void resume();
    void stop();
    void setVolume(int percent);

    void advance();
    bool startTry(const Leaf& leaf);
    std::optional<Problem> tryLeafAgain();
    void sounding();
    void failedNow(Problem problem);
    void ended();
    void drop();
    void scheduleRetry();
    void retryFailed(Problem problem);
    void fail(Problem problem, int httpStatus = 0);
    Probe probe(const Address& address);

    std::shared_ptr<Inbox> inbox_;
    GCancellable* cancel_;
    std::function<bool()> interrupted_;
    Publish publish_;
    const std::string soundClient_;
    Status status_;
    Phase phase_ = Phase::Idle;
    std::string typed_;  // the address last asked for
    std::optional<Walk> walk_;
    std::optional<Leaf> leaf_;  // what played, or plays
    std::unique_ptr<StreamPlayer> player_;
    unsigned generation_ = 0;
    bool reconnecting_ = false;
    bool live_ = false;
    int failedTries_ = 0;
    Clock::time_point tryDeadline_, retryAt_, dropAt_;
};

}  // namespace platform::radio
