/*
 * Carries out what the page asks and sends back what it should display. Each verb's arguments are
 * turned into strings and numbers, then passed to a single Link shared by all the verb handlers.
 * Link works on the BarState: verbs change the memory or drive the radio, and news() takes in the
 * radio's status whenever its descriptor becomes readable. Results go back as "status", "memory"
 * and "notice" events. The radio is opened at the first play, and unlinkPage() closes it when the
 * bar goes.
 */
#include "netbar/page_link.h"

#include <algorithm>
#include <cmath>

#include "netbar/forms.h"
#include "netbar/now_showing.h"
#include "netbar/picking.h"
#include "platform/text.h"
#include "toolkit/html_view.h"

namespace nimbrel {

namespace {

using platform::radio::State;
using tk::PageValue;

PageValue statusRecord(const platform::radio::Status& s)
{
    return PageValue::Record{
        {"state", stateWord(s.state)}, {"line", titleLine(s)}, {"title", s.title},
        {"station", s.station},        {"address", s.address}, {"position", s.position},
        {"clock", clockText(s)},       {"failed", s.state == State::Failed},
    };
}

PageValue memoryRecord(const BarMemory& m)
{
    PageValue::List favourites, recent;
    for (const Favourite& f : m.favourites)
        favourites.push_back(PageValue::Record{{"address", f.address}, {"title", f.title}});
    for (const std::string& address : m.recent) recent.push_back(address);
    return PageValue::Record{
        {"address", m.lastAddress}, {"volume", m.volume}, {"favourites", favourites}, {"recent", recent}};
}

// The page shows whole seconds: a position that moved within one changes
// nothing there, and a page that is told nothing draws nothing.
bool sameOnScreen(platform::radio::Status a, platform::radio::Status b)
{
    const bool sameSecond = std::floor(a.position) == std::floor(b.position);
    // Both are copies, so their positions can be levelled to let == compare everything else. 12.2
    // and 12.9 count as the same second, 12.9 and 13.0 do not.
    a.position = b.position = 0;
    return sameSecond && a == b;
}

// Must be owned by a shared_ptr: openRadio() gives the radio's callback a share of it through
// shared_from_this().
class Link : public std::enable_shared_from_this<Link> {
public:
    Link(tk::Window& bar, std::shared_ptr<BarState> state) : bar_(bar), state_(std::move(state)) {}

    void ready()
    {
        // Both records are sent whole, whatever was told before, so a page that has just loaded
        // needs no history.
        tell("memory", memoryRecord(state_->memory));
        showStatus();
    }

    // The page's clock box, in the page's pixels: the bar draws the clock
    // there, with room around it for the letters' glow.
    void placeClock(double left, double top, double width, double height)
    {
        // numberOf() gives NaN for a missing argument, and converting that to int is undefined.
        if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) || !std::isfinite(height)) return;
        if (width <= 0 || height <= 0 || width > 10000 || height > 10000) return;
        tk::Control& view = bar_.control(ctl::kPageView);
        tk::Control& clock = bar_.control(ctl::kClock);
        // With the view at 16, a box at 10.7 and 60.2 wide puts the clock at 16 + 10 - 4 = 22,
        // with a width of 61 + 8 = 69.
        clock.setLeft(view.left() + static_cast<int>(std::floor(left)) - kClockGlow);
        clock.setTop(view.top() + static_cast<int>(std::floor(top)) - kClockGlow);
        clock.setWidth(static_cast<int>(std::ceil(width)) + 2 * kClockGlow);
        clock.setHeight(static_cast<int>(std::ceil(height)) + 2 * kClockGlow);
        clock.setVisible(true);
    }

    void play(const std::string& typed)
    {
        const std::string address = platform::trim(typed);
        if (address.empty()) return;
        // Set before the radio starts, since toggle(), star() and news() compare against it. The
        // address is also saved first, so it is remembered even when it cannot be played.
        state_->asked = address;
        notePlayed(state_->memory, address);
        remember();
        if (auto* radio = openRadio()) radio->play(address);
    }

    // The play button: pause what sounds or is on its way, go on with what
    // was paused, else play what the box holds.
    void toggle(const std::string& typed)
    {
        auto* radio = state_->radio.get();
        // The state news() last took in, not one asked of the radio now, so the button acts on
        // what the page was showing.
        const State now = state_->shown.state;
        if (radio && (now == State::Playing || now == State::Connecting || now == State::Reconnecting))
            return radio->pause();
        // Resumes only while the box still holds the paused address; an edited one is played as
        // new.
        if (radio && now == State::Paused && platform::trim(typed) == state_->asked) return radio->resume();
        // An empty box stands for the last address asked for; before there is one, play() gets an
        // empty string and does nothing.
        play(typed.empty() ? state_->asked : typed);
    }

    void stop()
    {
        if (state_->radio) state_->radio->stop();
    }

    void volume(double percent, bool settled)
    {
        if (!std::isfinite(percent)) return;
        state_->memory.volume = std::clamp(static_cast<int>(std::lround(percent)), 0, 100);
        // Without a radio the value waits in memory until openRadio() applies it.
        if (state_->radio) state_->radio->setVolume(state_->memory.volume);
        state_->memoryChanged = true;
        // An unsettled change is only marked, which spares a file write for each step;
        // unlinkPage() writes what is still marked.
        if (settled) save();
    }

    void star(const std::string& typed)
    {
        const std::string address = platform::trim(typed);
        if (address.empty()) return;
        const bool current = address == state_->asked;
        const platform::radio::Status& s = state_->shown;
        // A title is known only for the address last asked for: its own, else the station's name.
        // Another address starts with none.
        toggleFavourite(state_->memory, address, current ? (s.title.empty() ? s.station : s.title) : "");
        remember();
    }

    void pick()
    {
        if (const auto file = pickSoundFile(state_->asked)) play(*file);
    }

    void import()
    {
        const auto file = pickPlaylistFile();
        if (!file) return;
        tell("notice", importFavourites(state_->memory, *file));
        remember();
    }

    void news()
    {
        // The radio is null again after unlinkPage(), so a late call ends here.
        if (!state_->radio) return;
        const platform::radio::Status s = state_->radio->status();
        if (s == state_->shown) return;
        // A favourite takes its new title in memory only: the mark leaves the write to a later
        // save, and the page sees it with the next memory record.
        if (s.title != state_->shown.title && !s.title.empty() && isFavourite(state_->memory, state_->asked)) {
            noteTitle(state_->memory, state_->asked, s.title);
            state_->memoryChanged = true;
        }
        const bool seen = sameOnScreen(s, state_->shown);
        // Stored even when the page is told nothing, so the next news is compared with the latest
        // position.
        state_->shown = s;
        if (!seen) showStatus();
    }

private:
    static constexpr int kClockGlow = 4;

    // What the radio does now, to the page and on the bar's clock.
    void showStatus()
    {
        tell("status", statusRecord(state_->shown));
        tk::Control& clock = bar_.control(ctl::kClock);
        const std::string text = clockText(state_->shown);
        if (clock.caption() != text) clock.setCaption(text);
    }

    platform::radio::Session* openRadio()
    {
        // One attempt per bar: after a failure radioTried stays set, and later plays go straight
        // to the NoEngine status below.
        if (!state_->radioTried) {
            state_->radioTried = true;
            state_->radio = platform::radio::openSession("Nimbrel");
            if (state_->radio) {
                state_->radio->setVolume(state_->memory.volume);
                tk::onReadable(bar_, state_->radio->descriptor(), [link = shared_from_this()] { link->news(); });
            }
        }
        if (!state_->radio) {
            // With no session there is no status to read, so the failure is written into shown
            // directly.
            state_->shown.state = State::Failed;
            state_->shown.problem = platform::radio::Problem::NoEngine;
            showStatus();
        }
        return state_->radio.get();
    }

    void remember()
    {
        state_->memoryChanged = true;
        save();
        tell("memory", memoryRecord(state_->memory));
    }

    void save()
    {
        // A failed write leaves the mark, so the change is tried again at the next save or when
        // the bar goes.
        if (saveMemory(state_->memory)) state_->memoryChanged = false;
    }

    void tell(const std::string& event, const PageValue& data) { tk::tellPage(bar_.control(ctl::kPageView), event, data); }

    tk::Window& bar_;
    std::shared_ptr<BarState> state_;
};

std::string textOf(const std::vector<PageValue>& args, std::size_t i)
{
    return i < args.size() ? args[i].text() : std::string();
}

double numberOf(const std::vector<PageValue>& args, std::size_t i)
{
    // NAN marks a missing argument because 0 is a valid volume and position; volume() and
    // placeClock() drop it.
    return i < args.size() ? args[i].number(NAN) : NAN;
}

}  // namespace

void linkPage(tk::Window& bar, std::shared_ptr<BarState> state)
{
    // Loaded before the move below, which leaves this pointer empty, and before the page can send
    // "ready", which is answered from the memory.
    state->memory = loadMemory();
    auto link = std::make_shared<Link>(bar, std::move(state));
    using Args = const std::vector<PageValue>&;
    tk::offerPageVerbs(bar.control(ctl::kPageView),
                       {
                           {"ready", [link](Args) { link->ready(); }},
                           {"play", [link](Args a) { link->play(textOf(a, 0)); }},
                           {"toggle", [link](Args a) { link->toggle(textOf(a, 0)); }},
                           {"stop", [link](Args) { link->stop(); }},
                           {"volume", [link](Args a) { link->volume(numberOf(a, 0), a.size() > 1 && a[1].flag()); }},
                           {"star", [link](Args a) { link->star(textOf(a, 0)); }},
                           {"pick", [link](Args) { link->pick(); }},
                           {"import", [link](Args) { link->import(); }},
                           {"clock",
                            [link](Args a) {
                                link->placeClock(numberOf(a, 0), numberOf(a, 1), numberOf(a, 2), numberOf(a, 3));
                            }},
                       });
}

void unlinkPage(BarState& state)
{
    // radioTried stays set, so this state opens no second session. Titles and volumes that were
    // only marked are written now.
    state.radio.reset();
    if (state.memoryChanged) saveMemory(state.memory);
    state.memoryChanged = false;
}

}  // namespace nimbrel
