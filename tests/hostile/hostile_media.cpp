// Damaged media through the real engine.
//
//   hostile_media mutate SEED OUT NUMBER   writes SEED with damage chosen by NUMBER
//   hostile_media play FILE [SECONDS]      open, play, seek to the middle, status, close
//
// `play` prints one line of figures. Each step has a deadline of its own; a
// step that overruns it is a hang: the line says which step, and the exit
// code is 3. An open that is refused is a fine answer for a damaged file, as
// long as it comes back within ten seconds (exit code 2 when it does not).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/media.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

// --- Damage -----------------------------------------------------------------

void flipBytes(Bytes& b, std::mt19937& rng)
{
    const int flips = 1 + static_cast<int>(rng() % 16);
    for (int i = 0; i < flips; ++i) b[rng() % b.size()] ^= static_cast<unsigned char>(1 + rng() % 255);
}

void truncate(Bytes& b, std::mt19937& rng) { b.resize(1 + rng() % b.size()); }

// Two stretches of the same length change places: headers land in the data
// and the data in the headers.
void swapChunks(Bytes& b, std::mt19937& rng)
{
    const size_t len = 1 + rng() % std::max<size_t>(1, b.size() / 8);
    if (len * 2 > b.size()) return flipBytes(b, rng);
    const size_t a = rng() % (b.size() - 2 * len + 1);
    const size_t c = a + len + rng() % (b.size() - a - 2 * len + 1);
    std::swap_ranges(b.begin() + a, b.begin() + a + len, b.begin() + c);
}

// Sizes and counts near a header are where parsers trust the file most.
void poisonHeader(Bytes& b, std::mt19937& rng)
{
    static const unsigned char values[] = {0x00, 0x7F, 0x80, 0xFF};
    const size_t span = std::min<size_t>(b.size(), 512);
    for (int i = 0; i < 4; ++i) b[rng() % span] = values[rng() % 4];
}

int mutate(const char* seed, const char* out, unsigned long number)
{
    std::ifstream in(seed, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "hostile_media: cannot read %s\n", seed);
        return 1;
    }
    std::mt19937 rng(static_cast<std::mt19937::result_type>(number));
    using Damage = void (*)(Bytes&, std::mt19937&);
    static const Damage kinds[] = {flipBytes, truncate, swapChunks, poisonHeader};
    // One to three kinds of damage on top of each other.
    const int rounds = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < rounds && !bytes.empty(); ++i) kinds[rng() % std::size(kinds)](bytes, rng);
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return 0;
}

// --- Playing ----------------------------------------------------------------

// Ends the process when a step runs past its deadline: a command that never
// returns cannot be waited out any other way.
class Watchdog {
public:
    Watchdog() : thread_([this] { watch(); }) { thread_.detach(); }
    void step(const char* name, std::chrono::seconds limit)
    {
        name_ = name;
        deadline_ = (Clock::now() + limit).time_since_epoch().count();
    }

private:
    void watch()
    {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (Clock::now().time_since_epoch().count() > deadline_.load()) {
                std::printf("hang in %s\n", name_.load());
                std::fflush(stdout);
                std::_Exit(3);
            }
        }
    }
    std::atomic<const char*> name_{"start"};
    std::atomic<Clock::rep> deadline_{(Clock::now() + std::chrono::seconds(30)).time_since_epoch().count()};
    std::thread thread_;
};

struct Answer {
    int code;
    std::string reply;
};

Answer send(const std::string& command)
{
    char reply[128];
    const int code = platform::mciSendString(command, reply, sizeof reply, 0);
    return {code, reply};
}

long long number(const std::string& text)
{
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0' && !text.empty() ? v : -1;
}

int play(const std::string& file, double seconds)
{
    // Never destroyed: its thread watches the process's exit too.
    static Watchdog& dog = *new Watchdog;
    dog.step("open", std::chrono::seconds(30));
    const auto opening = Clock::now();
    const Answer opened = send("open \"" + file + "\" alias hostile");
    const auto openMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - opening).count();
    std::printf("open %d %lld ms", opened.code, static_cast<long long>(openMs));
    if (opened.code == 0) {
        dog.step("play", std::chrono::seconds(10));
        const int played = send("play hostile").code;
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            dog.step("status while playing", std::chrono::seconds(10));
            send("status hostile position");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        dog.step("seek", std::chrono::seconds(10));
        const long long length = number(send("status hostile length").reply);
        const int sought = send("seek hostile to " + std::to_string(std::max(0LL, length / 2))).code;
        dog.step("status", std::chrono::seconds(10));
        const Answer mode = send("status hostile mode");
        const Answer position = send("status hostile position");
        std::printf(" play %d length %lld seek %d mode %s position %s", played, length, sought, mode.reply.c_str(),
                    position.reply.c_str());
    }
    dog.step("close", std::chrono::seconds(10));
    const int closed = send("close all").code;
    std::printf(" close %d\n", closed);
    std::fflush(stdout);
    dog.step("exit", std::chrono::seconds(10));
    if (closed != 0) return 4;
    return openMs > 10000 ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "mutate" && argc == 5) return mutate(argv[2], argv[3], std::strtoul(argv[4], nullptr, 10));
    if (verb == "play" && (argc == 3 || argc == 4)) return play(argv[2], argc == 4 ? std::atof(argv[3]) : 1.0);
    std::fprintf(stderr, "usage: hostile_media mutate SEED OUT NUMBER | play FILE [SECONDS]\n");
    return 64;
}
