/*
 * Drives one stream at a time through a state machine kept in phase_, while status_ holds what the
 * program is shown. A typed address starts a walk, and each stream the walk finds gets a player
 * and a deadline in Trying; the player's messages then move it to Playing, to the next entry or to
 * failure. A live stream that drops goes to Waiting and is looked up again from leaf_ until it
 * sounds or the retry schedule runs out. The owner feeds in commands and messages and calls tick()
 * by the time wakeAt() gives, since the deadlines are checked only there.
 */
#include "platform/radio_tuner.h"

#include <cstdlib>

#include "platform/radio_fetch.h"
#include "platform/reconnect.h"

namespace platform::radio {

using namespace std::chrono_literals;

namespace {

// A stream found must sound within this, or it counts as failed: every bad
// address is told within seconds, however its server behaves.
constexpr auto kTryLimit = 12s;
// A live stream that brings neither bytes nor sound for this long has dropped.
constexpr auto kStallLimit = 10s;
// Also bounds how late a stall is noticed: with a limit of 10 s, at about 10.5 s when nothing
// blocks the thread.
constexpr auto kPositionPeriod = 500ms;

// Whatever is not Unsupported, an empty address included, is told as a bad address.
Problem problemOfAddress(AddressProblem p)
{
    return p == AddressProblem::Unsupported ? Problem::Unsupported : Problem::BadAddress;
}

}  // namespace

Tuner::Tuner(std::shared_ptr<Inbox> inbox, GCancellable* cancel, std::function<bool()> interrupted, Publish publish,
             std::string soundClient)
    : inbox_(std::move(inbox)),
      cancel_(cancel),
      interrupted_(std::move(interrupted)),
      publish_(std::move(publish)),
      soundClient_(std::move(soundClient))
{}

Tuner::~Tuner() = default;

void Tuner::command(const Command& c)
{
    switch (c.verb) {
    case Verb::Play: play(c.address); break;
    case Verb::Pause: pause(); break;
    case Verb::Resume: resume(); break;
    case Verb::Stop: stop(); break;
    case Verb::Volume: setVolume(c.volume); break;
    // The session's loop returns on Quit before it would call here.
    case Verb::Quit: break;
    }
}

Probe Tuner::probe(const Address& address) { return probeAddress(address, cancel_); }

void Tuner::play(const std::string& typed)
{
    // Clears the old stream, walk and status first, so a bad address below cannot leave the
    // previous one playing.
    stop();
    typed_ = typed;
    const char* home = std::getenv("HOME");
    const AddressResult parsed = parseTypedAddress(typed, home ? home : "");
    if (!parsed.address) return fail(problemOfAddress(parsed.problem));
    phase_ = Phase::Finding;
    status_.state = State::Connecting;
    status_.address = parsed.address->text();
    publish_(status_);
    walk_.emplace(*parsed.address);
    advance();
}

// The next entry of the walk that sounds; the walk's first problem when none does.
void Tuner::advance()
{
    while (walk_) {
        const auto leaf = walk_->next([this](const Address& a) { return probe(a); }, interrupted_);
        // Has to be asked before the leaf is looked at: an interrupted walk also returns nothing,
        // and would otherwise be told as a failure.
        if (interrupted_()) return;  // a newer command decides
        if (!leaf) return fail(walk_->problem(), walk_->httpStatus());
        if (startTry(*leaf)) return;
        walk_->failed(Problem::NoEngine);
    }
}

bool Tuner::startTry(const Leaf& leaf)
{
    player_.reset();
    // Each try has its own number, which its messages carry, so those an earlier pipeline left in
    // the inbox are told apart in message().
    const unsigned generation = ++generation_;
    StreamPlayer::Settings settings;
    settings.volume = status_.volume;
    settings.soundClient = soundClient_;
    // An HTTP live stream's source only reads its lists.
    settings.live = leaf.probe.endless && leaf.probe.kind != ContentKind::Hls;
    // The sink runs on other threads, so it holds a share of the inbox and the number by value and
    // never touches the tuner.
    player_ = StreamPlayer::start(leaf.probe.address.text(), settings, [inbox = inbox_, generation](gst::Message m) {
        inbox->postMessage(std::move(m), generation);
    });
    // Phase, leaf and status are still as they were, and the caller decides what the failure
    // means.
    if (!player_) return false;
    leaf_ = leaf;
    phase_ = Phase::Trying;
    tryDeadline_ = Clock::now() + kTryLimit;
    status_.state = reconnecting_ ? State::Reconnecting : State::Connecting;
    status_.address = leaf.probe.address.text();
    status_.station = leaf.probe.station.empty() ? leaf.title : leaf.probe.station;
    status_.title.clear();
    status_.position = 0;
    status_.length = 0;
    return true;
}

void Tuner::message(GstMessage* message, unsigned generation)
{
    if (!player_ || generation != generation_) return;  // from a pipeline already gone
    switch (player_->handle(message)) {
    case StreamPlayer::Change::Sounding:
        // A Sounding that was already queued when the user paused must not turn Paused back into
        // Playing.
        if (phase_ == Phase::Trying || phase_ == Phase::Playing) sounding();
        break;
    case StreamPlayer::Change::Silent:
        // The phase stays Playing, so the stall check goes on during buffering and the next
        // Sounding restores the state shown.
        if (phase_ == Phase::Playing) status_.state = State::Connecting;
        break;
    case StreamPlayer::Change::Title: status_.title = player_->title(); break;
    case StreamPlayer::Change::Ended: ended(); break;
    case StreamPlayer::Change::Failed: failedNow(player_->problem()); break;
    case StreamPlayer::Change::None: break;
    }
}

void Tuner::sounding()
{
    phase_ = Phase::Playing;
    reconnecting_ = false;
    failedTries_ = 0;
    status_.state = State::Playing;
    status_.problem = Problem::None;
    status_.httpStatus = 0;
    status_.length = player_->length();
    // A live stream's list never ends; an HTTP live stream of a finished
    // programme has a length.
    live_ = leaf_->probe.kind == ContentKind::Hls ? status_.length <= 0 : leaf_->probe.endless;
    status_.live = live_;
}

// What a failure leads to depends on the phase: a live stream that played is reconnected, a failed
// reconnection goes back to the schedule, a first try moves on to the walk's next entry, and the
// rest is final.
void Tuner::failedNow(Problem problem)
{
    if (phase_ == Phase::Playing && live_) return drop();
    // Tested before walk_, which outlives a successful start: a reconnection would otherwise
    // wander off to the list's other entries.
    if (phase_ == Phase::Trying && reconnecting_) return retryFailed(problem);
    if (phase_ == Phase::Trying && walk_) {
        player_.reset();
        walk_->failed(problem);
        return advance();
    }
    fail(problem);
}

void Tuner::ended()
{
    if (live_ && (phase_ == Phase::Playing || phase_ == Phase::Trying)) return drop();
    if (phase_ == Phase::Trying) return failedNow(Problem::NotAudio);
    // leaf_ is kept, so resume() can play the finished programme again from Idle.
    player_.reset();
    phase_ = Phase::Idle;
    status_.state = State::Idle;
    status_.position = status_.length;
}

void Tuner::drop()
{
    player_.reset();
    reconnecting_ = true;
    // The retry schedule counts from here, so time spent in blocking probes uses it up too.
    dropAt_ = Clock::now();
    failedTries_ = 0;
    status_.title.clear();
    scheduleRetry();
}

void Tuner::scheduleRetry()
{
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - dropAt_);
    const auto delay = nextRetry(since, failedTries_);
    // No delay means that the schedule is exhausted; GaveUp then replaces the problem of the last
    // try.
    if (!delay) return fail(Problem::GaveUp);
    retryAt_ = Clock::now() + *delay;
    phase_ = Phase::Waiting;
    status_.state = State::Reconnecting;
}

void Tuner::retryFailed(Problem problem)
{
    player_.reset();
    ++failedTries_;
    // Shown while still reconnecting; sounding() clears it.
    status_.problem = problem;
    scheduleRetry();
}

// The stream that played, looked up again where its list named it; what went
// wrong when it does not start.
std::optional<Problem> Tuner::tryLeafAgain()
{
    publish_(status_);
    Probe found = probe(leaf_->listed);
    // Nothing returned means either that a try has started or that a command interrupted; neither
    // counts as a failed try.
    if (interrupted_()) return std::nullopt;
    if (found.problem != Problem::None) {
        status_.httpStatus = found.httpStatus;
        return found.problem;
    }
    // Lists are not followed here: an address that now holds one has stopped being the stream that
    // played.
    if (found.kind == ContentKind::Text || isPlaylist(found.kind)) return Problem::NotAudio;
    // A copy keeps the listed address and title, and leaf_ is replaced only once a pipeline has
    // started.
    Leaf fresh = *leaf_;
    fresh.probe = std::move(found);
    return startTry(fresh) ? std::nullopt : std::optional<Problem>(Problem::NoEngine);
}

void Tuner::pause()
{
    if (phase_ == Phase::Idle || phase_ == Phase::Failed) return;
    // Only a stream with an end that is already playing keeps its pipeline, and so its place;
    // resume() tells the cases apart by player_.
    if (phase_ == Phase::Playing && !live_ && player_) {
        player_->pause();
    } else {
        // A live stream is let go of: its server would only fill a buffer of old sound.
        player_.reset();
        walk_.reset();
        reconnecting_ = false;
    }
    phase_ = Phase::Paused;
    status_.state = State::Paused;
    status_.problem = Problem::None;
}

void Tuner::resume()
{
    if (phase_ == Phase::Paused && player_) {
        player_->resume();
        // Goes through Trying again with a fresh deadline, so a source that does not come back is
        // noticed.
        phase_ = Phase::Trying;
        tryDeadline_ = Clock::now() + kTryLimit;
        status_.state = State::Connecting;
        return;
    }
    if (phase_ == Phase::Playing || phase_ == Phase::Trying || phase_ == Phase::Waiting) return;
    // After a failure or an unfinished search the typed address is walked afresh instead. That
    // also happens after stop(), which clears leaf_ but keeps typed_.
    if (phase_ != Phase::Failed && phase_ != Phase::Finding && leaf_) {
        status_.state = State::Connecting;
        if (const auto problem = tryLeafAgain()) fail(*problem);
        return;
    }
    if (!typed_.empty()) play(typed_);
}

void Tuner::stop()
{
    player_.reset();
    walk_.reset();
    leaf_.reset();
    reconnecting_ = false;
    live_ = false;
    phase_ = Phase::Idle;
    // The volume belongs to the user and not to the stream, so it survives the reset and is given
    // to the next pipeline.
    const int volume = status_.volume;
    status_ = Status{};
    status_.volume = volume;
}

void Tuner::setVolume(int percent)
{
    status_.volume = std::clamp(percent, 0, 100);
    if (player_) player_->setVolume(status_.volume);
}

void Tuner::fail(Problem problem, int httpStatus)
{
    player_.reset();
    walk_.reset();
    reconnecting_ = false;
    phase_ = Phase::Failed;
    status_.state = State::Failed;
    status_.problem = problem;
    status_.httpStatus = httpStatus;
}

void Tuner::tick()
{
    const auto now = Clock::now();
    if (phase_ == Phase::Trying && now >= tryDeadline_)
        return failedNow(player_ && player_->receivedData() ? Problem::NotAudio : Problem::NoAnswer);
    if (phase_ == Phase::Waiting && now >= retryAt_) {
        if (const auto problem = tryLeafAgain()) retryFailed(*problem);
        return;
    }
    if ((phase_ == Phase::Playing || phase_ == Phase::Paused) && player_) {
        status_.position = player_->position();
        // Some streams learn their length as they play.
        if (!live_) status_.length = player_->length();
    }
    // Only live streams are held to this; drop() takes the player away, so it comes last.
    if (phase_ == Phase::Playing && live_ && now - player_->lastProgress() > kStallLimit) drop();
}

Tuner::Clock::time_point Tuner::wakeAt() const
{
    const auto now = Clock::now();
    switch (phase_) {
    case Phase::Trying: return std::min(tryDeadline_, now + kPositionPeriod);
    case Phase::Playing: return now + kPositionPeriod;
    case Phase::Waiting: return retryAt_;
    // Idle, Finding, Paused and Failed have no deadline; the hour only stands for nothing due.
    default: return now + 1h;
    }
}

}  // namespace platform::radio
