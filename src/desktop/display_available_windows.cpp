#include "command_line.h"

// A Windows program always starts on a desktop of its session.
bool displayAvailable(int, char**) {
    return true;
}
