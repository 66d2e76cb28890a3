/*
 * Opens private connections to the session bus: a caller takes a name from newConnectionName(),
 * connects under it, and later disconnects by the same name.
 */
#include "toolkit/session_bus.h"

#include <QFileInfo>

namespace tk::detail {

QDBusConnection connectSessionBus(const QString& name)
{
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // A set address always wins; the socket is tried only if it exists.
    if (address.isEmpty() && !runtime.isEmpty() && QFileInfo(QFile::decodeName(runtime + "/bus")).exists())
        address = "unix:path=" + runtime + "/bus";
    return QDBusConnection::connectToBus(QString::fromUtf8(address), name);
}

QString newConnectionName(const char* prefix)
{
    // One count for all prefixes: "a-1" is followed by "b-2".
    static int n = 0;
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(++n);
}

}  // namespace tk::detail
