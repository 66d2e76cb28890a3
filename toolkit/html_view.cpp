#include "toolkit/html_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdio>

#include "toolkit/html_view_internal.h"
#include "toolkit/internal.h"
#include "toolkit/qt_text.h"

namespace tk {

namespace {

// The program's own pages are drawn on the suite's navy; anything else keeps
// the web's white so that pages without a background stay readable.
const QColor kOwnPageBackground(10, 22, 44);

// Where the view may go: the start page's scheme, host and port; for a file,
// the start page's folder and below.
class Origin {
public:
    explicit Origin(const QUrl& page) { set(page); }

    void set(const QUrl& page)
    {
        page_ = page;
        folder_ = page.adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery | QUrl::RemoveFragment).path();
    }

    bool admits(const QUrl& url) const
    {
        if (!url.isValid() || !page_.isValid()) return false;
        if (url.scheme() != page_.scheme() || url.host() != page_.host() || url.port() != page_.port()) return false;
        if (url.isLocalFile()) return url.path().startsWith(folder_);
        return true;
    }

private:
    QUrl page_;
    QString folder_;
};

class Page : public QWebEnginePage {
public:
    Page(const QUrl& start, QObject* parent) : QWebEnginePage(parent), origin_(start)
    {
        connect(this, &QWebEnginePage::loadFinished, this, [this] { firstLoad_ = false; });
    }

    bool admits(const QUrl& url) const { return origin_.admits(url); }

    int turnedAway = 0;  // navigations refused or taken back

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Frames inside the page are the page's business; the view itself stays.
        if (!isMainFrame) return true;
        // A start page that redirects while it first loads takes its origin from where it lands.
        if (firstLoad_ && type == NavigationTypeRedirect) {
            origin_.set(url);
            return true;
        }
        const bool admitted = origin_.admits(url);
        if (!admitted) ++turnedAway;
        return admitted;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

    // The page's file picker goes through the toolkit's dialog host, like every dialog.
    QStringList chooseFiles(FileSelectionMode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override
    {
        FileDialogRequest request;
        request.title = "打开";
        request.filter = acceptedMimeTypes.contains(QStringLiteral("audio/*"))
                             ? "音频文件|*.mp3;*.wav;*.ogg;*.oga;*.opus;*.flac;*.m4a;*.aac;*.webm|所有文件|*.*"
                             : "所有文件|*.*";
        if (!oldFiles.isEmpty()) request.fileName = oldFiles.first().toStdString();
        if (!dialogHost().fileDialog(request)) return {};
        return {qs(request.fileName)};
    }

private:
    Origin origin_;
    bool firstLoad_ = true;
};

// An address that is no URL at all still goes to the engine, under a scheme
// nothing serves, so that its error page shows what was asked for.
QUrl startUrl(const std::string& address)
{
    const QUrl url(qs(address));
    if (url.isValid() && !url.isRelative()) return url;
    return QUrl(QStringLiteral("invalid:") + QString::fromLatin1(QUrl::toPercentEncoding(qs(address))));
}

class HtmlView : public QWebEngineView {
public:
    HtmlView(const std::string& address, Window* owner, QWidget* parent) : QWebEngineView(parent)
    {
        const QUrl start = startUrl(address);
        start_ = start;
        auto* page = new Page(start, this);
        if (start.scheme() == QLatin1String(kPageScheme)) {
            page->setBackgroundColor(kOwnPageBackground);
            bridge = installPageBridge(*page);
        }
        setPage(page);
        connect(page, &QWebEnginePage::loadFinished, this, [this, page, owner](bool ok) {
            static const bool trace = qEnvironmentVariableIsSet("ZELKO_TRACE_LOADED");
            if (trace)
                std::fprintf(stderr, "zelko-loaded %lld %s %s\n",
                             static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), ok ? "ok" : "failed",
                             qPrintable(url().toString()));
            // A destroyed window's view may still finish a load before it goes: nobody waits for it.
            if (loadFinished && !(owner && owner->destroyed())) loadFinished(ok);
            // A navigation that never asked (a link to about:blank) is taken back.
            if (!url().isEmpty() && !page->admits(url())) {
                ++page->turnedAway;
                QTimer::singleShot(0, this, [this] { load(start_); });
            }
        });
        // Once: a page that fails shows the engine's error page and is not retried.
        load(start);
    }

    std::function<void(bool)> loadFinished;
    QObject* bridge = nullptr;  // owned by the page; only for the program's own pages

    QMenu* makeMenu()
    {
        auto* menu = new QMenu(this);
        if (hasSelection())
            menu->addAction(QStringLiteral("复制"), this, [this] { triggerPageAction(QWebEnginePage::Copy); });
        menu->addAction(QStringLiteral("重新加载"), this, [this] { triggerPageAction(QWebEnginePage::Reload); });
        return menu;
    }

private:
    QUrl start_;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        QMenu* menu = makeMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
    }
};

HtmlView* viewOf(Control& control) { return dynamic_cast<HtmlView*>(control.impl().widget.data()); }

QWidget* makeHtmlView(Control::Impl& control, QWidget* parent)
{
    installPageScheme(*QWebEngineProfile::defaultProfile());
    auto* view = new HtmlView(control.form.address, control.window, parent);
    // The view is where the keyboard goes when its window opens.
    view->setFocus(Qt::OtherFocusReason);
    return view;
}

void keepDeveloperToolsShut()
{
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    QString flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    QStringList kept;
    for (const QString& flag : flags.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!flag.startsWith(QLatin1String("--remote-debugging"))) kept << flag;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", kept.join(QLatin1Char(' ')).toUtf8());
}

}  // namespace

void enableHtmlView()
{
    static bool done = false;
    if (done) return;
    done = true;
    // The engine cannot sandbox root's renderers and refuses to start; everyone
    // else keeps the sandbox.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    keepDeveloperToolsShut();
    // The engine's frames handed over as pictures, not drawn again through GL:
    // a small page that changes once a second then costs far less (a stream
    // playing in the bar, on a display without a GPU: 70 against 29 CPU ticks
    // over 20 s). The pages need no WebGL or video. QT_QUICK_BACKEND still
    // wins; Qt's offscreen platform (the tests') fails on such frames.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && qgetenv("QT_QPA_PLATFORM") != "offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine's own texts (error pages, form controls) in the suite's language, whatever the locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The engine reports its set-up on every start; users have no use for it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
    registerPageScheme();
    detail::setHtmlViewMaker(makeHtmlView);
}

std::string htmlViewAddress(Control& view)
{
    auto* v = viewOf(view);
    return v ? v->url().toString().toStdString() : std::string();
}

int htmlViewTurnedAway(Control& view)
{
    auto* v = viewOf(view);
    auto* page = v ? dynamic_cast<Page*>(v->page()) : nullptr;
    return page ? page->turnedAway : 0;
}

std::string htmlViewTitle(Control& view)
{
    auto* v = viewOf(view);
    return v ? v->title().toStdString() : std::string();
}

void onLoadFinished(Control& view, std::function<void(bool)> f)
{
    if (auto* v = viewOf(view)) v->loadFinished = std::move(f);
}

std::vector<std::string> htmlViewMenu(Control& view)
{
    std::vector<std::string> items;
    auto* v = viewOf(view);
    if (!v) return items;
    QMenu* menu = v->makeMenu();
    for (QAction* a : menu->actions()) items.push_back(a->text().toStdString());
    delete menu;
    return items;
}

void offerPageVerbs(Control& view, std::map<std::string, PageVerb> verbs)
{
    auto* v = viewOf(view);
    if (!v || !v->bridge) return;
    // A verb that comes while the window goes finds nobody to act for.
    Window* owner = &view.window();
    for (auto& [name, verb] : verbs)
        verb = [owner, verb = std::move(verb)](const std::vector<PageValue>& args) {
            if (!owner->destroyed()) verb(args);
        };
    setPageVerbs(v->bridge, std::move(verbs));
}

void tellPage(Control& view, const std::string& event, const PageValue& data)
{
    if (auto* v = viewOf(view); v && v->bridge) tellPageOf(v->bridge, event, data);
}

void runScript(Control& view, const std::string& script, std::function<void(const std::string&)> done)
{
    auto* v = viewOf(view);
    if (!v) return;
    v->page()->runJavaScript(qs(script), [done = std::move(done)](const QVariant& result) {
        if (done) done(result.toString().toStdString());
    });
}

void clickHtmlView(Control& view, int x, int y)
{
    auto* v = viewOf(view);
    if (!v) return;
    QWidget* target = v->focusProxy() ? v->focusProxy() : v;
    const QPointF at(x, y);
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

}  // namespace tk
