// One instance per user without a session bus, on a real runtime folder:
// the first claim listens, a later one hands its request over, a crashed
// holder's socket is taken over, and folders others could enter are refused.
#include "platform/instance_socket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace platform {
namespace {

using Outcome = InstanceClaim::Outcome;

// Each test runs against a private runtime folder named in XDG_RUNTIME_DIR, so it can't meet the
// sockets of a real session or of another test. The variable belongs to the whole process, which
// is why TearDown puts it back.
class InstanceSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array. The
        // folder comes out with mode 0700, which the claims need, as a folder others may enter is
        // refused.
        char tmpl[] = "/tmp/zelko-runtime-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        runtime_ = tmpl;
        const char* before = std::getenv("XDG_RUNTIME_DIR");
        // The text is copied because setenv may invalidate the pointer from getenv. nullopt keeps
        // "not set" apart from "set but empty", so TearDown can restore either.
        saved_ = before ? std::optional<std::string>(before) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override
    {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        // With an error_code, remove_all reports a failure instead of throwing, so a failed
        // clean-up can't fail the test.
        std::error_code ec;
        fs::remove_all(runtime_, ec);
    }

    // The server takes what knocks until it has a request or `ms` pass.
    static std::future<std::optional<InstanceRequest>> serve(InstanceServer& server, int ms = 5000)
    {
        // A claim holds its own thread until it has an outcome, so the server needs another. The
        // lambda keeps only a reference: the server must outlive the future, whose destructor
        // waits for the thread.
        return std::async(std::launch::async, [&server, ms] {
            // The deadline is checked only between takes. With 5000 ms, a take begun at 4.9 s that
            // uses its full 500 ms ends at about 5.4 s.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < deadline) {
                // An empty take may be a quiet spell or a knock that was turned away, so the loop
                // goes on instead of giving up.
                if (auto r = server.take(500ms)) return r;
                std::this_thread::sleep_for(5ms);
            }
            return std::optional<InstanceRequest>();
        });
    }

    fs::path runtime_;
    std::optional<std::string> saved_;
};

TEST_F(InstanceSocketTest, TheFirstListensAndALaterStartHandsItsFilesOver)
{
    InstanceClaim first = claimInstance("Zelvora", {}, 2s);
    ASSERT_EQ(first.outcome, Outcome::First) << first.why;
    ASSERT_TRUE(first.server.listening());
    const fs::path folder = runtime_ / "zelko";
    // perms::all covers the nine read, write and enter bits (0777). The folder must be exactly
    // 0700, and the socket below exactly 0600.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_socket(folder / "Zelvora.socket"));
    EXPECT_EQ(fs::status(folder / "Zelvora.socket").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Names as a file system has them: spaces, quotes, a line break, bytes that are not UTF-8.
    const InstanceRequest files{{"/m/a b.mp3", "/m/\"q\"\n.mp3", "/m/\xff\xfe.wav"}};
    // Serving has to begin before the claim: a take placed after it would come only once the claim
    // had run out of patience.
    auto taken = serve(first.server);
    InstanceClaim second = claimInstance("Zelvora", files, 2s);
    EXPECT_EQ(second.outcome, Outcome::HandedOver) << second.why;
    EXPECT_FALSE(second.server.listening());
    // The names must come back byte for byte, so any re-encoding of \xff\xfe or loss of the line
    // break shows here.
    EXPECT_EQ(taken.get(), files);

    // With no files the request is to show the running one.
    auto shown = serve(first.server);
    EXPECT_EQ(claimInstance("Zelvora", {}, 2s).outcome, Outcome::HandedOver);
    // An empty request inside the optional differs from the nullopt that serve returns when time
    // runs out, so this proves that a request arrived.
    EXPECT_EQ(shown.get(), InstanceRequest{});

    // Each program holds its own name.
    EXPECT_EQ(claimInstance("Brenvik", {}, 2s).outcome, Outcome::First);
}

TEST_F(InstanceSocketTest, AnEndedOrCrashedHolderNeverBlocksTheNextStart)
{
    {
        // The claim lives only to the closing brace; its destructor has run by the time the socket
        // is looked for.
        InstanceClaim ended = claimInstance("Brenvik", {}, 2s);
        ASSERT_EQ(ended.outcome, Outcome::First);
    }
    EXPECT_FALSE(fs::exists(runtime_ / "zelko" / "Brenvik.socket")) << "an orderly end takes its socket";

    // A holder killed outright leaves its socket behind; its lock goes with it.
    const pid_t child = ::fork();
    if (child == 0) {
        // _exit skips destructors and exit handlers, so the claim gets no orderly end. It also
        // keeps the child from running the rest of the tests; the outcome travels back as exit
        // status 0 or 1.
        InstanceClaim crashed = claimInstance("Brenvik", {}, 2s);
        ::_exit(crashed.outcome == Outcome::First ? 0 : 1);
    }
    int status = 0;
    // The child must be gone before the next claim, or the two would race for the name.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without a leftover socket the claim below would merely repeat the ordinary first start.
    ASSERT_TRUE(fs::is_socket(runtime_ / "zelko" / "Brenvik.socket")) << "the crash left its socket";

    InstanceClaim next = claimInstance("Brenvik", {}, 2s);
    EXPECT_EQ(next.outcome, Outcome::First) << next.why;
    auto taken = serve(next.server);
    EXPECT_EQ(claimInstance("Brenvik", {}, 2s).outcome, Outcome::HandedOver)
        << "the new socket is the one that listens";
    EXPECT_TRUE(taken.get().has_value());
}

TEST_F(InstanceSocketTest, AHolderThatNeverAnswersIsReportedWithinThePatience)
{
    InstanceClaim first = claimInstance("Nimbrel", {}, 2s);
    ASSERT_EQ(first.outcome, Outcome::First);
    // Nobody takes the connection: the knock waits out its patience and says so.
    const auto start = std::chrono::steady_clock::now();
    // The server is listening, so the connection itself can succeed; what is missing is an answer,
    // which separates NoAnswer from HandedOver.
    InstanceClaim second = claimInstance("Nimbrel", {{"/m/a.mp3"}}, 300ms);
    EXPECT_EQ(second.outcome, Outcome::NoAnswer);
    EXPECT_FALSE(second.why.empty());
    // The limit is ten times the 300 ms of patience: room for a busy machine, yet short enough to
    // catch a claim that hangs on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(InstanceSocketTest, WhatIsNotARequestIsTurnedAwayAndTheServerCarriesOn)
{
    InstanceClaim first = claimInstance("Zelvora", {}, 2s);
    ASSERT_EQ(first.outcome, Outcome::First);
    const std::string path = (runtime_ / "zelko" / "Zelvora.socket").string();
    // In turn: nothing at all, a relative path, a number where a quoted name belongs, a missing
    // closing "end", and another protocol.
    const char* const junk[] = {
        "",
        "zelko-state 1\nfile \"relative/a.mp3\"\nend\n",
        "zelko-state 1\nfile 3\nend\n",
        "zelko-state 1\nfile \"/m/a.mp3\"\n",
        "GET / HTTP/1.0\r\n\r\n",
    };
    for (const char* bytes : junk) {
        SCOPED_TRACE(bytes);
        // A bare socket is used because claimInstance writes its own well-formed request and could
        // not send these bytes.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // snprintf ends the text within sun_path. The path here has 46 characters, for example
        // /tmp/zelko-runtime-abcdef/zelko/Zelvora.socket, and fits the 108 bytes Linux gives.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end the whole
        // test program.
        ASSERT_EQ(::send(fd, bytes, std::strlen(bytes), MSG_NOSIGNAL), static_cast<ssize_t>(std::strlen(bytes)));
        ::shutdown(fd, SHUT_WR);
        // The kernel queues the connection and its bytes before anyone accepts, so take can run on
        // this same thread. The shutdown above marks the end of input, which matters most for the
        // empty case.
        EXPECT_FALSE(first.server.take(500ms).has_value());
        char answer[64];
        // Zero means the server closed without sending a byte; an answer would give a positive
        // count and an error -1.
        EXPECT_EQ(::recv(fd, answer, sizeof answer, 0), 0) << "no answer to what is not a request";
        ::close(fd);
    }
    auto taken = serve(first.server);
    EXPECT_EQ(claimInstance("Zelvora", {{"/m/a.mp3"}}, 2s).outcome, Outcome::HandedOver);
    EXPECT_EQ(taken.get(), (InstanceRequest{{"/m/a.mp3"}}));
}

TEST_F(InstanceSocketTest, OnlyAFolderTheUserAloneCanEnterIsUsed)
{
    struct Case {
        const char* what;
        // Spoils the good folder that SetUp has just made in one respect, so a refusal can be put
        // down to that.
        std::function<void()> make;
        bool needsRoot = false;  // to hand a folder to another user
    };
    const Case cases[] = {
        {"no runtime folder named", [] { ::unsetenv("XDG_RUNTIME_DIR"); }},
        {"a relative one", [] { ::setenv("XDG_RUNTIME_DIR", "run/user", 1); }},
        {"a runtime folder others may enter",
         [this] { fs::permissions(runtime_, fs::perms::owner_all | fs::perms::others_exec); }},
        {"its zelko folder open to the group",
         [this] {
             fs::create_directory(runtime_ / "zelko");
             fs::permissions(runtime_ / "zelko", fs::perms::owner_all | fs::perms::group_all);
         }},
        {"its zelko folder a link elsewhere",
         [this] {
             fs::create_directory(runtime_ / "elsewhere");
             // The link's target is the user's own and has mode 0700, so the link itself is the
             // only ground for refusal.
             fs::permissions(runtime_ / "elsewhere", fs::perms::owner_all);
             fs::create_directory_symlink(runtime_ / "elsewhere", runtime_ / "zelko");
         }},
        {"its zelko folder another user's",
         [this] {
             fs::create_directory(runtime_ / "zelko");
             // The mode is the accepted 0700, which leaves the owner as the only ground for
             // refusal.
             fs::permissions(runtime_ / "zelko", fs::perms::owner_all);
             ASSERT_EQ(::chown((runtime_ / "zelko").c_str(), 65534, 65534), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        // Giving a folder away takes root, so an ordinary user's run passes over this case.
        if (c.needsRoot && ::geteuid() != 0) continue;
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh folder. TearDown must come first: it restores the
        // original variable, which SetUp then saves again; the other way round, SetUp would save
        // the test's own folder as the original.
        TearDown();
        SetUp();
        c.make();
        InstanceClaim claim = claimInstance("Brenvik", {}, 1s);
        EXPECT_EQ(claim.outcome, Outcome::Unavailable);
        EXPECT_FALSE(claim.server.listening());
        EXPECT_FALSE(claim.why.empty());
    }
}

TEST(InstanceRequest, ReadsBackWhatWasWrittenAndNothingElse)
{
    // The space and the backslash test the quoting in both directions.
    const InstanceRequest r{{"/a", "/b c/\\d"}};
    EXPECT_EQ(parseInstanceRequest(formatInstanceRequest(r)), r);
    EXPECT_EQ(parseInstanceRequest(formatInstanceRequest({})), InstanceRequest{});
    // In turn: no text, a header without "end", an empty name, and an extra word after a name.
    for (const char* bad :
         {"", "zelko-state 1\n", "zelko-state 1\nfile \"\"\nend\n", "zelko-state 1\nfile \"/a\" 2\nend\n"})
        EXPECT_FALSE(parseInstanceRequest(bad).has_value()) << bad;
}

}  // namespace
}  // namespace platform
