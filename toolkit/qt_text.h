// Between the programs' UTF-8 strings and Qt's. Private to toolkit/.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace tk {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

// The native path a file: address names on this machine, byte for byte: a
// name that is not UTF-8 travels percent-encoded, which QUrl would not give
// back whole. Null for another scheme or another machine's file.
inline std::optional<std::string> localFileOfUri(QByteArray uri)
{
    uri = uri.trimmed();
    if (!uri.toLower().startsWith("file://")) return std::nullopt;
    const QByteArray rest = uri.mid(7);
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0) return std::nullopt;
    const QByteArray host = rest.left(slash);
    if (!host.isEmpty() && host != "localhost") return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(rest.mid(slash));
    return std::string(path.constData(), static_cast<size_t>(path.size()));
}

// The file: address of a native path, every byte that needs it percent-encoded.
inline QString uriOfLocalFile(const std::string& path)
{
    return QStringLiteral("file://") +
           QString::fromLatin1(QByteArray(path.data(), static_cast<qsizetype>(path.size())).toPercentEncoding("/"));
}

}  // namespace tk
