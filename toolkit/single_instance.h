// One instance of each program per user session. The first start claims the
// program's name and keeps it while it runs; a later start hands what it was
// started for to the first and ends.
//
// On the session bus, where there is one, the name is org.zelko.NAME, and
// the first instance answers the desktop's application interface
// (org.freedesktop.Application: Activate, and Open with file: addresses) at
// /org/zelko/NAME. Without a bus, the runtime folder's socket carries the
// same requests (platform/instance_socket.h). With neither, every start runs
// on its own, as a start with --new-instance does.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/instance_socket.h"

namespace tk {

using InstanceRequest = platform::InstanceRequest;

class SingleInstance {
public:
    // Claims `name` ("Zelvora": letters and digits) for this session, or hands
    // `request` to the instance that holds it. The Application must exist.
    SingleInstance(const std::string& name, const InstanceRequest& request);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Another instance runs: this start has handed its request over (exit
    // code 0) or could not get an answer in time (1, said on stderr); either
    // way the program ends here with exitCode().
    bool anotherRuns() const;
    int exitCode() const;

    // What later starts ask, delivered on the event loop once they have been
    // answered, so that they end before the work is done; what came while the
    // program was still starting, once this is set.
    void onRequest(std::function<void(const InstanceRequest&)> f);

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace tk
