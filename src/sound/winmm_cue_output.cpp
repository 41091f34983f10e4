#include "winmm_cue_output.h"

#include "sound_log.h"
#include "wav_file.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include <windows.h>

#include <mmsystem.h>

namespace {

// How long closing waits for the thread before leaving it to end on its own.
constexpr auto endLimit = std::chrono::milliseconds(500);

void say(const QString& line) {
    qCWarning(soundLog).noquote() << line;
}

void putNumber(QByteArray& image, std::uint32_t value, int bytes) {
    for (int byte = 0; byte < bytes; ++byte)
        image.append(char((value >> (8 * byte)) & 0xff));
}

// The samples as a WAV file in memory, which is what PlaySound plays. Plain PCM of 8 or 16
// bits in one or two channels has the old header every Windows plays; anything else says what
// it holds in the extensible one.
QByteArray wavImage(const PcmFormat& format, const QByteArray& samples) {
    const bool plain = format.sample != PcmFormat::Sample::Int32 &&
                       format.sample != PcmFormat::Sample::Float && format.channels <= 2;
    const std::uint32_t formatSize = plain ? 16 : 40;
    const std::uint32_t bits = std::uint32_t(format.bytesPerSample()) * 8;
    QByteArray image;
    image.reserve(qsizetype(20 + formatSize + 8) + samples.size());
    image.append("RIFF");
    putNumber(image, std::uint32_t(4 + 8 + formatSize + 8 + samples.size()), 4);
    image.append("WAVEfmt ");
    putNumber(image, formatSize, 4);
    putNumber(image, plain ? WAVE_FORMAT_PCM : 0xfffe, 2);
    putNumber(image, std::uint32_t(format.channels), 2);
    putNumber(image, std::uint32_t(format.sampleRate), 4);
    putNumber(image, std::uint32_t(format.sampleRate * format.bytesPerFrame()), 4);
    putNumber(image, std::uint32_t(format.bytesPerFrame()), 2);
    putNumber(image, bits, 2);
    if (!plain) {
        putNumber(image, 22, 2);
        putNumber(image, bits, 2);
        // No speaker positions: the device maps the channels in order.
        putNumber(image, 0, 4);
        // The sub-format's GUID: PCM or IEEE float, in the base GUID
        // 0000000x-0000-0010-8000-00aa00389b71.
        putNumber(image, format.sample == PcmFormat::Sample::Float ? 3 : 1, 4);
        putNumber(image, 0x0010'0000, 4);
        image.append("\x80\x00\x00\xaa\x00\x38\x9b\x71", 8);
    }
    image.append("data");
    putNumber(image, std::uint32_t(samples.size()), 4);
    image.append(samples);
    return image;
}

} // namespace

// What the caller's thread hands the player's thread. The lock is only ever held to move a few
// values in or out, never across a call into winmm.
struct WinmmCueOutput::Mailbox {
    std::mutex lock;
    std::condition_variable changed;
    std::condition_variable ended;
    // Only ever added to; an image stays where it is while PlaySound reads it.
    std::map<int, QByteArray> images;
    // The cue to play next, or -1 for silence.
    std::optional<int> wanted;
    bool quit = false;
    bool finished = false;
};

WinmmCueOutput::WinmmCueOutput() : mailbox(std::make_shared<Mailbox>()) {
    thread = std::thread([mailbox = mailbox] {
        // Without a device PlaySound fails every time, silently; that is said once, here.
        if (waveOutGetNumDevs() == 0)
            say(QStringLiteral("cannot play sounds: there is no audio output device"));
        std::unique_lock lock(mailbox->lock);
        while (!mailbox->quit) {
            mailbox->changed.wait(lock, [&] { return mailbox->quit || mailbox->wanted; });
            if (mailbox->quit)
                break;
            const int cue = *mailbox->wanted;
            mailbox->wanted.reset();
            const auto found = mailbox->images.find(cue);
            const void* image = found == mailbox->images.end() ? nullptr : found->second.data();
            lock.unlock();
            if (image)
                PlaySoundW(static_cast<LPCWSTR>(image), nullptr,
                           SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
            else
                PlaySoundW(nullptr, nullptr, 0);
            lock.lock();
        }
        lock.unlock();
        // The images go with the mailbox, so nothing may still be reading them.
        PlaySoundW(nullptr, nullptr, 0);
        lock.lock();
        mailbox->finished = true;
        mailbox->ended.notify_all();
    });
}

WinmmCueOutput::~WinmmCueOutput() {
    std::unique_lock lock(mailbox->lock);
    mailbox->quit = true;
    mailbox->changed.notify_all();
    // A device stuck in PlaySound keeps the thread: it ends on its own, or with the program.
    if (mailbox->ended.wait_for(lock, endLimit, [&] { return mailbox->finished; })) {
        lock.unlock();
        thread.join();
    } else {
        lock.unlock();
        thread.detach();
    }
}

void WinmmCueOutput::add(int cue, const QString&, const WavFile& file) {
    QByteArray image = wavImage(file.format(), file.samples());
    const std::lock_guard lock(mailbox->lock);
    mailbox->images.emplace(cue, std::move(image));
}

void WinmmCueOutput::play(int cue) {
    request(cue);
}

void WinmmCueOutput::stop() {
    request(-1);
}

void WinmmCueOutput::request(int cue) {
    const std::lock_guard lock(mailbox->lock);
    mailbox->wanted = cue;
    mailbox->changed.notify_one();
}

std::unique_ptr<CueOutput> makeCueOutput() {
    return std::make_unique<WinmmCueOutput>();
}
