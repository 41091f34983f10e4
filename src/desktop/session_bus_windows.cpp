#include "session_bus.h"

// Windows has no session bus for anything to start.
void preventSessionBusAutolaunch() {}
