/*
 * Offers a player to the desktop over the session bus through the MPRIS interfaces, and turns
 * incoming calls into the program's handlers. A bus message enters at handleMessage(), an
 * in-process one at answerCall(); both go through answer(), which picks a method by interface,
 * name and signature, and then through announce(). The program's state is not stored as the truth
 * but asked for on each call. A copy of the last announced state lets announce() send just the
 * properties that differ.
 */
#include "toolkit/media_remote.h"
#include "toolkit/media_remote_calls.h"

#include <algorithm>
#include <limits>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "toolkit/session_bus.h"

namespace tk {

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

QString qs(const std::string& s) { return QString::fromStdString(s); }

// These words are the values MPRIS defines for PlaybackStatus, so they must not be translated.
QString statusName(RemoteStatus s)
{
    switch (s) {
    case RemoteStatus::Playing: return QStringLiteral("Playing");
    case RemoteStatus::Paused: return QStringLiteral("Paused");
    case RemoteStatus::Stopped: break;
    }
    return QStringLiteral("Stopped");
}

QStringList stringList(const std::vector<std::string>& v)
{
    QStringList out;
    for (const auto& s : v) out << qs(s);
    return out;
}

// A bus name may hold letters, digits and underscores in each part.
QString busPart(const std::string& name)
{
    QString out;
    // Dots, spaces and non-ASCII letters become underscores too: "My Player.2" gives
    // "My_Player_2", still a single part. The result also fits an object path, where trackId()
    // uses it.
    for (QChar c : qs(name)) out += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar('_');
    return out;
}

// The local file a URI names, or an empty text with the reason in `why`.
QString localFile(const QString& uri, QString& why)
{
    // Tolerant, as a name typed with its spaces is still meant as a file.
    const QUrl url(uri, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        why = QStringLiteral("not a URI: ") + uri;
    else if (!url.isLocalFile() || !url.host().isEmpty())
        why = QStringLiteral("only local file: URIs open: ") + uri;
    else if (!QFileInfo(url.toLocalFile()).isFile())
        why = QStringLiteral("no such file: ") + url.toLocalFile();
    else
        return url.toLocalFile();
    return {};
}

// a + b, held at the ends of the range: any client may send an offset near
// either end, and the plain sum would overflow.
std::int64_t heldSum(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Only two numbers of the same sign can overflow, so the sign of `b` tells which end was
    // passed: 10 plus the largest value is held at the largest.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

// Does the work behind MediaRemote: owns the connection, answers calls and signals changes. Qt
// holds a pointer to it while the object is registered, so it must stay at one address and
// unregister before it goes.
struct MediaRemote::Impl final : QDBusVirtualObject {
    RemoteIdentity id;
    RemoteHandlers on;
    // Declared before `bus`, because members are initialised in this order and the connection is
    // opened under this name.
    QString connectionName;
    QDBusConnection bus;
    // Empty until a name has been registered; announce() and seeked() send nothing while it is.
    QString busName;
    // The state last passed on and the properties made from it. The two are updated together, and
    // the next announcement is the difference from them.
    RemoteState last;
    QVariantMap lastPlayer;

    Impl(RemoteIdentity i, RemoteHandlers h);
    ~Impl() override;

    void run(const std::function<void()>& f) const
    {
        // A handler the program left unset is skipped, so the call it serves has no effect.
        if (f) f();
    }
    // Asked anew each time; without a state handler it is a default RemoteState.
    RemoteState current() const { return on.state ? on.state() : RemoteState{}; }
    std::int64_t position() const { return on.positionUs ? on.positionUs() : 0; }
    QString trackId(const RemoteState& s) const
    {
        if (s.file.empty()) return kNoTrack;
        // For a name "My Player" and track 7 the path ends in "/My_Player/track/7". busPart() has
        // turned any '%' in the name into '_', so the second arg() finds only its own marker.
        return QStringLiteral("/org/zelko/%1/track/%2").arg(busPart(id.name)).arg(s.track);
    }

    QVariantMap metadata(const RemoteState& s) const;
    QVariantMap rootProperties() const;
    // Everything of the player interface but the position, which is read when asked.
    QVariantMap playerProperties(const RemoteState& s) const;
    QVariantMap properties(const QString& interface) const;

    void announce(const RemoteState& now);
    void seeked();

    // What goes back for `m`; invalid for an interface that is not ours, which
    // the bus library answers itself. The signature comes apart: a message
    // made in the process carries none until the bus writes it.
    QDBusMessage answer(const QDBusMessage& m, const QString& signature);
    QDBusMessage call(const QDBusMessage& m, const QString& signature);
    QDBusMessage seek(const QDBusMessage& m);
    QDBusMessage setPosition(const QDBusMessage& m);
    QDBusMessage openUri(const QDBusMessage& m);
    QDBusMessage get(const QDBusMessage& m) const;
    QDBusMessage set(const QDBusMessage& m) const;

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;
};

namespace {

using Action = std::function<void()> RemoteHandlers::*;

bool always(const RemoteState&) { return true; }
bool somethingOpen(const RemoteState& s) { return s.status != RemoteStatus::Stopped; }
// The same condition as the CanPlay property, and somethingOpen() the same as CanPause. They have
// to change together, or clients would be offered commands that do nothing.
bool playable(const RemoteState& s) { return s.canPlay || somethingOpen(s); }
bool hasNext(const RemoteState& s) { return s.canGoNext; }
bool hasPrevious(const RemoteState& s) { return s.canGoPrevious; }

// Methods without arguments, the handler each one runs, and when: a command
// the player cannot follow now has no effect, as its Can... property says.
struct PlainMethod {
    const char* interface;
    const char* name;
    // A pointer to a member rather than a function, so one constant table serves every instance;
    // call() applies it to that instance's handlers.
    Action action;
    bool (*allowed)(const RemoteState&);
};

// A command listed here also needs its entry in the introspection text. Quit is absent because
// answer() deals with it before this table is searched.
const PlainMethod kPlainMethods[] = {
    {"org.mpris.MediaPlayer2", "Raise", &RemoteHandlers::raise, always},
    {"org.mpris.MediaPlayer2.Player", "Play", &RemoteHandlers::play, playable},
    {"org.mpris.MediaPlayer2.Player", "Pause", &RemoteHandlers::pause, somethingOpen},
    {"org.mpris.MediaPlayer2.Player", "PlayPause", &RemoteHandlers::playPause, playable},
    {"org.mpris.MediaPlayer2.Player", "Stop", &RemoteHandlers::stop, always},
    {"org.mpris.MediaPlayer2.Player", "Next", &RemoteHandlers::next, hasNext},
    {"org.mpris.MediaPlayer2.Player", "Previous", &RemoteHandlers::previous, hasPrevious},
};

// Methods with arguments: their signature and what answers them.
struct ArgumentMethod {
    const char* interface;
    const char* name;
    // The D-Bus signature that must match exactly: "x" is a 64-bit integer, "o" an object path,
    // "s" a string. The handlers read their arguments by position without checking the number
    // because this match has come first.
    const char* signature;
    QDBusMessage (MediaRemote::Impl::*answer)(const QDBusMessage&);
};

const ArgumentMethod kArgumentMethods[] = {
    {"org.mpris.MediaPlayer2.Player", "Seek", "x", &MediaRemote::Impl::seek},
    {"org.mpris.MediaPlayer2.Player", "SetPosition", "ox", &MediaRemote::Impl::setPosition},
    {"org.mpris.MediaPlayer2.Player", "OpenUri", "s", &MediaRemote::Impl::openUri},
};

// What introspecting clients are told. It is written by hand, so the method tables and the
// property maps must be kept in step with it.
const char* const kIntrospection = R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg direction="in" name="interface_name" type="s"/>
      <arg direction="in" name="property_name" type="s"/>
      <arg direction="out" name="value" type="v"/>
    </method>
    <method name="GetAll">
      <arg direction="in" name="interface_name" type="s"/>
      <arg direction="out" name="properties" type="a{sv}"/>
    </method>
    <method name="Set">
      <arg direction="in" name="interface_name" type="s"/>
      <arg direction="in" name="property_name" type="s"/>
      <arg direction="in" name="value" type="v"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/>
      <arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
)";

}  // namespace

MediaRemote::Impl::Impl(RemoteIdentity i, RemoteHandlers h)
    : id(std::move(i)),
      on(std::move(h)),
      connectionName(detail::newConnectionName("zelko-remote")),
      bus(detail::connectSessionBus(connectionName))
{
    // The state at the start is the base for comparison, so the first signal carries only what has
    // changed since. Clients arriving later read the properties themselves.
    last = current();
    lastPlayer = playerProperties(last);
    // The object is registered before any name, so a client that sees the name appear already
    // finds something to talk to.
    if (!bus.isConnected() || !bus.registerVirtualObject(kPath, this)) return;
    // A second instance, or another client on the plain name, gets a name of
    // its own, as the desktop's media widgets expect.
    const QString plain = kRoot + QChar('.') + busPart(id.name);
    const QString own = plain + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    // The plain name is tried first, and for process 1234 the second ends in ".instance1234". If
    // neither can be had, busName stays empty and no signals go out.
    for (const QString& name : {plain, own})
        if (bus.registerService(name)) {
            busName = name;
            break;
        }
    // The dispatcher emits this each time the event loop is about to wait, so changes are noticed
    // without the program reporting them. The state handler therefore runs very often and should
    // be cheap.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { announce(current()); });
}

MediaRemote::Impl::~Impl()
{
    // The connection still points at this object, so it is taken off before the connection is
    // closed.
    if (bus.isConnected()) bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(connectionName);
}

QVariantMap MediaRemote::Impl::metadata(const RemoteState& s) const
{
    QVariantMap m;
    // The track id must travel as an object path, not as a string. It is the one entry given even
    // when no file is open.
    m[QStringLiteral("mpris:trackid")] = QVariant::fromValue(QDBusObjectPath(trackId(s)));
    if (s.file.empty()) return m;
    // The file name is held as raw bytes; decodeName() turns them into text, and openUri() uses
    // encodeName() for the way back.
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(s.file)));
    // Converted to qlonglong so that it goes out as the 64-bit type "x"; std::int64_t may be a
    // plain long, which Qt's D-Bus types do not cover.
    m[QStringLiteral("mpris:length")] = QVariant::fromValue<qlonglong>(s.lengthUs);
    // Only the last suffix is dropped: "live.2.flac" is titled "live.2".
    m[QStringLiteral("xesam:title")] = file.completeBaseName();
    m[QStringLiteral("xesam:url")] = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
    return m;
}

QVariantMap MediaRemote::Impl::rootProperties() const
{
    return {
        {QStringLiteral("CanQuit"), true},
        {QStringLiteral("CanRaise"), true},
        {QStringLiteral("HasTrackList"), false},
        {QStringLiteral("Identity"), qs(id.identity)},
        {QStringLiteral("DesktopEntry"), qs(id.desktopEntry)},
        {QStringLiteral("SupportedUriSchemes"), QStringList{QStringLiteral("file")}},
        {QStringLiteral("SupportedMimeTypes"), stringList(id.mimeTypes)},
    };
}

QVariantMap MediaRemote::Impl::playerProperties(const RemoteState& s) const
{
    // A paused track counts as open. Seeking needs a known length besides, so an open track of
    // length 0 reports CanSeek as false.
    const bool open = s.status != RemoteStatus::Stopped;
    return {
        {QStringLiteral("PlaybackStatus"), statusName(s.status)},
        {QStringLiteral("Rate"), 1.0},
        {QStringLiteral("MinimumRate"), 1.0},
        {QStringLiteral("MaximumRate"), 1.0},
        {QStringLiteral("Metadata"), metadata(s)},
        {QStringLiteral("CanGoNext"), s.canGoNext},
        {QStringLiteral("CanGoPrevious"), s.canGoPrevious},
        {QStringLiteral("CanPlay"), open || s.canPlay},
        {QStringLiteral("CanPause"), open},
        {QStringLiteral("CanSeek"), open && s.lengthUs > 0},
        {QStringLiteral("CanControl"), true},
    };
}

QVariantMap MediaRemote::Impl::properties(const QString& interface) const
{
    if (interface == kRoot) return rootProperties();
    // An unknown interface gives an empty map: Get then answers with an unknown property, whereas
    // GetAll returns the empty map as a normal reply.
    if (interface != kPlayer) return {};
    QVariantMap p = playerProperties(current());
    p[QStringLiteral("Position")] = QVariant::fromValue<qlonglong>(position());
    return p;
}

void MediaRemote::Impl::announce(const RemoteState& now)
{
    // Most calls end here, before any property map is built.
    if (now == last) return;
    last = now;
    const QVariantMap props = playerProperties(now);
    QVariantMap changed;
    // Going from paused to playing with all else equal leaves just PlaybackStatus in `changed`, as
    // CanPlay and CanPause hold for both states.
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        if (lastPlayer.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    lastPlayer = props;
    // The stored copies are already up to date here, so a state that alters no property, or comes
    // while there is no name, is not compared again.
    if (changed.isEmpty() || busName.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    signal << kPlayer << changed << QStringList();
    bus.send(signal);
}

void MediaRemote::Impl::seeked()
{
    // Clients work out the position between reads by themselves, and PropertiesChanged never
    // carries it, so a jump needs this signal. It reads the position after the handler has moved
    // it.
    if (busName.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kPlayer, QStringLiteral("Seeked"));
    signal << QVariant::fromValue<qlonglong>(position());
    bus.send(signal);
}

QDBusMessage MediaRemote::Impl::seek(const QDBusMessage& m)
{
    const RemoteState s = current();
    if (s.status == RemoteStatus::Stopped) return m.createReply();
    // The offset is relative and the result is held at 0: at 10,000,000 µs, an offset of
    // -15,000,000 goes to the start. At 195,000,000 of 200,000,000, an offset of 10,000,000 gives
    // 205,000,000, which is past the end.
    const std::int64_t to = std::max<std::int64_t>(0, heldSum(position(), m.arguments().at(0).toLongLong()));
    // Past the end is the next track, when there is one.
    if (to > s.lengthUs) {
        if (s.canGoNext) run(on.next);
        return m.createReply();
    }
    if (on.seekTo) on.seekTo(to);
    seeked();
    return m.createReply();
}

QDBusMessage MediaRemote::Impl::setPosition(const QDBusMessage& m)
{
    const RemoteState s = current();
    // Compared with the current id below, so a client acting on metadata from before a track
    // change does not move the new track. Unlike seek(), a position out of range is not held at
    // the ends but dropped, with a normal reply all the same.
    const QString track = qvariant_cast<QDBusObjectPath>(m.arguments().at(0)).path();
    const std::int64_t to = m.arguments().at(1).toLongLong();
    // A stale track id, or a place outside the track, is ignored.
    if (s.status == RemoteStatus::Stopped || track != trackId(s) || to < 0 || to > s.lengthUs) return m.createReply();
    if (on.seekTo) on.seekTo(to);
    seeked();
    return m.createReply();
}

QDBusMessage MediaRemote::Impl::openUri(const QDBusMessage& m)
{
    QString why;
    const QString path = localFile(m.arguments().at(0).toString(), why);
    if (path.isEmpty()) return m.createErrorReply(kInvalidArgs, why);
    // The handler returns false when it cannot play the file, and the caller is told so by an
    // error; a path that localFile() refuses never gets this far.
    if (on.open && !on.open(QFile::encodeName(path).toStdString()))
        return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                  QStringLiteral("cannot play ") + path);
    return m.createReply();
}

QDBusMessage MediaRemote::Impl::get(const QDBusMessage& m) const
{
    const QString interface = m.arguments().at(0).toString();
    const QString name = m.arguments().at(1).toString();
    const QVariantMap p = properties(interface);
    if (!p.contains(name))
        return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), interface + '.' + name);
    // Get is declared to return a variant, so the value is wrapped in QDBusVariant; without it the
    // bare type would be sent.
    return m.createReply(QVariant::fromValue(QDBusVariant(p.value(name))));
}

QDBusMessage MediaRemote::Impl::set(const QDBusMessage& m) const
{
    const QString interface = m.arguments().at(0).toString();
    const QString name = m.arguments().at(1).toString();
    // One rate only: a rate asked for is ignored, as for any rate out of range.
    if (interface == kPlayer && name == QStringLiteral("Rate")) return m.createReply();
    // Tells two refusals apart: a name that does not exist is unknown, while any other existing
    // property is read-only.
    if (!properties(interface).contains(name))
        return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), interface + '.' + name);
    return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"), interface + '.' + name);
}

QDBusMessage MediaRemote::Impl::call(const QDBusMessage& m, const QString& signature)
{
    const QString interface = m.interface();
    const QString member = m.member();
    if (interface == kProperties) {
        if (member == QStringLiteral("Get") && signature == QStringLiteral("ss")) return get(m);
        if (member == QStringLiteral("GetAll") && signature == QStringLiteral("s"))
            return m.createReply(properties(m.arguments().at(0).toString()));
        if (member == QStringLiteral("Set") && signature == QStringLiteral("ssv")) return set(m);
    }
    // The state is asked for at the moment of the call. A command not allowed now still gets a
    // normal reply, and its handler does not run.
    for (const PlainMethod& p : kPlainMethods)
        if (interface == QLatin1String(p.interface) && member == QLatin1String(p.name) && signature.isEmpty()) {
            if (p.allowed(current())) run(on.*p.action);
            return m.createReply();
        }
    for (const ArgumentMethod& a : kArgumentMethods)
        if (interface == QLatin1String(a.interface) && member == QLatin1String(a.name) &&
            signature == QLatin1String(a.signature))
            return (this->*a.answer)(m);
    // Also reached when the name is right but the arguments are not: Seek with a 32-bit integer is
    // reported as "Seek(i)".
    return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                              interface + '.' + member + '(' + signature + ')');
}

QDBusMessage MediaRemote::Impl::answer(const QDBusMessage& m, const QString& signature)
{
    const QString interface = m.interface();
    // The empty message is of the invalid type, which makes handleMessage() return false and
    // leaves the call to Qt.
    if (interface != kRoot && interface != kPlayer && interface != kProperties) return {};
    if (interface == kRoot && m.member() == QStringLiteral("Quit")) {
        // The answer goes out before the program starts to end.
        QTimer::singleShot(0, this, [this] { run(on.quit); });
        return m.createReply();
    }
    return call(m, signature);
}

bool MediaRemote::Impl::handleMessage(const QDBusMessage& m, const QDBusConnection&)
{
    const QDBusMessage reply = answer(m, m.signature());
    if (reply.type() == QDBusMessage::InvalidMessage) return false;
    // The reply goes out before the change signal, and the signal follows at once instead of
    // waiting for the event loop to go idle.
    bus.send(reply);
    announce(current());
    return true;
}

QString MediaRemote::Impl::introspect(const QString&) const { return QString::fromLatin1(kIntrospection); }

MediaRemote::MediaRemote(RemoteIdentity identity, RemoteHandlers handlers)
    : d_(std::make_unique<Impl>(std::move(identity), std::move(handlers)))
{}

MediaRemote::~MediaRemote() = default;

std::string MediaRemote::busName() const { return d_->busName.toStdString(); }

void MediaRemote::refresh() { d_->announce(d_->current()); }

// Takes a call made inside the process along the same path as one from the bus, but hands the
// reply back instead of sending it. Change signals still go out over the bus.
QDBusMessage answerCall(MediaRemote& remote, const QDBusMessage& call)
{
    QString signature;
    for (const QVariant& argument : call.arguments()) {
        // Builds the signature from the Qt types: an object path and a qlonglong give "ox". A
        // plain int gives "i" and so does not match Seek. A raw QDBusArgument, or a type the bus
        // library does not know, has no signature to offer and is answered with an error.
        const char* type = argument.metaType() == QMetaType::fromType<QDBusArgument>()
                               ? nullptr
                               : QDBusMetaType::typeToSignature(argument.metaType());
        if (!type) return call.createErrorReply(kInvalidArgs, QStringLiteral("no bus type: ") + argument.typeName());
        signature += QLatin1String(type);
    }
    const QDBusMessage reply = remote.d_->answer(call, signature);
    remote.d_->announce(remote.d_->current());
    return reply;
}

}  // namespace tk
