// The test radio station (tests/support/radio_server.py) as a process the
// test owns: started on a free port, killed and started again on the same
// one, gone with the test.
#pragma once

#include <sys/types.h>

#include <string>

namespace zelko::testing {

class RadioServer {
public:
    // Starts it; its sound files are made in the build tree the first time.
    explicit RadioServer(double titleSeconds = 1.0);
    ~RadioServer();
    RadioServer(const RadioServer&) = delete;
    RadioServer& operator=(const RadioServer&) = delete;

    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    // The folder of its sound files.
    static std::string mediaFolder();

    // As a crash does: at once, with every connection dropped.
    void kill();
    // Again, on the port it had.
    void restart();

private:
    void launch(int port);

    double titleSeconds_;
    pid_t pid_ = -1;
    int port_ = 0;
    int input_ = -1;  // its standard input: it ends when this closes
};

}  // namespace zelko::testing
