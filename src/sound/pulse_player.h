#pragma once

#include "connection_state.h"
#include "cue_stream_state.h"
#include "pulse_cue.h"
#include "sound_clock.h"

#include <QString>

#include <pulse/pulseaudio.h>

#include <map>
#include <string>
#include <vector>

class CueMailbox;

// Everything that talks to the sound server, on a main loop of its own. It does what the
// connection's and the cue's states call for, and tells them what the server did; the rules
// themselves are theirs. Made on the caller's thread, and from then on used on the player's
// thread only.
class PulsePlayer {
public:
    PulsePlayer(CueMailbox& mailbox, soundClock::Now now);
    ~PulsePlayer();
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    // The first attempt to connect, without waiting for an answer: it reads the client's
    // configuration, and, once the socket is connected (at once, for a local server), its key,
    // so that no file is opened later, while the game plays. On the player's thread, so that a
    // configuration that cannot be read (a FIFO, a hung mount) holds up only that thread.
    void begin();
    // Plays what the mailbox asks for until it says to quit.
    void run();

private:
    pa_mainloop_api* api() const { return pa_mainloop_get_api(loop); }

    static void onMail(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self);
    void takeMail();
    void connect();
    void leaveNoRuntimeFolder();
    static void onContextState(pa_context*, void* self);
    void contextChanged();
    void lose(ConnectionState::Loss loss);
    void play(int id);
    void refuse(int id);
    static void onStreamState(pa_stream* stream, void* self);
    void streamChanged(pa_stream* changed);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    void write(pa_stream* ready, std::size_t bytes);
    static void onDrained(pa_stream* stream, int, void* self);
    void cutStream();
    static void release(pa_stream* stream);
    static void onRetiredState(pa_stream* stream, void* self);
    void dropContext();
    void tidy();
    void keepTime();
    int timeout() const;

    CueMailbox& mailbox;
    const soundClock::Now now;
    pa_mainloop* const loop;
    pa_io_event* mail = nullptr;
    bool quitting = false;
    std::string machine;
    std::map<int, PulseCue> cues;

    ConnectionState connection;
    pa_context* context = nullptr;
    bool refusalTold = false;
    // The runtime folder's pulse/, while libpulse has made it and the player has not removed it.
    QString runtimeFolder;

    CueStreamState cue;
    pa_stream* stream = nullptr;
    const PulseCue* playing = nullptr;
    std::size_t written = 0;
    // Streams cut short before the server had made them, until it has, and they have gone.
    std::vector<pa_stream*> retired;
    bool retiredEnded = false;
};
