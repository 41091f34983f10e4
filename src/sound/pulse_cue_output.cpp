#include "pulse_cue_output.h"

#include "cue_mailbox.h"
#include "pulse_player.h"

#include <chrono>

namespace {

// How long making the output waits for the thread's first attempt to connect, which reads the
// client's configuration and key: a few milliseconds on a healthy machine, so that no file is
// opened once the game plays; a file that does not open holds the caller up no longer than this.
constexpr auto beginLimit = std::chrono::milliseconds(30);
// How long closing waits for the thread before leaving it to end on its own.
constexpr auto endLimit = std::chrono::milliseconds(500);

} // namespace

PulseCueOutput::PulseCueOutput(soundClock::Now now) : mailbox(std::make_shared<CueMailbox>()) {
    auto player = std::make_unique<PulsePlayer>(*mailbox, std::move(now));
    thread = std::thread([mailbox = mailbox, player = std::move(player)]() mutable {
        player->begin();
        mailbox->markBegun();
        player->run();
        player.reset();
        mailbox->finish();
    });
    mailbox->waitUntilBegun(beginLimit);
}

PulseCueOutput::~PulseCueOutput() {
    mailbox->quit();
    // The thread never waits for the server, so it ends at once; should the system itself hold
    // it up, closing does not wait for it.
    if (mailbox->waitUntilFinished(endLimit))
        thread.join();
    else
        thread.detach();
}

void PulseCueOutput::add(int cue, const QString& path, const WavFile& file) {
    mailbox->add(cue, PulseCue::of(path, file));
}

void PulseCueOutput::play(int cue) {
    mailbox->want(cue);
}

void PulseCueOutput::stop() {
    mailbox->want(-1);
}

std::unique_ptr<CueOutput> makeCueOutput() {
    return std::make_unique<PulseCueOutput>();
}
