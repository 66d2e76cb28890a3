// A window's pictures decoded on a thread of its own while the window is
// built: decoding is most of what building it costs.
#include <QAccessible>
#include <QHash>
#include <QImage>

#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "toolkit/internal.h"
#include "toolkit/toolkit.h"
#include "toolkit/widgets.h"

namespace tk {

namespace detail {

namespace {

struct Job {
    QString path;
    QSize area;  // empty: the whole picture
    std::promise<QImage> image;
};

struct Ahead {
    QSize area;
    std::shared_future<QImage> image;
};

// One thread through the pictures, in the order the window asks for them.
class Worker {
public:
    explicit Worker(std::vector<Job> jobs) : jobs_(std::move(jobs)), thread_([this] { run(); }) {}
    ~Worker() { thread_.join(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

private:
    void run()
    {
        for (Job& job : jobs_) job.image.set_value(readImage(job.path, job.area));
    }

    std::vector<Job> jobs_;
    std::thread thread_;
};

// Both touched by the GUI thread only; the worker owns its jobs.
QHash<QString, Ahead>& ahead()
{
    static QHash<QString, Ahead> pending;
    return pending;
}

std::vector<std::unique_ptr<Worker>>& workers()
{
    static std::vector<std::unique_ptr<Worker>> running;
    return running;
}

void addJob(std::vector<Job>& jobs, const std::string& asset, QSize area = {})
{
    if (asset.empty()) return;
    const QString path = QString::fromStdString(assetPath(asset));
    // Only PNG: any other kind is read by guessing, which loads Qt's image
    // plugins. A picture decoded already is taken from the cache instead.
    if (!isPng(path) || pictureCached(path) || ahead().contains(path)) return;
    Job& job = jobs.emplace_back(Job{path, area, {}});
    ahead().insert(path, {area, job.image.get_future().share()});
}

}  // namespace

std::optional<QImage> takeDecodedAhead(const QString& path, QSize area)
{
    const auto it = ahead().find(path);
    if (it == ahead().end()) return std::nullopt;
    const Ahead entry = *it;
    ahead().erase(it);
    if (entry.area != area) return std::nullopt;
    return entry.image.get();
}

void dropDecodedAhead()
{
    workers().clear();
    ahead().clear();
}

}  // namespace detail

void decodeAhead(const WindowSpec& form)
{
    std::vector<detail::Job> jobs;
    detail::addJob(jobs, form.icon);
    for (const ControlSpec& c : form.controls) {
        detail::addJob(jobs, c.images.normal);
        detail::addJob(jobs, c.picture);
    }
    // The skin last, wanted at the first frame: the whole picture where the
    // window's outline is cut from it, else the part the window shows.
    detail::addJob(jobs, form.picture,
                   form.cutColour.isSet() ? QSize() : QSize(form.rect.width, form.rect.height));
    if (jobs.empty()) return;
    // Qt's accessibility bridge looks for the session bus at the window's
    // first accessible name, and D-Bus may fork to start one. Looked for
    // before the thread starts, the fork never catches the thread inside an
    // allocator (the sanitizer's does not survive that in the child).
    QAccessible::isActive();
    std::vector<QString> paths;
    for (const detail::Job& job : jobs) paths.push_back(job.path);
    try {
        detail::workers().push_back(std::make_unique<detail::Worker>(std::move(jobs)));
    } catch (const std::system_error&) {
        // No thread to be had: each picture is decoded when it is first wanted.
        for (const QString& path : paths) detail::ahead().remove(path);
    }
}

}  // namespace tk
