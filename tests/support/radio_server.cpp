/*
 * Runs a Python script as a child process and waits for its "port N" line before the object counts
 * as started. The child is ended and reaped in kill, which the destructor and restart share. The
 * port number survives a kill, and that is how restart can ask for the same one.
 */
#include "tests/support/radio_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace zelko::testing {

std::string RadioServer::mediaFolder() { return ZELKO_RADIO_MEDIA; }

RadioServer::RadioServer(double titleSeconds) : titleSeconds_(titleSeconds) { launch(0); }

RadioServer::~RadioServer() { kill(); }

std::string RadioServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RadioServer::kill()
{
    // A pid of -1 must not get through: the system call would take it as every process it may
    // signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) ::close(input_);
    pid_ = -1;
    input_ = -1;
}

void RadioServer::restart()
{
    kill();
    launch(port_);
}

void RadioServer::launch(int port)
{
    int in[2], out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the script; otherwise it would hold
    // the write end of its own input and never see it close. The dup2 copies lose the flag and
    // stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string portText = std::to_string(port), seconds = std::to_string(titleSeconds_);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execlp("python3", "python3", ZELKO_RADIO_SERVER, "--media", ZELKO_RADIO_MEDIA, "--port", portText.c_str(),
                 "--title-seconds", seconds.c_str(), "--until-stdin-closes", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    // The first start makes the sound files: give it time.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char c;
        // End of output, as when python3 cannot be started, stops the wait early.
        if (::read(out[0], &c, 1) != 1) break;
        line += c;
    }
    ::close(out[0]);
    if (std::sscanf(line.c_str(), "port %d", &port_) != 1) {
        // A throw out of the constructor skips the destructor, so the child is ended here.
        kill();
        throw std::runtime_error("the test radio did not start: " + line);
    }
}

}  // namespace zelko::testing
