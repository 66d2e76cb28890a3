// Docking at the top edge: the bar slides up until only its bottom row shows
// when the mouse leaves it, and back down when the mouse touches the top
// rows of the screen over it.
#pragma once

#include "toolkit/toolkit.h"

namespace nimbrel {

inline constexpr int kPlacementOffset = 500;
inline constexpr int kEdgeInterval = 200;  // ms
inline constexpr int kTriggerBand = 2;     // mouse y at most this: screen rows 0, 1 and 2

// Created: left at the client width less the offset, top at the edge.
void place(tk::Window& bar);
// Moved: every change of position (re)starts the edge timer.
void arm(tk::Window& bar);
// Edge timer tick: at most one whole slide, one pixel per step, no pause.
void edgeTick(tk::Window& bar);

}  // namespace nimbrel
