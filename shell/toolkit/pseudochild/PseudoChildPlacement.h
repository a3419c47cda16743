// Where a pseudo-child's window goes and which part of its surface it shows when its
// rectangle is clipped by the owner's visible area.
#pragma once

#include <windows.h>

struct PseudoChildPlacement {
    RECT window;   // screen rectangle of the real window
    POINT source;  // top-left of the shown part inside the surface
    SIZE size;     // size of the shown part; -1 means the whole surface in that dimension
};

// clip: the owner's visible area (screen); logical: the page relative to clip's
// top-left. Wholly visible: the whole surface at its place; partly: the window
// shrinks to the visible part and shows the matching part of the surface; not at
// all: an empty window showing a 1 x 1 source.
PseudoChildPlacement PlaceInClip(const RECT& clip, const RECT& logical);
