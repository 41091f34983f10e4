#pragma once

#include <atomic>
#include <string>
#include <thread>

// Reads the system's font configuration on a thread of its own while Qt connects to the display,
// and fills Qt's font database there once the QApplication's constructor has come far enough.
// Fontconfig parses dozens of XML files, and Qt lists every installed face, before the first text
// can be measured, a good part of the time before the window's first frame, and nothing else
// needs the main thread's time then.
// Make it before the QApplication, after anything that changes the environment, and call
// finish() once the QApplication has been made, before any widget and before anything that may
// end the program, since Qt's font database must not outlive the QApplication. Meanwhile nothing
// may change the locale or the environment: it sets the locale as the QApplication would, and keeps
// the launcher's startup id, which Qt would take out of the environment, to hand it to Qt itself.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    void finish();

private:
    std::atomic<bool> stop = false;
    std::thread reader;
    std::string startupId;
};
