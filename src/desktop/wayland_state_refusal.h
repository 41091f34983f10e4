#pragma once

class QWindow;

// Keeps a shown window of fixed size out of the maximized and full-screen states on Wayland,
// before Qt has agreed to them. A compositor that maximizes a window tells it the new size in a
// configure event; Qt 6.4 acknowledges it, draws its fixed size all the same, and a strict
// compositor (weston) then disconnects the program for drawing a size other than the one it
// agreed to. Here such a configure is held back from Qt, never acknowledged, and the compositor
// is asked to take the state back; Qt is given the compositor's answer. Should the compositor
// insist on the state, Qt is given it after all. Call it each time the window has been shown:
// hiding it ends its Wayland surface. Elsewhere it does nothing.
void refuseSizedStatesOnWayland(QWindow& window);

// Ends the refusal for a window about to be hidden.
void forgetWaylandWindow(QWindow& window);
