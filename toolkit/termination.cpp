#include "toolkit/termination.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace tk::detail {

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};
// A modal window that will not close keeps the program from its end; past
// this, the request ends the process as it would have at once.
constexpr int kGraceMs = 2000;

// The handler's one way out: the signal's number in a pipe the event loop watches.
int wakeFd = -1;

void noteSignal(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(wakeFd, &byte, 1);
}

// Runs `end` once only the program's own loop runs: a modal dialog's handler
// would go on after its window had gone. Each open dialog is closed as its
// close box closes it (a question is answered no).
void endOnceUnwound(const std::function<void()>& end)
{
    if (QThread::currentThread()->loopLevel() <= 1) {
        end();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    QTimer::singleShot(20, [end] { endOnceUnwound(end); });
}

}  // namespace

struct TerminationWatch::Impl {
    int fds[2] = {-1, -1};
    std::array<struct sigaction, kSignals.size()> before{};
    std::array<bool, kSignals.size()> watched{};
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> grace;

    void restore()
    {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            if (std::exchange(watched[i], false)) ::sigaction(kSignals[i], &before[i], nullptr);
    }
    void watch()
    {
        struct sigaction on {};
        on.sa_handler = noteSignal;
        on.sa_flags = SA_RESTART;
        sigemptyset(&on.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            // A signal the program was started to ignore (under nohup, say) stays ignored.
            if (::sigaction(kSignals[i], nullptr, &before[i]) != 0 || before[i].sa_handler == SIG_IGN) continue;
            watched[i] = ::sigaction(kSignals[i], &on, nullptr) == 0;
        }
    }
    // The first request: the program ends in its own way, and the next one, or the grace's end, ends it outright.
    int takeSignal()
    {
        unsigned char bytes[16];
        int signal = SIGTERM;
        for (ssize_t n; (n = ::read(fds[0], bytes, sizeof bytes)) > 0;) signal = bytes[n - 1];
        restore();
        notifier->setEnabled(false);
        return signal;
    }
};

TerminationWatch::TerminationWatch(std::function<void()> end) : d_(std::make_unique<Impl>())
{
    // One watch at a time owns the handlers.
    if (wakeFd >= 0 || ::pipe2(d_->fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeFd = d_->fds[1];
    d_->watch();
    d_->notifier = std::make_unique<QSocketNotifier>(d_->fds[0], QSocketNotifier::Read);
    QObject::connect(d_->notifier.get(), &QSocketNotifier::activated, d_->notifier.get(), [this, end = std::move(end)] {
        const int signal = d_->takeSignal();
        d_->grace = std::make_unique<QTimer>();
        d_->grace->setSingleShot(true);
        QObject::connect(d_->grace.get(), &QTimer::timeout, [signal] { ::raise(signal); });
        d_->grace->start(kGraceMs);
        endOnceUnwound(end);
    });
}

TerminationWatch::~TerminationWatch()
{
    d_->grace.reset();
    d_->notifier.reset();
    d_->restore();
    if (d_->fds[1] >= 0 && wakeFd == d_->fds[1]) wakeFd = -1;
    for (int fd : d_->fds)
        if (fd >= 0) ::close(fd);
}

}  // namespace tk::detail
