// The narrow way between a program and its own page: a web channel that
// publishes one object, whose one method hands a verb to the program's table
// of verbs, and whose one signal tells the page of the program's events. The
// page reaches it through `zelko`, a frozen object that the view puts in every
// document before the page's own scripts run.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cstdio>

#include "toolkit/html_view.h"
#include "toolkit/html_view_internal.h"
#include "toolkit/qt_text.h"

namespace tk {

namespace {

// Lists and records within lists and records: deeper than any event of ours.
constexpr int kDeepest = 8;

PageValue fromJson(const QJsonValue& json, int depth = 0)
{
    if (depth > kDeepest) return {};
    switch (json.type()) {
    case QJsonValue::Bool: return json.toBool();
    case QJsonValue::Double: return json.toDouble();
    case QJsonValue::String: return json.toString().toStdString();
    case QJsonValue::Array: {
        PageValue::List list;
        for (const QJsonValue& item : json.toArray()) list.push_back(fromJson(item, depth + 1));
        return list;
    }
    case QJsonValue::Object: {
        PageValue::Record record;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            record.emplace_back(it.key().toStdString(), fromJson(it.value(), depth + 1));
        return record;
    }
    default: return {};
    }
}

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};

QJsonValue toJson(const PageValue& value)
{
    return std::visit(Overloaded{
                          [](std::monostate) { return QJsonValue(QJsonValue::Null); },
                          [](bool flag) { return QJsonValue(flag); },
                          [](double number) { return QJsonValue(number); },
                          [](const std::string& text) { return QJsonValue(qs(text)); },
                          [](const PageValue::List& list) {
                              QJsonArray array;
                              for (const PageValue& item : list) array.append(toJson(item));
                              return QJsonValue(array);
                          },
                          [](const PageValue::Record& record) {
                              QJsonObject object;
                              for (const auto& [name, field] : record) object.insert(qs(name), toJson(field));
                              return QJsonValue(object);
                          },
                      },
                      value.variant());
}

// The page's side, made before its own scripts: `zelko`, frozen, whose sends
// and events travel as JSON text in events on the document. The page has no
// channel of its own to reach for.
const char* const kPageSide = R"(
(() => {
  const heard = new Map();
  const zelko = Object.freeze({
    send(verb, ...args) {
      document.dispatchEvent(new CustomEvent('zelko-send', { detail: JSON.stringify([String(verb), args]) }));
    },
    on(event, handler) { heard.set(String(event), handler); },
  });
  Object.defineProperty(window, 'zelko', { value: zelko, writable: false, configurable: false });
  document.addEventListener('zelko-told', (e) => {
    const [event, data] = JSON.parse(e.detail);
    const handler = heard.get(event);
    if (handler) handler(data);
  });
})();
)";

// The channel's side, in a world of its own that the page's scripts cannot
// see: sends wait in order until the channel is up.
const char* const kChannelSide = R"(
  const waiting = [];
  let program = null;
  document.addEventListener('zelko-send', (e) => {
    let verb, args;
    try { [verb, args] = JSON.parse(e.detail); } catch { return; }
    if (typeof verb !== 'string' || !Array.isArray(args)) return;
    if (program) program.send(verb, args); else waiting.push([verb, args]);
  });
  const tell = (event, json) =>
    document.dispatchEvent(new CustomEvent('zelko-told', { detail: `[${JSON.stringify(event)},${json}]` }));
  const connect = () => new QWebChannel(qt.webChannelTransport, (channel) => {
    program = channel.objects.program;
    program.told.connect(tell);
    for (const [verb, args] of waiting.splice(0)) program.send(verb, args);
  });
  if (window.qt && qt.webChannelTransport) connect();
  else document.addEventListener('DOMContentLoaded', connect, { once: true });
)";

// Lets no script of the page's see the channel.
constexpr quint32 kChannelWorld = QWebEngineScript::ApplicationWorld;

class PageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::map<std::string, PageVerb> verbs;

    // The page's only way in. A verb runs after the page's call has returned,
    // so that a dialog it opens never holds the page's script.
    Q_INVOKABLE void send(const QString& verb, const QJsonArray& args)
    {
        const auto found = verbs.find(verb.toStdString());
        if (found == verbs.end()) {
            std::fprintf(stderr, "page: no verb %s\n", qPrintable(verb.left(40)));
            return;
        }
        std::vector<PageValue> values;
        for (const QJsonValue& arg : args) values.push_back(fromJson(arg));
        QMetaObject::invokeMethod(
            this, [handler = found->second, values = std::move(values)] { handler(values); }, Qt::QueuedConnection);
    }

signals:
    // The data as JSON text: the channel would hand a record on as a list.
    void told(const QString& event, const QString& json);
};

QString channelScript()
{
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!library.open(QIODevice::ReadOnly)) return {};
    return QStringLiteral("(() => {\n") + QString::fromUtf8(library.readAll()) + QString::fromUtf8(kChannelSide) +
           QStringLiteral("})();\n");
}

QWebEngineScript documentScript(const char* name, const QString& source, quint32 world)
{
    QWebEngineScript script;
    script.setName(QString::fromLatin1(name));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace

QObject* installPageBridge(QWebEnginePage& page)
{
    static const QString script = channelScript();
    if (script.isEmpty()) {
        std::fprintf(stderr, "page: the web channel's script is missing\n");
        return nullptr;
    }
    auto* bridge = new PageBridge(&page);
    auto* channel = new QWebChannel(&page);
    channel->registerObject(QStringLiteral("program"), bridge);
    page.setWebChannel(channel, kChannelWorld);
    page.scripts().insert(documentScript("zelko-channel", script, kChannelWorld));
    page.scripts().insert(documentScript("zelko-page", QString::fromUtf8(kPageSide), QWebEngineScript::MainWorld));
    return bridge;
}

void setPageVerbs(QObject* bridge, std::map<std::string, PageVerb> verbs)
{
    if (auto* b = qobject_cast<PageBridge*>(bridge)) b->verbs = std::move(verbs);
}

void tellPageOf(QObject* bridge, const std::string& event, const PageValue& data)
{
    if (auto* b = qobject_cast<PageBridge*>(bridge)) {
        // Wrapped in a list, so that a bare text or number is JSON too.
        const QByteArray json = QJsonDocument(QJsonArray{toJson(data)}).toJson(QJsonDocument::Compact);
        emit b->told(qs(event), QString::fromUtf8(json.mid(1, json.size() - 2)));
    }
}

}  // namespace tk

#include "page_bridge.moc"
