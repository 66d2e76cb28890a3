// The radio's thread: takes what the inbox holds, hands it to the tuner, and
// publishes the tuner's status to the program behind one descriptor. The
// module's entry point makes one.
#include <sys/eventfd.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/radio_tuner.h"
#include "platform/unique_fd.h"

namespace platform::radio {

namespace {

// The program's calls only post a command or copy published_, so the tuner is touched by the
// worker thread alone and needs no lock of its own.
class RadioSession final : public Session {
public:
    explicit RadioSession(std::string soundClient)
        : soundClient_(std::move(soundClient)),
          inbox_(std::make_shared<Inbox>()),
          changed_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
          worker_([this] { run(); })
    {}

    ~RadioSession() override
    {
        // Quit makes run() return. The join has to come before this body ends, because the members
        // the thread uses are destroyed right after it.
        post({Verb::Quit});
        worker_.join();
    }

    void play(const std::string& typed) override { post({Verb::Play, typed}); }
    void pause() override { post({Verb::Pause}); }
    void resume() override { post({Verb::Resume}); }
    void stop() override { post({Verb::Stop}); }
    void setVolume(int percent) override { post({Verb::Volume, {}, percent}); }

    // Empties the counter before copying the status: a change published in between leaves the
    // descriptor ready and costs one spare call, where the other order could swallow its signal.
    Status status() override
    {
        std::uint64_t count = 0;
        if (::read(changed_.get(), &count, sizeof count) < 0) count = 0;  // quiet again, news or not
        const std::lock_guard<std::mutex> hold(lock_);
        return published_;
    }

    // Readable from the moment a changed status is published until status() is next called.
    int descriptor() const override { return changed_.get(); }

private:
    void post(Command command) { inbox_->postCommand(std::move(command)); }

    void publish(const Status& status)
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (status == published_) return;
            // Stored before the counter is raised, so whoever the descriptor wakes finds the new
            // status.
            published_ = status;
        }
        const std::uint64_t one = 1;
        if (::write(changed_.get(), &one, sizeof one) < 0) return;  // the counter is full: it reads ready anyway
    }

    // Commands already taken into batch_ count as well as those the inbox signals. run() pops an
    // item before handing it on, so the command being carried out does not interrupt itself.
    bool transportWaiting()
    {
        if (g_cancellable_is_cancelled(inbox_->transportWaiting())) return true;
        for (const InboxItem& item : batch_)
            if (item.isCommand && item.command.transport()) return true;
        return false;
    }

    void run()
    {
        Tuner tuner(
            inbox_, inbox_->transportWaiting(), [this] { return transportWaiting(); },
            [this](const Status& s) { publish(s); }, soundClient_);
        for (;;) {
            batch_ = inbox_->take(tuner.wakeAt());
            while (!batch_.empty()) {
                InboxItem item = std::move(batch_.front());
                batch_.pop_front();
                if (item.isCommand && item.command.verb == Verb::Quit) return;
                if (item.isCommand)
                    tuner.command(item.command);
                else
                    tuner.message(item.message.get(), item.generation);
            }
            // Comes after the whole batch, so a burst of messages ends in a single publish here.
            tuner.tick();
            publish(tuner.status());
        }
    }

    const std::string soundClient_;
    std::shared_ptr<Inbox> inbox_;
    OwnedFd changed_;
    std::mutex lock_;
    Status published_;
    std::deque<InboxItem> batch_;  // the radio's thread only
    std::thread worker_;           // last: it starts on the members above
};

}  // namespace

}  // namespace platform::radio

extern "C" __attribute__((visibility("default"))) platform::radio::Session* zelko_radio_open(const char* soundClient)
{
    // The caller owns the session; deleting it stops and joins the thread.
    return new platform::radio::RadioSession(soundClient ? soundClient : "");
}
