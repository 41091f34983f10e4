#pragma once

// Qt's accessibility bridge joins the session bus, asks it about the screen reader and joins the
// screen reader's own bus with calls that wait for their answers on the main thread, the first
// time any widget changes (a label's text, as the window is built): up to 25 s for each call a
// bus leaves unanswered, and for good where the bus is a stopped process. Before that happens,
// this asks the same buses the same questions itself, without waiting longer than a moment for
// all of them together; where one does not answer, it says so once and hides every bus from
// Qt, so that the game starts and plays without a screen reader. A bus that is missing, or that
// answers, is left to Qt as it was. Call it before the QApplication, after
// preventSessionBusAutolaunch().
void hideSilentScreenReaderBuses();

// The one line that says the screen reader's bus has gone silent.
void sayScreenReaderBusSilent();
