#include "screen_reader_bus.h"

// Screen readers on Windows follow the program through UI Automation, which has no bus to wait
// on.
void hideSilentScreenReaderBuses() {}
