/*
 * Serves local asset folders to web pages under the toolkit's own URL scheme. servePages ties a
 * host name to a folder, and the handler that installPageScheme puts on a profile looks the host
 * up there for each request and replies with the file. registerPageScheme has to run before the
 * application object and any profile exist, since the web engine fixes its schemes at start-up.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include "toolkit/html_view.h"
#include "toolkit/html_view_internal.h"

namespace tk {

namespace {

// Host -> the real path of the folder its pages come from.
QHash<QString, QString>& servedFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

// A few types by name, so that a page never depends on the system's MIME database.
QString mimeTypeOf(const QString& path)
{
    static const QHash<QString, QString> types{
        {"htm", "text/html"},        {"html", "text/html"},     {"css", "text/css"},
        {"js", "text/javascript"},   {"svg", "image/svg+xml"},  {"png", "image/png"},
        {"wav", "audio/wav"},        {"json", "application/json"},
    };
    // The last suffix in lower case is the key, so "Index.HTML" is looked up as "html".
    const QString type = types.value(QFileInfo(path).suffix().toLower());
    return type.isEmpty() ? QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name() : type;
}

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString file = resolve(job->requestUrl());
        if (file.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The job owns the file, so it stays open while the engine reads the reply and goes away
        // with the job, also when opening fails.
        auto* body = new QFile(file, job);
        if (!body->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(mimeTypeOf(file).toUtf8(), body);
    }

private:
    // The file a request names, or "" when it names nothing below the host's folder.
    static QString resolve(const QUrl& url)
    {
        const auto folder = servedFolders().constFind(url.host());
        if (folder == servedFolders().constEnd()) return {};
        const QString path = url.path(QUrl::FullyDecoded);
        if (path.contains(QLatin1Char('\0'))) return {};
        const QFileInfo info(*folder + QLatin1Char('/') + path);
        // Resolves ".." and symbolic links, and gives an empty string for a missing file, so the
        // prefix test below sees the real location.
        const QString real = info.canonicalFilePath();
        // The slash ends the folder's name: without it, a folder "/a/pages" would also match
        // "/a/pages2/x.html".
        if (real.isEmpty() || !real.startsWith(*folder + QLatin1Char('/')) || !QFileInfo(real).isFile()) return {};
        return real;
    }
};

}  // namespace

void registerPageScheme()
{
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void installPageScheme(QWebEngineProfile& profile)
{
    // A second call for the same profile keeps the first handler, which the profile owns as its
    // parent.
    if (profile.urlSchemeHandler(kPageScheme)) return;
    profile.installUrlSchemeHandler(kPageScheme, new PageSchemeHandler(&profile));
}

void servePages(const std::string& host, const std::string& assetFolder)
{
    const QString real = QDir(QString::fromStdString(assetPath(assetFolder))).canonicalPath();
    // QUrl gives hosts in lower case, so the key must match. Serving a host again replaces its
    // folder; a folder that does not exist changes nothing.
    if (!real.isEmpty()) servedFolders().insert(QString::fromStdString(host).toLower(), real);
}

}  // namespace tk
