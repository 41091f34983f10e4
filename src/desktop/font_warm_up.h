#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while Qt connects to the display.
// Fontconfig parses dozens of XML files before the first text can be measured, a good part of
// the time before the window's first frame, and nothing else needs the main thread's time then.
// Make it before the QApplication and call finish() once the QApplication has been made, before
// any widget.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    void finish();

private:
    std::thread reader;
};
