// The remote's method and property tables without a bus: a call made in the
// process is answered as the bus would have it answered, by the program's
// own handlers. For driving every name and value a client could send.
#pragma once

#include <QDBusMessage>

#include "toolkit/media_remote.h"

namespace tk {

// What the remote sends back for `call`, with its signature read from the
// arguments as the bus would write it, and what it announces after. An
// invalid message for an interface that is not the remote's (the bus
// library answers those itself); an error for an argument no bus carries.
QDBusMessage answerCall(MediaRemote& remote, const QDBusMessage& call);

}  // namespace tk
