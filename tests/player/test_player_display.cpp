// The player's video on the display Qt draws with, on whichever platform
// Qt runs: on X11 (Xvfb, or a compositor's Xwayland) the GL sink is handed
// Qt's own X connection, never one it opens itself or one the environment
// names; on Wayland the picture is painted inside the video window. Run by
// tests/smoke/desktop.sh on the shared X server, and by
// tests/desktop/on_gnome.sh under GNOME's compositor on both platforms.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gst/gl/gl.h>
#include <gst/gst.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display.h"
#include "player/forms.h"
#include "player/video.h"
#include "tests/player/engine_fixture.h"

// After the test framework and Qt: Xlib's macros would clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace zelvora;
namespace fs = std::filesystem;
using zelko::testing::pumpEvents;
using zelko::testing::pumpUntil;

namespace {

// Every GL sink made in this process, whoever made it.
struct GlSinks {
    std::mutex guard;
    std::vector<GstElement*> made;  // a reference held on each
};

GlSinks& glSinks()
{
    static GlSinks sinks;
    return sinks;
}

gboolean noteGlSink(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::string(GST_OBJECT_NAME(factory)) == "glimagesinkelement") {
        const std::lock_guard<std::mutex> lock(glSinks().guard);
        glSinks().made.push_back(GST_ELEMENT(gst_object_ref(element)));
    }
    return TRUE;
}

// Hooked before the engine makes its first sink: every element added to any
// bin passes here.
void watchForGlSinks()
{
    static const bool hooked = [] {
        gst_init(nullptr, nullptr);
        const gpointer bin = g_type_class_ref(GST_TYPE_BIN);
        g_signal_add_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), 0, noteGlSink, nullptr, nullptr);
        g_type_class_unref(bin);
        return true;
    }();
    (void)hooked;
}

bool green(const QColor& c) { return c.green() > 180 && c.red() < 80 && c.blue() < 80; }

// Whether `image` shows the test picture's seven upper bars, left to right,
// across its whole width: white, yellow, cyan, green, magenta, red, blue.
bool showsTheBars(const QImage& image)
{
    static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    if (image.width() < 14 || image.height() < 4) return false;
    for (int i = 0; i < 7; ++i) {
        const QColor seen = image.pixelColor(image.width() * (2 * i + 1) / 14, image.height() * 2 / 5);
        const QColor& want = bars[i];
        if (std::abs(seen.red() - want.red()) > 60 || std::abs(seen.green() - want.green()) > 60 ||
            std::abs(seen.blue() - want.blue()) > 60)
            return false;
    }
    return true;
}

// Whether `image` is green at its centre and near each corner.
bool greenAllOver(const QImage& image)
{
    if (image.width() < 8 || image.height() < 8) return false;
    const int w = image.width(), h = image.height();
    for (const QPoint& p :
         {QPoint(w / 2, h / 2), QPoint(3, 3), QPoint(w - 4, 3), QPoint(3, h - 4), QPoint(w - 4, h - 4)})
        if (!green(image.pixelColor(p))) return false;
    return true;
}

// The shown window of that name: an earlier test's, destroyed, may linger hidden.
QWidget* shownWidgetOf(const char* windowName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QString::fromUtf8(windowName)) return w;
    return nullptr;
}

// The window's own picture as the X server has it (a screen grab reads the
// root window, which a compositor's Xwayland leaves black), read on a
// connection of the test's own.
QImage xImageOf(Display* qtDisplay, std::uintptr_t window)
{
    Display* own = XOpenDisplay(DisplayString(qtDisplay));
    if (!own) return {};
    QImage out;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(own, window, &attributes)) {
        if (XImage* image = XGetImage(own, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)) {
            out = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    out.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
            XDestroyImage(image);
        }
    }
    XCloseDisplay(own);
    return out;
}

// Sets an environment variable for a scope, then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* was = std::getenv(name)) was_ = was;
        setenv(name, value, 1);
    }
    ~ScopedVariable()
    {
        if (was_)
            setenv(name_, was_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> was_;
};

// Where ZELKO_DISPLAY_SHOTS names a folder, a picture the test saw is kept
// there under `name` (the docs' Wayland pictures come from here: nothing
// outside the compositor can grab a Wayland window).
void keepForDocs(const QImage& picture, const char* name)
{
    if (const char* folder = std::getenv("ZELKO_DISPLAY_SHOTS"); folder && *folder)
        picture.save(QString::fromUtf8(folder) + "/" + name);
}

bool onX11() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr; }
bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

class PlayerVideo : public zelvora::testing::RealEnginePlayer {
protected:
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("zelvora-display-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The colour bars: a picture cut, shifted or mirrored does not show them in order.
        clip = (dir / "bars.mp4").string();
        const std::string make =
            "gst-launch-1.0 -q videotestsrc num-buffers=250 pattern=smpte "
            "! video/x-raw,format=I420,width=320,height=240,framerate=25/1 ! openh264enc "
            "! h264parse ! mp4mux ! filesink location='" +
            clip + "' 2>/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override
    {
        watchForGlSinks();
        RealEnginePlayer::SetUp();
    }
    void play()
    {
        open(clip);
        ASSERT_EQ(state().playing, Playing::Yes);
    }

    static inline fs::path dir;
    static inline std::string clip;
};

// The environment names another display than Qt's: the video goes where Qt
// draws all the same, and every GL sink draws on Qt's X server.
TEST_F(PlayerVideo, TheGlSinkDrawsOnQtsXServerWhateverTheEnvironmentSays)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) GTEST_SKIP() << "Qt is not on X11 here";
    const std::string qtServer = DisplayString(x11->display());
    const ScopedVariable elsewhere("DISPLAY", ":4242");
    play();
    // The window as the X server has it shows the picture.
    QImage seen;
    const bool drawn = pumpUntil(
        [&] {
            seen = xImageOf(x11->display(), video->handle());
            return showsTheBars(seen);
        },
        8000);
    if (!drawn) seen.save(QStringLiteral("/tmp/zelvora-display-x11.png"));
    EXPECT_TRUE(drawn) << "the video window does not show the picture; see /tmp/zelvora-display-x11.png";

    const std::lock_guard<std::mutex> lock(glSinks().guard);
    ASSERT_FALSE(glSinks().made.empty()) << "no GL sink was made for the video";
    for (GstElement* sink : glSinks().made) {
        GstGLContext* context = nullptr;
        g_object_get(sink, "context", &context, nullptr);
        if (!context) continue;  // never started
        GstGLDisplay* display = gst_gl_context_get_display(context);
        ASSERT_TRUE(gst_gl_display_get_handle_type(display) & GST_GL_DISPLAY_TYPE_X11)
            << "the GL sink draws on a display of type " << gst_gl_display_get_handle_type(display);
        EXPECT_EQ(DisplayString(reinterpret_cast<Display*>(gst_gl_display_get_handle(display))), qtServer)
            << "the GL sink draws on another X server than Qt's";
        gst_object_unref(display);
        gst_object_unref(context);
    }
}

// The picture painted by the toolkit, as the video window's own grab shows
// it; full screen covers the screen and normal size gives the frame back.
TEST_F(PlayerVideo, OnWaylandThePictureIsPaintedInsideTheVideoWindow)
{
    if (!onWayland()) GTEST_SKIP() << "Qt is not on Wayland here";
    play();
    QWidget* widget = shownWidgetOf(kVideoWindow);
    ASSERT_NE(widget, nullptr);
    QImage seen;
    auto showsPicture = [&] {
        seen = widget->grab().toImage();
        return showsTheBars(seen);
    };
    bool painted = pumpUntil(showsPicture, 8000);
    if (!painted) seen.save(QStringLiteral("/tmp/zelvora-display-wayland.png"));
    ASSERT_TRUE(painted) << "the video window does not show the picture; see /tmp/zelvora-display-wayland.png";
    keepForDocs(seen, "gnome-wayland-video-window.png");
    if (QWidget* panel = shownWidgetOf(kMainWindow)) keepForDocs(panel->grab().toImage(), "gnome-wayland-panel.png");

    main->control("图形按钮3").click();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_TRUE(pumpUntil([&] { return widget->isFullScreen() && widget->size() == screen; }, 5000))
        << "full screen is " << widget->width() << "x" << widget->height();
    // The 4:3 picture keeps its shape on the screen, black bars beside it.
    const tk::Rect area = pictureArea(screen.width(), screen.height(), 320, 240);
    const QRect middle(area.left, area.top, area.width, area.height);
    auto letterboxed = [&] {
        seen = widget->grab().toImage();
        if (seen.size() != screen || !showsTheBars(seen.copy(middle))) return false;
        const int y = screen.height() / 2;
        return area.left < 2 || (seen.pixelColor(area.left / 2, y) == QColor(Qt::black) &&
                                 seen.pixelColor(screen.width() - 1 - area.left / 2, y) == QColor(Qt::black));
    };
    painted = pumpUntil(letterboxed, 5000);
    if (!painted) seen.save(QStringLiteral("/tmp/zelvora-display-wayland-full.png"));
    EXPECT_TRUE(painted) << "the picture does not keep its shape in full screen; see /tmp/zelvora-display-wayland-full.png";

    main->control("图形按钮4").click();
    EXPECT_TRUE(pumpUntil([&] { return !widget->isFullScreen() && widget->size() != screen; }, 5000));
    EXPECT_TRUE(pumpUntil(showsPicture, 5000)) << "the picture is gone after normal size";

    // Closed: the window shows its own face again.
    main->control("图形按钮7").click();
    EXPECT_FALSE(showsTheBars(widget->grab().toImage()));
}

// Pictures handed to the toolkit's host from another thread are painted over
// the window where the video is put, and withdrawn with the device. This is
// the way a video shows when no sink can draw into the window itself.
TEST_F(PlayerVideo, PicturesHandedToTheHostArePaintedWhereTheVideoIsPut)
{
    if (!onX11() && !onWayland()) GTEST_SKIP() << "no window system here";
    platform::PictureHost* host = platform::pictureHost();
    ASSERT_NE(host, nullptr);
    video->setVisible(true);
    QWidget* widget = shownWidgetOf(kVideoWindow);
    ASSERT_NE(widget, nullptr);
    const QImage face = widget->grab().toImage();
    ASSERT_FALSE(greenAllOver(face));

    auto pixels = std::make_shared<std::vector<std::uint32_t>>(64 * 48, 0xff00ff00u);
    const std::uintptr_t handle = video->handle();
    std::thread engine([&] {
        host->show(handle, {64, 48, 64 * 4, reinterpret_cast<const unsigned char*>(pixels->data()), pixels});
    });
    engine.join();
    EXPECT_TRUE(pumpUntil([&] { return greenAllOver(widget->grab().toImage()); }, 3000))
        << "the picture does not fill the window";

    // Put in the left half: the right half shows the window's own face.
    host->place(handle, {0, 0, widget->width() / 2, widget->height()});
    pumpEvents(50);
    const QImage placed = widget->grab().toImage();
    EXPECT_TRUE(green(placed.pixelColor(widget->width() / 4, widget->height() / 2)));
    EXPECT_EQ(placed.pixelColor(widget->width() * 3 / 4, widget->height() / 2),
              face.pixelColor(widget->width() * 3 / 4, widget->height() / 2));

    host->withdraw(handle);
    pumpEvents(50);
    EXPECT_EQ(widget->grab().toImage().pixelColor(widget->width() / 4, widget->height() / 2),
              face.pixelColor(widget->width() / 4, widget->height() / 2));
}

}  // namespace
