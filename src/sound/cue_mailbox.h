#pragma once

#include "pulse_cue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// What the caller's thread hands the player's thread, and how it wakes it. The lock is only
// ever held to move a few values in or out, never across a call into libpulse, and posting
// never blocks.
class CueMailbox {
public:
    struct Mail {
        std::vector<std::pair<int, PulseCue>> added;
        // The cue to play next, or -1 for silence; only the latest request counts.
        std::optional<int> wanted;
        bool quit = false;
    };

    CueMailbox();
    ~CueMailbox();
    CueMailbox(const CueMailbox&) = delete;
    CueMailbox& operator=(const CueMailbox&) = delete;

    // Readable whenever there is mail; -1, with the reason in wakeUpError(), if it could not be
    // made.
    int wakeUp() const { return wakeUpFd; }
    int wakeUpError() const { return wakeUpErrno; }

    void add(int id, PulseCue cue);
    void want(int cue);
    void quit();
    // On the player's thread: everything posted since the last time.
    Mail take();

    // The player's thread has made its first attempt to connect.
    void markBegun();
    // Whether it did so within the limit.
    bool waitUntilBegun(std::chrono::milliseconds limit);
    // The player's thread is over.
    void finish();
    // Whether the player's thread ended within the limit.
    bool waitUntilFinished(std::chrono::milliseconds limit);

private:
    void wake();

    const int wakeUpFd;
    const int wakeUpErrno;
    std::mutex lock;
    std::condition_variable changed;
    Mail mail;
    bool begun = false;
    bool finished = false;
};
