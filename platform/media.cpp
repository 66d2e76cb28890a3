// The media command interpreter: one table of verbs over the open devices.
#include "platform/media.h"

#include "platform/cd_door.h"
#include "platform/display.h"
#include "platform/media_stream.h"
#include "platform/media_words.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace platform {

// Returned when one open command gives the same option twice, as in two aliases.
constexpr int MCIERR_DUPLICATE_FLAGS = 295;

namespace {

using media::Cursor;
using media::Halt;
using media::Stream;
using media::Word;
using Devices = std::map<std::string, std::unique_ptr<Stream>>;

// A local static is built on first use, so the name can be set before any engine exists. Empty
// means no name was set, and openVerb then passes null.
std::string& soundClient()
{
    static std::string name;
    return name;
}

// One command as a verb's handler sees it: the word after the verb, the rest
// of the words, and the device that word names when the verb needs one.
struct Call {
    // The references point into the running send call, so a Call must not be kept after its
    // handler returns.
    const Word& name;
    Cursor& args;
    Devices& devices;
    // Null until findDevice fills it in; handlers of verbs marked needsDevice can rely on it being
    // set.
    Stream* device;
    std::string& reply;
};

// Quoting makes the word an ordinary name, so only a bare "all" addresses every device.
bool isAll(const Word& w) { return !w.quoted && lowerAscii(w.text) == "all"; }

// 0 with the device the command names, or why there is none.
int findDevice(Call& call)
{
    if (isAll(call.name)) return MCIERR_CANNOT_USE_ALL;
    // openVerb stores its keys lowered, so lowering here makes "Tune" and "tune" the same device.
    const auto found = call.devices.find(lowerAscii(call.name.text));
    if (found == call.devices.end()) return MCIERR_INVALID_DEVICE_NAME;
    call.device = found->second.get();
    return 0;
}

// Unlike readNumber this sets no lower bound; a negative value that parses is passed on to the
// device.
int readUnits(Cursor& args, long long& units)
{
    const Word* value = args.next();
    if (!value) return MCIERR_MISSING_PARAMETER;
    return media::parseInteger(value, units) ? 0 : MCIERR_BAD_INTEGER;
}

// ---------------------------------------------------------------------------
// open

struct OpenOptions {
    // An empty optional means the option was not given, which is how a repeated one is noticed.
    std::optional<std::string> type, alias;
    std::optional<long long> parent, style;
};

int readText(const Word* value, std::optional<std::string>& into)
{
    // Tested before the value is looked at, so a repeated option is reported as such even when its
    // second value is unusable.
    if (into) return MCIERR_DUPLICATE_FLAGS;
    if (value->quoted || value->text.empty()) return MCIERR_MISSING_PARAMETER;
    into = value->text;
    return 0;
}

int readNumber(const Word* value, std::optional<long long>& into)
{
    if (into) return MCIERR_DUPLICATE_FLAGS;
    long long v = 0;
    if (!media::parseInteger(value, v) || v < 0) return MCIERR_BAD_INTEGER;
    into = v;
    return 0;
}

int readOpenOption(Cursor& args, OpenOptions& o)
{
    // Exactly one of the two pointers is set below, and it selects both the reader and the field
    // to fill.
    std::optional<std::string>* text = nullptr;
    std::optional<long long>* number = nullptr;
    if (args.accept({"type"}))
        text = &o.type;
    else if (args.accept({"alias"}))
        text = &o.alias;
    else if (args.accept({"parent"}))
        number = &o.parent;
    else if (args.accept({"style"}))
        number = &o.style;
    else
        return MCIERR_UNRECOGNIZED_KEYWORD;
    const Word* value = args.next();
    if (!value) return MCIERR_MISSING_PARAMETER;
    return text ? readText(value, *text) : readNumber(value, *number);
}

// The type is only checked against this list, ignoring case; openStream is not told which one was
// asked for.
bool servedType(const std::string& type)
{
    static const char* served[] = {"mpegvideo", "waveaudio", "sequencer", "avivideo"};
    const std::string t = lowerAscii(type);
    return std::any_of(std::begin(served), std::end(served), [&](const char* s) { return t == s; });
}

int openVerb(Call& call)
{
    OpenOptions o;
    // Options may come in any order. All are read and checked before anything is opened, so a
    // faulty command has no effect.
    while (!call.args.done())
        if (const int code = readOpenOption(call.args, o)) return code;
    if (o.type && !servedType(*o.type)) return MCIERR_INVALID_DEVICE_NAME;
    // The alias is the device's key, else the file word itself: "open Song.mid alias Tune" is
    // stored as "tune", without the alias as "song.mid". The file is still opened with its case as
    // written.
    const std::string name = lowerAscii(o.alias ? *o.alias : call.name.text);
    if (name.empty() && !call.name.quoted) return MCIERR_MISSING_PARAMETER;
    // "all" is reserved even when quoted, since a bare "close all" must keep its meaning.
    if (name == "all" || call.devices.count(name)) return MCIERR_DUPLICATE_ALIAS;
    std::unique_ptr<Stream> device;
    const media::Output output{static_cast<std::uintptr_t>(o.parent.value_or(0)), toolkitDisplay(), pictureHost(),
                               soundClient().empty() ? nullptr : soundClient().c_str()};
    const int code = media::openStream(call.name.text, output, device);
    if (code) return code;
    // Stored only once opening has succeeded, so a failed open leaves the name free for another
    // try.
    call.devices[name] = std::move(device);
    return 0;
}

// ---------------------------------------------------------------------------
// The verbs that act on one open device

int closeVerb(Call& call)
{
    // Handled before findDevice, which refuses "all". Closing everything succeeds even when
    // nothing is open.
    if (isAll(call.name)) {
        if (!call.args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
        call.devices.clear();
        return 0;
    }
    if (const int code = findDevice(call)) return code;
    // Checked before erasing, so a command with surplus words leaves the device open.
    if (!call.args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    // The map owns the stream, so this destroys it and call.device must not be used afterwards.
    call.devices.erase(lowerAscii(call.name.text));
    return 0;
}

int playVerb(Call& call)
{
    std::optional<long long> from;
    while (!call.args.done()) {
        // A second "from" is refused as an unknown keyword, not as a duplicate flag.
        if (!call.args.accept({"from"}) || from) return MCIERR_UNRECOGNIZED_KEYWORD;
        long long units = 0;
        if (const int code = readUnits(call.args, units)) return code;
        from = units;
    }
    // The seek waits until every word has been accepted, and when it fails playing is not started.
    if (from)
        if (const int code = call.device->seek(*from)) return code;
    return call.device->play();
}

int halt(Call& call, Halt how)
{
    if (!call.args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    return call.device->halt(how);
}

int pauseVerb(Call& call) { return halt(call, Halt::Paused); }
int stopVerb(Call& call) { return halt(call, Halt::Stopped); }

int seekVerb(Call& call)
{
    Cursor& args = call.args;
    if (!args.accept({"to"})) return args.missingOrUnknown();
    // The end of the command is tested before seeking, here and below, so surplus words leave the
    // position alone.
    if (args.accept({"start"})) return args.done() ? call.device->seek(0) : MCIERR_UNRECOGNIZED_KEYWORD;
    if (args.accept({"end"})) return args.done() ? call.device->seekToEnd() : MCIERR_UNRECOGNIZED_KEYWORD;
    long long units = 0;
    if (const int code = readUnits(args, units)) return code;
    return args.done() ? call.device->seek(units) : MCIERR_UNRECOGNIZED_KEYWORD;
}

// The answer to a status item, or nothing when the words name none.
std::optional<std::string> statusItem(Stream& device, Cursor& args)
{
    if (args.accept({"length"})) return std::to_string(device.lengthUnits());
    if (args.accept({"position"})) return std::to_string(device.positionUnits());
    if (args.accept({"mode"})) return device.mode();
    if (args.accept({"time", "format"})) return device.frames() ? "frames" : "milliseconds";
    // Constant answers: findDevice has already shown that the device is open.
    if (args.accept({"ready"}) || args.accept({"media", "present"})) return "true";
    return std::nullopt;
}

int statusVerb(Call& call)
{
    // The reply is set only after the whole command proves valid, so an error never comes with an
    // answer.
    const std::optional<std::string> answer = statusItem(*call.device, call.args);
    if (!answer) return call.args.missingOrUnknown();
    if (!call.args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    call.reply = *answer;
    return 0;
}

int cdAudio(Cursor& args)
{
    bool open;
    if (args.accept({"door", "open"}))
        open = true;
    else if (args.accept({"door", "closed"}))
        open = false;
    else
        return args.missingOrUnknown();
    if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    return media::cdDoor(open);
}

int timeFormat(Call& call)
{
    Cursor& args = call.args;
    if (!args.accept({"time", "format"})) return args.missingOrUnknown();
    bool frames;
    if (args.accept({"frames"}))
        frames = true;
    else if (args.accept({"milliseconds"}) || args.accept({"ms"}))
        frames = false;
    else
        return args.missingOrUnknown();
    if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    call.device->setFrames(frames);
    return 0;
}

// "set" names a device, or the CD drive when no device took that name.
int setVerb(Call& call)
{
    const std::string name = lowerAscii(call.name.text);
    // An open device named "cdaudio" takes precedence over the drive, and a quoted name always
    // means a device. This choice is why "set" does its own lookup.
    if (!call.name.quoted && name == "cdaudio" && !call.devices.count(name)) return cdAudio(call.args);
    if (const int code = findDevice(call)) return code;
    return timeFormat(call);
}

int whereVerb(Call& call)
{
    Cursor& args = call.args;
    if (!args.accept({"destination"}) && !args.accept({"source"})) return args.missingOrUnknown();
    if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    const Stream& device = *call.device;
    // Both rectangles are the whole picture: 320 by 240 gives "0 0 320 240". Without video the
    // command succeeds with an empty reply.
    if (device.hasVideo()) call.reply = "0 0 " + std::to_string(device.width()) + " " + std::to_string(device.height());
    return 0;
}

int putVerb(Call& call)
{
    Cursor& args = call.args;
    if (!args.accept({"window", "at"}) && !args.accept({"destination", "at"})) return args.missingOrUnknown();
    // All four numbers and the end of the command are checked before the device sees any of them.
    long long r[4];
    for (auto& v : r)
        if (const int code = readUnits(args, v)) return code;
    if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    return call.device->putRectangle(r[0], r[1], r[2], r[3]);
}

// ---------------------------------------------------------------------------
// The vocabulary

struct Verb {
    std::string_view name;
    bool needsDevice;  // the word after the verb must name an open device
    int (*handler)(Call&);
};

// Names must be lower case here, because findVerb lowers only the word it was given.
constexpr Verb kVerbs[] = {
    {"open", false, openVerb},    // the word is the file
    {"close", false, closeVerb},  // a device or all
    {"play", true, playVerb},
    {"pause", true, pauseVerb},
    {"stop", true, stopVerb},
    {"seek", true, seekVerb},
    {"status", true, statusVerb},
    {"set", false, setVerb},  // a device or the CD drive
    {"where", true, whereVerb},
    {"put", true, putVerb},
};

const Verb* findVerb(const Word& word)
{
    if (word.quoted) return nullptr;
    const std::string name = lowerAscii(word.text);
    for (const Verb& verb : kVerbs)
        if (verb.name == name) return &verb;
    return nullptr;
}

class SystemEngine : public MediaEngine {
public:
    int send(std::string_view command, std::string& reply) override
    {
        // Cleared first, so failures and verbs without an answer leave no earlier text behind.
        reply.clear();
        std::vector<Word> words;
        if (const int code = media::tokenize(command, words)) return code;
        // The verb is judged before the word count, so a lone unknown word is an unrecognized
        // command, while a lone "play" lacks a parameter.
        const Verb* verb = words.empty() ? nullptr : findVerb(words[0]);
        if (!verb) return MCIERR_UNRECOGNIZED_COMMAND;
        if (words.size() < 2) return MCIERR_MISSING_PARAMETER;
        // Skips the verb and the name: in "play tune from 500" the handler's first word is "from".
        Cursor args(words, 2);
        Call call{words[1], args, devices_, nullptr, reply};
        if (verb->needsDevice)
            if (const int code = findDevice(call)) return code;
        return verb->handler(call);
    }

private:
    // Devices last as long as the engine, so replacing it closes them.
    Devices devices_;
};

std::unique_ptr<MediaEngine>& engineSlot()
{
    static std::unique_ptr<MediaEngine> engine;
    return engine;
}

// Appends one tab-separated line per command when the environment variable names a file; failure
// to open that file is ignored. The command is printed by length because a string_view need not
// end in a null.
void logCommand(std::string_view command, int code, const std::string& reply)
{
    const char* path = std::getenv("ZELKO_MCI_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%.*s\t%d\t%s\n", static_cast<int>(command.size()), command.data(), code, reply.c_str());
        std::fclose(f);
    }
}

}  // namespace

void setMediaEngine(std::unique_ptr<MediaEngine> engine)
{
    // Destroys the previous engine. After null, the next command creates a fresh SystemEngine with
    // no open devices.
    engineSlot() = std::move(engine);
}

void setSoundClientName(const std::string& name)
{
    soundClient() = name;
}

int mciSendString(std::string_view command, char* reply, int replyLength, std::uintptr_t /*callback*/)
{
    auto& engine = engineSlot();
    if (!engine) engine = std::make_unique<SystemEngine>();
    std::string text;
    const int code = engine->send(command, text);
    // The command has run by now, whether or not the caller wants its reply. One byte is kept for
    // the terminator: with a length of 5, "milliseconds" arrives as "mill".
    if (reply && replyLength > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(replyLength - 1));
        std::memcpy(reply, text.data(), n);
        reply[n] = '\0';
    }
    // The log gets the full reply, even where the caller's copy was cut short.
    logCommand(command, code, text);
    return code;
}

}  // namespace platform
