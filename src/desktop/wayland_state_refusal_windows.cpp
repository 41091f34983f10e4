#include "wayland_state_refusal.h"

// Windows has no Wayland compositor: the state Qt reports is all there is, and NormalStateKeeper
// takes that back itself.
void refuseSizedStatesOnWayland(QWindow&) {}

void forgetWaylandWindow(QWindow&) {}
