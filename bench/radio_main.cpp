// bench_radio ADDRESS [SECONDS [ADDRESS SECONDS]...]: plays each ADDRESS in
// turn through the net bar's radio (the same session the bar drives) for its
// SECONDS (default 30), printing each change of its status with the
// milliseconds since the start.
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/radio.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_radio ADDRESS [SECONDS]\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto session = platform::radio::openSession("Nimbrel");
    if (!session) return 1;
    platform::radio::Status shown;
    shown.state = platform::radio::State::Failed;  // so that the first status prints
    for (int arg = 1; arg < argc; arg += 2) {
        session->play(argv[arg]);
        const auto seconds = std::chrono::seconds(arg + 1 < argc ? std::atoi(argv[arg + 1]) : 30);
        const auto began = Clock::now();
        while (Clock::now() - began < seconds) {
            pollfd p{session->descriptor(), POLLIN, 0};
            ::poll(&p, 1, 200);
            const platform::radio::Status s = session->status();
            if (s.state == shown.state && s.title == shown.title && s.problem == shown.problem &&
                static_cast<int>(s.position) == static_cast<int>(shown.position))
                continue;
            shown = s;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            std::printf(
                "%lld state %d problem %d http %d position %.1f length %.1f title \"%s\" station \"%s\" at %s\n",
                static_cast<long long>(ms), static_cast<int>(s.state), static_cast<int>(s.problem), s.httpStatus,
                s.position, s.length, s.title.c_str(), s.station.c_str(), s.address.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
