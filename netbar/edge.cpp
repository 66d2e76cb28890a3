#include "netbar/edge.h"

#include "netbar/forms.h"

namespace nimbrel {

namespace {

// Each value is read afresh where the comparison uses it.
bool mouseInTriggerBandOver(tk::Window& bar)
{
    return bar.top() < 0 && tk::mouseX() > bar.left() && tk::mouseX() < bar.left() + bar.width() &&
           tk::mouseY() <= kTriggerBand;
}

bool mayHide(tk::Window& bar)
{
    return bar.top() <= 0 && bar.left() > 0 && bar.left() < tk::screenWidth() - bar.width() &&
           (tk::mouseX() < bar.left() || tk::mouseX() > bar.left() + bar.width() ||
            tk::mouseY() > bar.top() + bar.height());
}

// One step to `next`; false when the window did not move there (nothing to
// gain from asking again).
bool step(tk::Window& bar, int next)
{
    bar.setTop(next);
    return bar.top() == next;
}

void slideDown(tk::Window& bar)
{
    while (bar.top() < 0)
        if (!step(bar, bar.top() + 1)) return;
}

void slideUp(tk::Window& bar)
{
    for (;;) {
        const int h = bar.height();
        const int t = bar.top();
        if (t <= 1 - h) return;
        if (!step(bar, t - 1)) return;
    }
}

}  // namespace

void place(tk::Window& bar)
{
    bar.setLeft(bar.clientWidth() - kPlacementOffset);
    bar.setTop(0);
}

void arm(tk::Window& bar)
{
    bar.control(ctl::kEdgeTimer).setInterval(kEdgeInterval);
}

void edgeTick(tk::Window& bar)
{
    // A minimised bar stays as the user left it.
    if (bar.windowState() == tk::WindowState::Minimised) return;
    if (mouseInTriggerBandOver(bar))
        slideDown(bar);
    else if (mayHide(bar))
        slideUp(bar);
}

}  // namespace nimbrel
