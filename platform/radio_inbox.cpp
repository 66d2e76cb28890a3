#include "platform/radio_inbox.h"

#include <utility>

namespace platform::radio {

namespace {

constexpr std::size_t kMostMessages = 512;

// Tags come again; an error, the end, a state or a buffer turning full or
// not full (the only levels the pipeline lets through) does not.
bool mayBeDropped(GstMessage* message) { return GST_MESSAGE_TYPE(message) == GST_MESSAGE_TAG; }

}  // namespace

void Inbox::postCommand(Command command)
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        InboxItem item;
        item.isCommand = true;
        if (command.transport()) g_cancellable_cancel(waiting_.get());
        item.command = std::move(command);
        items_.push_back(std::move(item));
        ++commands_;
    }
    arrived_.notify_one();
}

void Inbox::postMessage(gst::Message message, unsigned generation)
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (items_.size() - commands_ >= kMostMessages && mayBeDropped(message.get())) return;
        InboxItem item;
        item.message = std::move(message);
        item.generation = generation;
        items_.push_back(std::move(item));
    }
    arrived_.notify_one();
}

std::deque<InboxItem> Inbox::take(std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait_until(hold, until, [this] { return !items_.empty(); });
    commands_ = 0;
    // No probe runs while the radio's thread is here.
    g_cancellable_reset(waiting_.get());
    return std::exchange(items_, {});
}

}  // namespace platform::radio
