#pragma once

#include <QString>

// The program's own look at its connection to the display, where the system has one to look at:
// Linux's X server or Wayland compositor. Windows has neither, and there each answer is none.

// Qt's connection to the X server, once the QApplication is up; null on any other platform.
void* applicationXConnection();

// Whether that connection has failed.
bool xConnectionFailed(void* connection);

// Whether the Wayland compositor has gone: its socket, as the client library finds it, no
// longer takes a connection. Unknown (a socket handed over in WAYLAND_SOCKET) counts as there.
bool compositorGone(const QString& display);
