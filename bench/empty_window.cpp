// The start-up peer: the least a Qt Widgets program does to show one empty
// window of the player's size. With ZELKO_EMPTY_TICK_MS set it also wakes
// on a timer that does nothing: the least a program polling at that rate costs.
// With ZELKO_EMPTY_TEXT set it also shows the four texts of the player's
// window at its start, in the faces and sizes the player draws them with,
// unhinted as there: the least any window showing them pays for its fonts.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {
class Empty : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        // Once the first frame is done, as the player reports it.
        if (!painted_)
            QTimer::singleShot(0, this, [] {
                std::fprintf(stderr, "zelko-shown %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            });
        painted_ = true;
    }

private:
    bool painted_ = false;
};

// Copied, not linked, so that the peer stays a bare Qt program: the captions
// are the main window's in player/forms.cpp, the faces those its form faces
// stand for in toolkit/fonts.cpp. Change them with those.
struct Text {
    const char* face;  // the installed face the player's form face stands for
    int pixels;
    const char* text;
};
const Text kTexts[] = {
    {"WenQuanYi Micro Hei", 29, "00:00:00"},
    {"WenQuanYi Micro Hei Mono", 12, "0小时0分0秒"},
    {"WenQuanYi Zen Hei Mono", 12, "尚未打开任何文件"},
    {"WenQuanYi Zen Hei Mono", 12, "100%速度"},
};

void addTexts(QWidget& window)
{
    int top = 10;
    for (const Text& t : kTexts) {
        auto* label = new QLabel(QString::fromUtf8(t.text), &window);
        QFont font{QString::fromLatin1(t.face)};
        font.setPixelSize(t.pixels);
        font.setHintingPreference(QFont::PreferNoHinting);
        label->setFont(font);
        label->move(10, top);
        top += t.pixels + 6;
    }
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Empty w;
    w.setWindowTitle(QStringLiteral("empty"));
    w.setGeometry(100, 100, 422, 120);
    if (std::getenv("ZELKO_EMPTY_TEXT")) addTexts(w);
    w.show();
    QTimer tick;
    if (const char* ms = std::getenv("ZELKO_EMPTY_TICK_MS")) tick.start(std::atoi(ms));
    return app.exec();
}
