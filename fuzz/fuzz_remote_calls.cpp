// The player's media remote as any bus client could call it: interface,
// method and property names, known and arbitrary, with arguments of every
// bus type (each integer's edges, doubles without NaN, huge texts, odd
// URIs), answered by the player's own handlers on its real window, offscreen
// and without a bus. Behind the player, a media device double whose replies
// (codes, lengths, positions, sizes) come from the input too.
//
// Every call to the remote's interfaces is answered, with a reply or a named
// error; a seek reaches the player only within the open track; what the
// player is asked to open is a file.
#include <QApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/mixer.h"
#include "player/forms.h"
#include "player/remote.h"
#include "player/shell.h"
#include "player/state.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_mixer.h"
#include "toolkit/media_remote_calls.h"

namespace {

// Aborting is what makes the fuzzer count the input as a failure and keep it.
[[noreturn]] void fail(const char* what, const QDBusMessage& call)
{
    std::fprintf(stderr, "fuzz_remote_calls: %s (%s.%s)\n", what, qPrintable(call.interface()),
                 qPrintable(call.member()));
    std::abort();
}

using Input = zelko::fuzz::Input;

const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Player and Properties stand twice, so a pick lands on each of them two times in seven, where the
// other entries get one.
const std::array<const char*, 7> kInterfaces = {
    "org.mpris.MediaPlayer2",
    "org.mpris.MediaPlayer2.Player",
    "org.freedesktop.DBus.Properties",
    "org.freedesktop.DBus.Properties",
    "org.mpris.MediaPlayer2.Player",
    "org.freedesktop.DBus.Introspectable",
    nullptr,  // from the input
};
const std::array<const char*, 15> kMembers = {
    "Raise", "Quit",        "Play",    "Pause", "PlayPause", "Stop", "Next",  "Previous",
    "Seek",  "SetPosition", "OpenUri", "Get",   "GetAll",    "Set",  nullptr,
};
const std::array<const char*, 20> kProperty = {
    "PlaybackStatus",
    "Rate",
    "Metadata",
    "Position",
    "MinimumRate",
    "MaximumRate",
    "CanGoNext",
    "CanGoPrevious",
    "CanPlay",
    "CanPause",
    "CanSeek",
    "CanControl",
    "CanQuit",
    "CanRaise",
    "HasTrackList",
    "Identity",
    "DesktopEntry",
    "SupportedUriSchemes",
    "SupportedMimeTypes",
    nullptr,
};
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// The last slot's 0 is only a marker that integer() replaces, so new edges go before it.
const std::array<std::int64_t, 16> kEdges = {
    0,
    1,
    -1,
    kMax,
    kMin,
    kMax - 1,
    kMin + 1,
    2'000'000,
    -2'000'000,
    4'000'000'000LL,
    std::numeric_limits<std::int32_t>::max(),
    std::numeric_limits<std::int32_t>::min(),
    std::numeric_limits<std::uint32_t>::max(),
    kMax / 2,
    kMin / 2,
    0,  // the last: raw bits
};

// Files the URIs can name, made in the scratch folder.
const std::array<const char*, 6> kFiles = {"a.mp3", "带 空格.mp4", "x%20y.wav", "dir.avi", "link.mp3", "pipe.mid"};

// Filled by makeScratch before the player starts; the URIs and the clean-up at exit are built from
// it.
std::string scratch;

std::int64_t integer(Input& in)
{
    // A byte of 18 gives index 2 and so -1; a byte of 15 gives the last index, which reads eight
    // more bytes as the value.
    const size_t i = in.byte() % kEdges.size();
    return i + 1 == kEdges.size() ? static_cast<std::int64_t>(in.bits64()) : kEdges[i];
}

QString text(Input& in)
{
    // Multiples of four build a long text from a few bytes of input: two length bytes of 0xFF give
    // 65535 * 16 = 1,048,560 characters. Other values take the input up to its next NUL.
    const std::uint8_t how = in.byte();
    if (how % 4 != 0) return QString::fromUtf8(in.part());
    // Up to a mebibyte of one character.
    const size_t n = (static_cast<size_t>(in.byte()) << 8 | in.byte()) * 16;
    // The character lies between U+0020 and U+011F, so the long text never holds a NUL.
    return QString(static_cast<qsizetype>(n), QChar(static_cast<char16_t>(0x20 + in.byte())));
}

QString uri(Input& in)
{
    // The file and the tail are read before the case is chosen, so the cases that ignore the tail
    // still use up its bytes.
    const QString file = QString::fromStdString(scratch + "/" + kFiles[in.byte() % kFiles.size()]);
    const QString tail = QString::fromUtf8(in.part());
    switch (in.byte() % 8) {
    // Encoding makes x%20y.wav into x%2520y.wav, which decodes to the file's real name. The raw
    // form in the next case decodes to "x y.wav", which is not among the files made.
    case 0: return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    case 1: return QStringLiteral("file://") + file;  // spaces and all, as typed
    case 2: return QStringLiteral("file://localhost") + file;
    case 3: return QStringLiteral("file:") + file;
    // The tail can turn a good URI into one with a query, a fragment or a longer file name.
    case 4: return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + tail;
    case 5: return QStringLiteral("file://") + tail;
    case 6: return QStringLiteral("http://example.com/") + tail;
    default: return tail;
    }
}

QDBusObjectPath trackPath(Input& in)
{
    switch (in.byte() % 4) {
    case 0: return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    case 1: return QDBusObjectPath(QStringLiteral("/org/zelko/zelvora/track/%1").arg(in.byte()));
    case 2: return QDBusObjectPath(QStringLiteral("/"));
    default: {
        // Only what the bus allows in a path: letters, digits, '_' between slashes.
        QString path;
        // Each byte becomes an element of its own, so "ab!" gives "/a/b/_". No bytes at all would
        // give an empty path, which the bus does not allow, hence the "/" below.
        for (const char c : in.part())
            path += QStringLiteral("/") + QChar(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
        return QDBusObjectPath(path.isEmpty() ? QStringLiteral("/") : path);
    }
    }
}

double finite(Input& in)
{
    const std::array<double, 6> values = {1.0, 0.0, -1.0, 1e308, -1e-308, 2.5};
    // One index more than the table holds: 0 to 5 pick a value, 6 reads raw bits.
    const std::uint8_t i = in.byte() % (values.size() + 1);
    if (i < values.size()) return values[i];
    double d = 0;
    const std::uint64_t bits = in.bits64();
    std::memcpy(&d, &bits, sizeof d);
    // Raw bits can also give an infinity, which is passed on; only NaN is replaced.
    return std::isnan(d) ? 0.0 : d;
}

// A null entry in a name table means that the name itself comes from the input.
QString name(Input& in, const char* known) { return known ? QString::fromLatin1(known) : QString::fromUtf8(in.part()); }

// Declared ahead because argumentOf falls back on it for the contents of a variant.
QVariant argument(Input& in, int depth = 0);

// Makes one argument for a letter of kShapes. 'x', 's', 'o' and 'v' are the bus's own type
// letters; 'p' and 'i' exist only here and give strings that are likely to be real names.
QVariant argumentOf(char type, Input& in, int depth)
{
    switch (type) {
    case 'x': return QVariant::fromValue<qlonglong>(integer(in));
    case 's': return in.byte() % 2 ? uri(in) : text(in);
    case 'o': return QVariant::fromValue(trackPath(in));
    case 'v': return QVariant::fromValue(QDBusVariant(depth < 2 ? argument(in, depth + 1) : QVariant(1.0)));
    case 'p': return name(in, in.pick(kProperty));  // a property's name
    case 'i': return name(in, in.pick(kInterfaces));
    default: return argument(in, depth);
    }
}

QVariant argument(Input& in, int depth)
{
    switch (in.byte() % 11) {
    case 0: return QVariant::fromValue<qlonglong>(integer(in));
    // Narrowing keeps the low 32 bits, so the edges give new values: 4,000,000,000 becomes
    // -294,967,296 and kMax becomes -1.
    case 1: return QVariant::fromValue<int>(static_cast<int>(integer(in)));
    case 2: return QVariant::fromValue<uint>(static_cast<uint>(integer(in)));
    case 3: return QVariant::fromValue<qulonglong>(static_cast<qulonglong>(integer(in)));
    case 4: return QVariant::fromValue(finite(in));
    case 5: return QVariant::fromValue(in.byte() % 2 == 1);
    case 6: return text(in);
    case 7: return uri(in);
    case 8: return QVariant::fromValue(trackPath(in));
    // The depth bounds the recursion: variants at depths 0 and 1 hold another argument, one at
    // depth 2 holds a plain 0, so at most three are nested.
    case 9: return QVariant::fromValue(QDBusVariant(depth < 2 ? argument(in, depth + 1) : QVariant(0)));
    // A braced list is evaluated left to right, so the text takes its bytes before the URI does.
    default: return QStringList{text(in), uri(in)};
    }
}

// Arguments either of the shape the method takes, or anything.
const std::array<const char*, 8> kShapes = {"", "x", "ox", "s", "ip", "i", "ipv", nullptr};

// Reads the interface, member, shape and arguments in that order, each picked without regard to
// the others, so a real method also meets arguments meant for another.
QDBusMessage makeCall(Input& in)
{
    const QString interface = name(in, in.pick(kInterfaces));
    const QString member = name(in, in.pick(kMembers));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.zelvora"),
                                                       QStringLiteral("/org/mpris/MediaPlayer2"), interface, member);
    QList<QVariant> arguments;
    // The empty shape is not null and gives a call without arguments. The null one gives zero to
    // three arguments of any type.
    if (const char* shape = in.pick(kShapes))
        for (const char* t = shape; *t; ++t) arguments << argumentOf(*t, in, 0);
    else
        for (int n = in.byte() % 4; n > 0; --n) arguments << argument(in);
    call.setArguments(arguments);
    return call;
}

// A media device that answers the player's commands from a script at the
// head of the input, in turn and round again (none: every command works and
// every number reads 4000), so that a call's bytes stay a call's.
class ScriptedDevice : public platform::MediaEngine {
public:
    std::string script;
    size_t next = 0;
    int send(std::string_view command, std::string& reply) override
    {
        static const std::array<const char*, 10> kNumbers = {"4000",  "0",   "1", "-1",         "9223372036854775807",
                                                             "1e308", "abc", "",  "2000 extra", "0 0 640 360"};
        static const std::array<int, 4> kCodes = {0, 0, 0, 263};
        // One byte decides both answers: its remainder by ten picks the number, its bits 4 and 5
        // the code. Thus 0x34, which is 52, replies "1" with code 263. The cast keeps bytes above
        // 127 from becoming negative indexes.
        const auto b = static_cast<std::uint8_t>(script.empty() ? 0 : script[next++ % script.size()]);
        reply = kNumbers[b % kNumbers.size()];
        // Questions about the mode get a word instead of a number: "playing" for an odd byte,
        // "stopped" for an even one and for an empty script.
        if (command.rfind("status", 0) == 0 && command.find("mode") != std::string_view::npos)
            reply = b % 2 ? "playing" : "stopped";
        return kCodes[(b >> 4) % kCodes.size()];
    }
};

// The platform owns the device once setMediaEngine has taken it; this pointer is kept so that each
// input can load its own script.
ScriptedDevice* device = nullptr;
std::unique_ptr<tk::MediaRemote> remote;
// The state the remote was last told, which its seeks are checked against.
tk::RemoteState lastState;

// The player's handlers, with the remote's promises to them checked.
tk::RemoteHandlers checkedHandlers()
{
    tk::RemoteHandlers on = zelvora::remoteHandlers();
    // Each wrapper captures a copy of the handler it replaces. Calling through `on` instead would
    // make it call itself.
    on.state = [state = on.state] { return lastState = state(); };
    on.seekTo = [seek = on.seekTo](std::int64_t us) {
        // Both ends are allowed: with a length of 4,000,000, a seek to 4,000,000 passes and one to
        // 4,000,001 aborts. The length is the one last reported, because asking again could move
        // the device's script on and bring a different answer.
        if (us < 0 || us > lastState.lengthUs) {
            std::fprintf(stderr, "fuzz_remote_calls: a seek to %lld outside a track of %lld\n",
                         static_cast<long long>(us), static_cast<long long>(lastState.lengthUs));
            std::abort();
        }
        seek(us);
    };
    on.open = [open = on.open](const std::string& path) {
        struct stat st {};
        // stat follows links, so link.mp3 counts as the file it names, while dir.avi and pipe.mid
        // fail despite their media names. It also looks at the pipe without opening it, which
        // could block.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "fuzz_remote_calls: asked to open %s, not a file\n", path.c_str());
            std::abort();
        }
        return open(path);
    };
    return on;
}

tk::Application* app = nullptr;
tk::Window* mainWindow = nullptr;

void startPlayerAndRemote()
{
    // The old remote goes first, so that no handlers of the previous player are left while its
    // state is replaced and a new window loaded.
    remote.reset();
    zelvora::state() = zelvora::PlayerState{};
    mainWindow = zelvora::startPlayer(*app);
    if (!mainWindow) {
        std::fprintf(stderr, "fuzz_remote_calls: the player did not start\n");
        std::abort();
    }
    remote = std::make_unique<tk::MediaRemote>(tk::RemoteIdentity{.name = "zelvora", .identity = "Zelvora"},
                                               checkedHandlers());
    // A name would mean that the remote had reached a real bus, where other programs could call it
    // and make the run depend on more than the input.
    if (!remote->busName().empty()) {
        std::fprintf(stderr, "fuzz_remote_calls: found a bus; it must run without one\n");
        std::abort();
    }
}

void makeScratch()
{
    // An array rather than a literal, since mkdtemp writes the chosen name over the X's.
    static char folder[] = "/tmp/fuzz-remote.XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    scratch = folder;
    for (const char* f : {"a.mp3", "带 空格.mp4", "x%20y.wav"})
        std::fclose(std::fopen((scratch + "/" + f).c_str(), "w"));
    mkdir((scratch + "/dir.avi").c_str(), 0755);
    symlink((scratch + "/a.mp3").c_str(), (scratch + "/link.mp3").c_str());
    mkfifo((scratch + "/pipe.mid").c_str(), 0644);
    // Registered after `scratch` was constructed, so it runs before that string is destroyed.
    std::atexit([] { std::system(("rm -rf '" + scratch + "'").c_str()); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    makeScratch();
    // No bus, no display, no sound; what the player remembers goes to the scratch folder.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Clearing the address is not enough, since a bus client may then try the socket named "bus"
    // in the runtime directory; the scratch folder has none.
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
    setenv("XDG_STATE_HOME", scratch.c_str(), 1);
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    // Qt reads this when the application object is built, so it has to be set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ZELKO_NO_SOUND", "1", 1);
    unsetenv("ZELKO_MCI_LOG");
    // Qt's warnings about odd input are dropped to keep the output readable; a fatal message still
    // ends the run as a failure.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            std::abort();
        }
    });
    // Qt keeps referring to argc and argv for as long as the application lives, so both are
    // static.
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    app = new tk::Application(qtArgc, qtArgv);
    zelko::testing::installScriptedDialogs();
    zelko::testing::installRecordingLauncher();
    auto mixer = std::make_shared<platform::MemoryMixer::State>();
    // Every opening gets a new mixer over the same state, which the captured pointer keeps alive,
    // so levels set through one are there for the next.
    platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
    auto owned = std::make_unique<ScriptedDevice>();
    device = owned.get();
    // The doubles are in place before the player starts, so its first commands already go to them.
    platform::setMediaEngine(std::move(owned));
    startPlayerAndRemote();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    Input in{data, size};
    // Starting again from an empty script keeps one input's answers from depending on how far the
    // last one had read.
    device->script.clear();
    device->next = 0;
    // Up to 31 bytes go to the device before any call is read. If the input ends early, the rest
    // of the script is zeros, which answer "4000" with code 0.
    for (int n = in.byte() % 32; n > 0; --n) device->script += static_cast<char>(in.byte());
    // Sixteen calls at most, so that a long input cannot make a single run slow.
    for (int calls = 0; in.size > 0 && calls < 16; ++calls) {
        const QDBusMessage call = makeCall(in);
        const QDBusMessage reply = tk::answerCall(*remote, call);
        const QString interface = call.interface();
        const bool ours = interface == kRoot || interface == kPlayer || interface == kProperties;
        // An invalid message is how answerCall says that a call is not the remote's to answer;
        // Introspectable and made-up interfaces must end there.
        if (!ours && reply.type() != QDBusMessage::InvalidMessage) fail("answered for another interface", call);
        if (ours && reply.type() != QDBusMessage::ReplyMessage && reply.type() != QDBusMessage::ErrorMessage)
            fail("no answer", call);
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName().isEmpty()) fail("an unnamed error", call);
    }
    // What the calls left for the loop (a quit among them) runs before the next input.
    QCoreApplication::processEvents();
    // Only a destroyed window brings a fresh player. Otherwise the player carries over to the next
    // input with whatever it has open, so a failure can depend on inputs run before it.
    if (mainWindow->destroyed()) startPlayerAndRemote();
    return 0;
}
