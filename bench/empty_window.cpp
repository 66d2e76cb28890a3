// The start-up peer: the least a Qt Widgets program does to show one empty
// window of the player's size. With ZELKO_EMPTY_TICK_MS set it also wakes
// on a timer that does nothing: the least a program polling at that rate costs.
#include <QApplication>
#include <QDateTime>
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
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Empty w;
    w.setWindowTitle(QStringLiteral("empty"));
    w.setGeometry(100, 100, 422, 120);
    w.show();
    QTimer tick;
    if (const char* ms = std::getenv("ZELKO_EMPTY_TICK_MS")) tick.start(std::atoi(ms));
    return app.exec();
}
