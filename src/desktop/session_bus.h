#pragma once

// With no session bus named in the environment, libdbus starts one of its own the first time
// anything asks for the bus (Qt's accessibility bridge does, as the window is built): through
// dbus-x11 that is a dbus-daemon which outlives the game and writes ~/.dbus. A bus that exists
// is still found as usual (the one the environment names, or the user's bus in
// XDG_RUNTIME_DIR); with neither, this names an address of no known kind, which libdbus and
// GLib refuse at once and quietly, so the bridge finds no bus and nothing is started.
void preventSessionBusAutolaunch();
