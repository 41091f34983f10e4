#include "screen_reader_watch.h"

// Windows' screen readers read the program through UI Automation in the process itself: there is
// no bus to watch.
ScreenReaderWatch::ScreenReaderWatch() = default;

bool ScreenReaderWatch::eventFilter(QObject*, QEvent*) {
    return false;
}
