/*
 * Settles in the constructor whether this start is the first of its name: it tries the session
 * bus, then the runtime folder's socket if the bus cannot decide. A start that finds another
 * instance records that and its exit code. In the first instance, later requests arrive as bus
 * calls or through the socket's notifier, and both ways meet in deliver(). That only queues them;
 * the event loop passes them on once a handler is set.
 */
#include "toolkit/single_instance.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "toolkit/qt_text.h"
#include "toolkit/session_bus.h"

namespace tk {

namespace {

const QString kApplication = QStringLiteral("org.freedesktop.Application");
// These two errors mean that nobody holds the name any more. Only they lead to another attempt at
// claiming it.
const QString kServiceUnknown = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
const QString kNoOwner = QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");

// How long a later start waits for the running instance to answer: it may
// itself be starting up, on a loaded machine.
constexpr int kPatienceMs = 5000;
// How long the running instance waits for a knocking start to say its piece.
constexpr std::chrono::milliseconds kReadPatience{500};

// The signatures here must match those answer() compares, "a{sv}" and "asa{sv}".
const char* const kIntrospection = R"(
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg type="a{sv}" name="platform_data" direction="in"/></method>
    <method name="Open">
      <arg type="as" name="uris" direction="in"/>
      <arg type="a{sv}" name="platform_data" direction="in"/>
    </method>
    <method name="ActivateAction">
      <arg type="s" name="action_name" direction="in"/>
      <arg type="av" name="parameter" direction="in"/>
      <arg type="a{sv}" name="platform_data" direction="in"/>
    </method>
  </interface>
)";

// Files make it an Open, none an Activate. One file gives a string list and an empty map, so the
// signature is "asa{sv}"; without files the map alone gives "a{sv}".
QDBusMessage handOverCall(const QString& service, const QString& path, const InstanceRequest& request)
{
    const bool open = !request.files.empty();
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kApplication,
                                                       open ? QStringLiteral("Open") : QStringLiteral("Activate"));
    if (open) {
        QStringList uris;
        for (const std::string& file : request.files) uris << uriOfLocalFile(file);
        call << uris;
    }
    call << QVariantMap();
    return call;
}

}  // namespace

// The object on the bus and also the context of the timers and the socket connection, so none of
// them fires after it is gone.
struct SingleInstance::Impl final : QDBusVirtualObject {
    std::string name;
    QString service, path, connectionName;
    // Must stay below connectionName: members are built in the order of declaration, and this one
    // is opened under that name.
    QDBusConnection bus;
    platform::InstanceServer server;
    std::unique_ptr<QSocketNotifier> knocks;
    std::function<void(const InstanceRequest&)> onRequest;
    // What came before the program was ready to hear it.
    std::vector<InstanceRequest> waiting;
    // As they stand, this start is the one to run. Only the claim changes them, and only fail()
    // makes the code 1.
    bool another = false;
    int exitCode = 0;

    explicit Impl(const std::string& n)
        : name(n),
          service(QStringLiteral("org.zelko.") + qs(n)),
          path(QStringLiteral("/org/zelko/") + qs(n)),
          connectionName(detail::newConnectionName("zelko-instance")),
          bus(detail::connectSessionBus(connectionName))
    {}
    // The notifier goes before the descriptor it watches. Disconnecting drops only the
    // connection's name; the connection closes when `bus` itself is destroyed, and the bus then
    // frees the service name.
    ~Impl() override
    {
        knocks.reset();
        if (bus.isConnected()) bus.unregisterObject(path);
        QDBusConnection::disconnectFromBus(connectionName);
    }

    bool claimOnBus(const InstanceRequest& request);
    void claimBySocket(const InstanceRequest& request);
    void fail(const std::string& why);
    void deliver(InstanceRequest request);
    void deliverWaiting();
    QDBusMessage answer(const QDBusMessage& m);

    // Returning false leaves other interfaces to QtDBus. The reply is sent here at once, while the
    // request behind it only waits in the queue.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override
    {
        if (m.interface() != kApplication) return false;
        bus.send(answer(m));
        return true;
    }
    QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }
};

// Settles the claim on the bus; false when there is no bus that lets the program hold its name.
bool SingleInstance::Impl::claimOnBus(const InstanceRequest& request)
{
    // The object is registered before the name is claimed, as a later start may call the moment
    // the name is held and must find something to answer.
    if (!bus.isConnected() || !bus.registerVirtualObject(path, this)) return false;
    QElapsedTimer waited;
    waited.start();
    // The holder may end between the claim and the call: then the name is free to claim again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (bus.registerService(service)) return true;
        // All attempts share one allowance: after 3200 ms, 1800 remain. The floor of 1 matters,
        // since -1 would mean D-Bus's own default timeout.
        const int left = std::max(1, kPatienceMs - static_cast<int>(waited.elapsed()));
        const QDBusMessage reply = bus.call(handOverCall(service, path, request), QDBus::Block, left);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            another = true;
            return true;
        }
        // Any other error, a timeout included, means that the name has a holder. The claim counts
        // as settled, so that the socket is not tried and no second instance starts beside it.
        if (reply.errorName() != kServiceUnknown && reply.errorName() != kNoOwner) {
            fail(ss(reply.errorMessage()));
            return true;
        }
    }
    // The name changed hands in every round. The object is withdrawn and the socket decides
    // instead.
    bus.unregisterObject(path);
    return false;
}

void SingleInstance::Impl::claimBySocket(const InstanceRequest& request)
{
    platform::InstanceClaim claim = platform::claimInstance(name, request, std::chrono::milliseconds(kPatienceMs));
    using Outcome = platform::InstanceClaim::Outcome;
    if (claim.outcome == Outcome::HandedOver) another = true;
    if (claim.outcome == Outcome::NoAnswer) fail(claim.why);
    // With no runtime folder at all there is nothing to say: every start runs on its own.
    if (claim.outcome == Outcome::Unavailable && std::getenv("XDG_RUNTIME_DIR"))
        std::fprintf(stderr, "zelko: %s; %s runs as a separate instance\n", claim.why.c_str(), name.c_str());
    // Otherwise `another` is set, or the claim was unavailable and this start runs without hearing
    // later ones.
    if (claim.outcome != Outcome::First) return;
    // Moved into the member first: the notifier watches the server's descriptor, which must stay
    // open as long as it does.
    server = std::move(claim.server);
    knocks = std::make_unique<QSocketNotifier>(server.descriptor(), QSocketNotifier::Read);
    // One activation may stand for several starts, so requests are taken until none is left.
    QObject::connect(knocks.get(), &QSocketNotifier::activated, this, [this] {
        while (auto request = server.take(kReadPatience)) deliver(std::move(*request));
    });
}

// Sets `another` although nothing was handed over: the program has to end here all the same, with
// code 1.
void SingleInstance::Impl::fail(const std::string& why)
{
    another = true;
    exitCode = 1;
    std::fprintf(stderr, "zelko: %s is running but did not take this start (%s)\n", name.c_str(), why.c_str());
}

void SingleInstance::Impl::deliverWaiting()
{
    if (!onRequest) return;
    // The queue is emptied before the first call. A request that arrives while a handler runs its
    // own event loop goes into the new queue, and none is delivered twice.
    for (const InstanceRequest& request : std::exchange(waiting, {})) onRequest(request);
}

// Goes through the queue even when a handler is set, which keeps the order of arrival. Of two
// requests in quick succession, the first timer may deliver both; the second then finds nothing.
void SingleInstance::Impl::deliver(InstanceRequest request)
{
    waiting.push_back(std::move(request));
    QTimer::singleShot(0, this, [this] { deliverWaiting(); });
}

QDBusMessage SingleInstance::Impl::answer(const QDBusMessage& m)
{
    const QString member = m.member();
    const QString signature = m.signature();
    if (member == QStringLiteral("Activate") && signature == QStringLiteral("a{sv}")) {
        // An empty request: the program was started again without files.
        deliver({});
        return m.createReply();
    }
    if (member == QStringLiteral("Open") && signature == QStringLiteral("asa{sv}")) {
        InstanceRequest request;
        // The signature check has made sure that the first argument is a string list. Addresses
        // that name no local file are dropped, so one local and one web address open one file;
        // only when none remains is the call refused.
        for (const QString& uri : m.arguments().at(0).toStringList())
            if (auto file = localFileOfUri(uri.toUtf8())) request.files.push_back(std::move(*file));
        if (request.files.empty())
            return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                      QStringLiteral("no file on this machine to open"));
        deliver(std::move(request));
        return m.createReply();
    }
    if (member == QStringLiteral("ActivateAction"))
        return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                  QStringLiteral("no actions"));
    // A known method with the wrong arguments ends here too: Open with a single string is reported
    // as "org.freedesktop.Application.Open(s)".
    return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                              kApplication + '.' + member + '(' + signature + ')');
}

SingleInstance::SingleInstance(const std::string& name, const InstanceRequest& request)
    : d_(std::make_unique<Impl>(name))
{
    // May block while another instance is asked. The outcome is final when the constructor
    // returns.
    if (!d_->claimOnBus(request)) d_->claimBySocket(request);
}

// Defined here because the header knows Impl only by name, and unique_ptr needs the whole type to
// delete it.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::anotherRuns() const { return d_->another; }
int SingleInstance::exitCode() const { return d_->exitCode; }

void SingleInstance::onRequest(std::function<void(const InstanceRequest&)> f)
{
    d_->onRequest = std::move(f);
    // Requests that came earlier are passed on from the event loop, not within this call, so the
    // caller can finish its own setup first.
    QTimer::singleShot(0, d_.get(), [impl = d_.get()] { impl->deliverWaiting(); });
}

}  // namespace tk
