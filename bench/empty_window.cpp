// The start-up peer: the least a Qt Widgets program does to show one empty
// window of the player's size.
#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include <cstdio>

namespace {
class Empty : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!painted_) std::fprintf(stderr, "zelko-shown %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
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
    return app.exec();
}
