#include "pulse_cue_output.h"

#include "cue_mailbox.h"
#include "pulse_player.h"

#include <chrono>

namespace {

// How long closing waits for the thread before leaving it to end on its own.
constexpr auto endLimit = std::chrono::milliseconds(500);

} // namespace

PulseCueOutput::PulseCueOutput(soundClock::Now now) : mailbox(std::make_shared<CueMailbox>()) {
    auto player = std::make_unique<PulsePlayer>(*mailbox, std::move(now));
    thread = std::thread([mailbox = mailbox, player = std::move(player)]() mutable {
        player->begin();
        player->run();
        player.reset();
        mailbox->finish();
    });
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
