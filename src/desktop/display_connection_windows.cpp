#include "display_connection.h"

// Windows has neither an X server nor a Wayland compositor to ask: Qt's own messages are all
// there is to judge a lost display by.
void* applicationXConnection() {
    return nullptr;
}

bool xConnectionFailed(void*) {
    return false;
}

bool compositorGone(const QString&) {
    return false;
}
