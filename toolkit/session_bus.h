// The user's session bus, for the toolkit's parts that speak on it. Private to toolkit/.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace tk::detail {

// The session bus of this moment as a private connection named `name`, so
// that it comes and goes with its owner. Without an address, the user bus in
// the runtime folder or none: D-Bus's own fallback would start a bus daemon
// (and fork twice to try) just for this.
QDBusConnection connectSessionBus(const QString& name);

// A connection name no other part of the process uses: "zelko-remote-1".
QString newConnectionName(const char* prefix);

}  // namespace tk::detail
