// The net bar benchmark's peer: the least a Qt program does to show the bar's
// page in a window of the bar's size, serving the page's files itself.
//   bench_bare_webengine PAGE_FOLDER
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdio>

namespace {
class Files : public QWebEngineUrlSchemeHandler {
public:
    explicit Files(QString folder) : folder_(std::move(folder)) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // The URL path starts with a slash, so /play.htm joins the folder directly; the host is
        // ignored. The job owns the file because reply() goes on reading it after this method has
        // returned, and frees it when opening fails too.
        auto* file = new QFile(folder_ + job->requestUrl().path(), job);
        if (!file->open(QIODevice::ReadOnly)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        const QString name = file->fileName();
        const char* type = name.endsWith(".css") ? "text/css" : name.endsWith(".js") ? "text/javascript" : "text/html";
        job->reply(type, file);
    }

private:
    QString folder_;
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    // Chromium's sandbox refuses to run as root, and the variable has to be set before the engine
    // starts.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Custom schemes have to be registered before the application object exists.
    QWebEngineUrlScheme scheme("zelko");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    // Qt sees only the program name, so the folder is not parsed as an option. QApplication keeps
    // a reference to this count, which therefore has to outlive it.
    int one = 1;
    QApplication app(one, argv);
    // The profile does not own the handler; declared before the view, it is destroyed after it.
    Files files(QString::fromLocal8Bit(argv[1]));
    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler("zelko", &files);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, [](bool ok) {
        std::fprintf(stderr, "zelko-loaded %lld %s\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                     ok ? "ok" : "failed");
    });
    view.setWindowFlag(Qt::FramelessWindowHint);
    view.setGeometry(185, 0, 685, 93);
    view.load(QUrl(QStringLiteral("zelko://nimbrel/play.htm")));
    view.show();
    return app.exec();
}
