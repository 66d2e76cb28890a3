// Sliders on a painted skin: a dark rounded groove, the filled part in the
// skin's blue and a small light handle, drawn by the suite's style.
#pragma once

#include <QStyle>

class QPainter;
class QSlider;
class QStyleOptionSlider;
class QWidget;

namespace tk::detail {

// Gives `slider` the skin's look; the suite's style then lays it out and draws it.
void markSkinSlider(QSlider* slider);
bool isSkinSlider(const QWidget* widget);
QRect skinSliderRect(const QStyleOptionSlider& option, QStyle::SubControl part);
void drawSkinSlider(QPainter* painter, const QStyleOptionSlider& option);

}  // namespace tk::detail
