#pragma once

class QWidget;

// Ties the program's first window to the launch that started it, before the window is shown:
// on X11 by the startup id, on Wayland by handing the launcher's activation token
// (XDG_ACTIVATION_TOKEN) back to the compositor once the window is up, which Qt 6.4 does only
// when a window asks to be activated.
void joinStartupNotification(QWidget& window);
