// The Qt widgets behind the toolkit's controls. Private to toolkit/.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "toolkit/forms.h"

namespace tk::detail {

QPixmap loadPixmap(const std::string& asset);
// The top-left `area` of a picture, decoded afresh.
QPixmap loadPixmapCorner(const std::string& asset, QSize area);
// Drops the decoded pictures; before Qt itself goes.
void clearPixmapCache();
// Whether a picture file is named as PNG, which Qt's own reader reads without guessing.
bool isPng(const QString& path);
// Whether the picture at `path` is decoded already, whole, for the controls to share.
bool pictureCached(const QString& path);
// A picture file decoded, `area` empty for the whole of it; safe off the GUI thread.
QImage readImage(const QString& path, QSize area = {});
// What decodeAhead started for `path`, if it was started for that `area`.
std::optional<QImage> takeDecodedAhead(const QString& path, QSize area);
void dropDecodedAhead();
// A window's icon; a PNG one through the picture cache.
QIcon windowIcon(const std::string& asset);
QColor toColor(const Rgb& rgb);

// A top-level window painted by its background colour and picture.
class FormWidget : public QWidget {
public:
    explicit FormWidget(const WindowSpec& form);

    std::function<bool()> canClose;  // false keeps the window
    std::function<void()> moved, resized, activated, stateChanged;
    bool destroying = false;

    // Runs `f` once the window's first frame is on screen (or a second after
    // the request, for a window that never paints), at once if it already is.
    void afterFirstPaint(std::function<void()> f);

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void runAfterFirstPaint();

    std::string pictureAsset_;
    QPixmap picture_;     // decoded at the first paint: hidden windows never pay for it
    QSize pictureArea_{0, 0};  // the part of the picture decoded, from its top-left corner
    bool pictureCentred_ = false;
    QColor background_;
    bool draggable_ = false;
    bool dragging_ = false;
    bool painted_ = false;
    QPoint dragOffset_;
    std::vector<std::function<void()>> afterFirstPaint_;
};

// Shows its normal, hover and pressed images centred and unscaled.
class PictureButton : public QAbstractButton {
public:
    PictureButton(const Images& images, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    const QPixmap& shown();

    Images images_;
    QPixmap normal_, hover_, pressed_;  // hover and pressed decoded when first shown
    bool hovered_ = false;
    bool keyboardFocus_ = false;
};

// A label drawn over an optional background picture (from its top-left corner).
class SkinLabel : public QLabel {
public:
    SkinLabel(const std::string& picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap picture_;
};

// A group box as an etched line that runs through the middle of its title,
// nothing filled: on a skin the picture shows through. The title keeps the
// palette's normal text colour when the group is disabled; the controls in
// it show that they are locked.
class EtchedGroupBox : public QGroupBox {
public:
    EtchedGroupBox(const QString& title, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Tab pages share the control's whole area; child positions count from the
// control's own top-left corner, tab strip included.
class TabControl : public QWidget {
public:
    TabControl(const std::vector<std::string>& pages, QWidget* parent);
    QWidget* page(int index) const;
    int current() const;
    void setCurrent(int index);
    QTabBar* bar() const { return bar_; }
    int count() const { return static_cast<int>(pages_.size()); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QTabBar* bar_;
    std::vector<QWidget*> pages_;
};

// The platform's look, except that a click on a slider's groove puts the
// thumb there, as users expect of a seek bar, instead of paging.
QStyle* makeSuiteStyle();

}  // namespace tk::detail
