// Paints the media engine's pictures into windows, for a video that cannot
// draw into one itself: on Wayland, where a window's surface is the
// toolkit's alone, and wherever every sink that draws has failed.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <map>
#include <mutex>

#include "platform/display.h"
#include "toolkit/internal.h"

namespace tk::detail {
namespace {

// The picture, over the window's face, in the area the video was put at.
class PictureSurface final : public QWidget {
public:
    explicit PictureSurface(QWidget* window) : QWidget(window)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks and menus stay the window's
        setGeometry(window->rect());
    }
    void setPicture(QImage picture)
    {
        picture_ = std::move(picture);
        if (!placed_ && geometry() != parentWidget()->rect()) setGeometry(parentWidget()->rect());
        show();
        raise();
        update();
    }
    void place(const QRect& area)
    {
        placed_ = true;
        setGeometry(area);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (picture_.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), picture_);
    }

private:
    QImage picture_;
    bool placed_ = false;  // until the video is put somewhere, it fills the window
};

// Pixels shared with the engine, released when Qt lets go of the image.
QImage wrap(platform::Picture& picture)
{
    auto* owner = new std::shared_ptr<const void>(std::move(picture.owner));
    return QImage(
        picture.pixels, picture.width, picture.height, picture.stride, QImage::Format_RGB32,
        [](void* held) { delete static_cast<std::shared_ptr<const void>*>(held); }, owner);
}

class Host final : public platform::PictureHost {
public:
    void show(std::uintptr_t window, platform::Picture picture) override
    {
        const std::lock_guard<std::mutex> lock(guard_);
        if (closed_) return;
        newest_[window] = std::move(picture);
        if (posted_) return;
        posted_ = true;
        // Pictures come from the engine's threads; widgets live on Qt's.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { deliver(); }, Qt::QueuedConnection);
    }
    void place(std::uintptr_t window, platform::Area area) override
    {
        if (PictureSurface* surface = surfaceFor(window)) surface->place({area.x, area.y, area.width, area.height});
    }
    void withdraw(std::uintptr_t window) override
    {
        {
            const std::lock_guard<std::mutex> lock(guard_);
            newest_.erase(window);
        }
        if (auto it = surfaces_.find(window); it != surfaces_.end()) {
            delete it->second.data();
            surfaces_.erase(it);
        }
    }
    void close()
    {
        const std::lock_guard<std::mutex> lock(guard_);
        closed_ = true;
        newest_.clear();
    }

private:
    void deliver()
    {
        std::map<std::uintptr_t, platform::Picture> pictures;
        {
            const std::lock_guard<std::mutex> lock(guard_);
            pictures.swap(newest_);
            posted_ = false;
        }
        for (auto& [window, picture] : pictures)
            if (PictureSurface* surface = surfaceFor(window)) surface->setPicture(wrap(picture));
    }
    PictureSurface* surfaceFor(std::uintptr_t window)
    {
        QPointer<PictureSurface>& surface = surfaces_[window];
        if (surface) return surface;
        Window* w = windowByHandle(window);
        if (!w || !w->impl().widget) return nullptr;
        surface = new PictureSurface(w->impl().widget);
        return surface;
    }

    std::mutex guard_;
    std::map<std::uintptr_t, platform::Picture> newest_;  // by window, not yet painted
    bool posted_ = false;
    bool closed_ = false;
    std::map<std::uintptr_t, QPointer<PictureSurface>> surfaces_;  // Qt's thread only
};

Host& host()
{
    static Host h;
    return h;
}

platform::NativeDisplay qtDisplay()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return {platform::DisplayKind::X11, reinterpret_cast<std::uintptr_t>(x11->display())};
    // Qt keeps its Wayland connection to itself; pictures are painted here.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return {platform::DisplayKind::Wayland, 0};
    return {};
}

}  // namespace

void connectVideoOutput() { platform::useDisplay(qtDisplay(), &host()); }

void disconnectVideoOutput()
{
    host().close();
    platform::useDisplay({}, nullptr);
}

}  // namespace tk::detail
