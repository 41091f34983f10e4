#include "pulse_cue_output.h"

#include "sound_log.h"
#include "wav_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// As the desktop entry names the program: its name, its file name and its Icon=.
constexpr const char* applicationName = "Korvelin";
constexpr const char* applicationId = "example.korvelin.Korvelin";
constexpr const char* iconName = "example.korvelin.Korvelin";
// Not "event": that would put the game under the desktop's system-sounds slider.
constexpr const char* mediaRole = "game";

// Each cue opens a fresh stream, so its buffer delays no onset; it only has to outlast a busy
// moment of the machine between two top-ups. Larger, the server lets the device itself buffer
// more.
constexpr int bufferMilliseconds = 60;
// A healthy server answers in milliseconds, even while it wakes a device; one that has said
// nothing for this long is taken to be stalled, and dropped.
constexpr Clock::duration answerLimit = std::chrono::seconds(2);
// How soon after a loss the next attempt to connect comes, doubling up to the longest.
constexpr Clock::duration firstRetry = std::chrono::seconds(1);
constexpr Clock::duration longestRetry = std::chrono::seconds(4);
// A cue whose stream (or connection) a slow server makes only after this long would no longer
// go with its moment: it stays silent.
constexpr Clock::duration latestStart = std::chrono::milliseconds(100);
// How long closing waits for the thread before leaving it to end on its own.
constexpr auto endLimit = std::chrono::milliseconds(500);

void say(const std::string& line) {
    qCWarning(soundLog).noquote() << QString::fromStdString(line);
}

pa_sample_format_t sampleFormatOf(PcmFormat::Sample sample) {
    switch (sample) {
    case PcmFormat::Sample::UInt8:
        return PA_SAMPLE_U8;
    case PcmFormat::Sample::Int16:
        return PA_SAMPLE_S16NE;
    case PcmFormat::Sample::Int32:
        return PA_SAMPLE_S32NE;
    case PcmFormat::Sample::Float:
        return PA_SAMPLE_FLOAT32NE;
    }
    return PA_SAMPLE_INVALID;
}

// What libpulse would otherwise read from disk once the server has let the client in, while the
// game may already be playing; read here, before play, it is read no more.
std::string machineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readLine(64).trimmed();
            if (!id.isEmpty())
                return id.toStdString();
        }
    }
    return {};
}

struct Cue {
    // What the mixer shows while it plays.
    std::string streamName;
    pa_sample_spec sampleFormat;
    QByteArray samples;
};

} // namespace

// What the caller's thread hands the player's thread. The lock is only ever held to move a
// few values in or out, never across a call into libpulse.
struct PulseCueOutput::Mailbox {
    Mailbox() : wakeUp(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), wakeUpError(errno) {}
    ~Mailbox() {
        if (wakeUp >= 0)
            ::close(wakeUp);
    }
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    // Readable whenever there is mail; never blocks a writer.
    const int wakeUp;
    const int wakeUpError;
    std::mutex lock;
    std::condition_variable ended;
    std::vector<std::pair<int, Cue>> added;
    // The cue to play next, or -1 for silence; only the latest request counts.
    std::optional<int> wanted;
    bool quit = false;
    bool finished = false;
};

// Everything that talks to the sound server. Made on the caller's thread, which starts the first
// connection; from then on it lives on the player's thread only.
class PulseCueOutput::Player {
public:
    explicit Player(Mailbox& mailbox) : mailbox(mailbox), loop(pa_mainloop_new()) {}

    ~Player() {
        cutStream();
        dropContext();
        if (mail)
            api()->io_free(mail);
        pa_mainloop_free(loop);
    }

    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The first attempt starts on the caller's thread, without waiting for an answer: it reads
    // the client's configuration, and, once the socket is connected (at once, for a local
    // server), its key, so that no file is opened later, while the game plays.
    void begin() {
        if (mailbox.wakeUp < 0) {
            say(std::string("cannot play sounds: ") + std::strerror(mailbox.wakeUpError));
            quitting = true;
            return;
        }
        mail = api()->io_new(api(), mailbox.wakeUp, PA_IO_EVENT_INPUT, onMail, this);
        machine = machineId();
        connect();
        pa_mainloop_iterate(loop, 0, nullptr);
    }

    // On the player's own thread, from then on.
    void run() {
        for (;;) {
            tidy();
            keepTime();
            if (quitting || pa_mainloop_prepare(loop, timeout()) < 0 ||
                pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                return;
        }
    }

private:
    pa_mainloop_api* api() const { return pa_mainloop_get_api(loop); }

    static void onMail(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
        static_cast<Player*>(self)->takeMail();
    }

    void takeMail() {
        std::vector<std::pair<int, Cue>> added;
        std::optional<int> wanted;
        {
            const std::lock_guard guard(mailbox.lock);
            added.swap(mailbox.added);
            wanted.swap(mailbox.wanted);
            quitting = mailbox.quit;
        }
        for (auto& [id, cue] : added)
            cues[id] = std::move(cue);
        if (!quitting && wanted)
            play(*wanted);
    }

    void connect() {
        retryAt.reset();
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName);
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, applicationId);
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, iconName);
        if (!machine.empty())
            pa_proplist_sets(properties, PA_PROP_APPLICATION_PROCESS_MACHINE_ID, machine.c_str());
        context = pa_context_new_with_proplist(api(), applicationName, properties);
        pa_proplist_free(properties);
        if (!context) {
            retryAt = Clock::now() + longestRetry;
            return;
        }
        pa_context_set_state_callback(context, onContextState, this);
        lost = false;
        answerBy = Clock::now() + answerLimit;
        // A game does not start a sound server of its own: the desktop runs one, or there is none.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            lose(Loss::Failed);
    }

    static void onContextState(pa_context*, void* self) {
        static_cast<Player*>(self)->contextChanged();
    }

    void contextChanged() {
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            ready = true;
            everReady = true;
            lossTold = false;
            answerBy.reset();
            retryDelay = firstRetry;
            if (waiting && Clock::now() - waiting->second <= latestStart)
                play(waiting->first);
            waiting.reset();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            lose(Loss::Failed);
            break;
        default:
            break;
        }
    }

    enum class Loss { Failed, Silent };

    // This connection is over: it goes at the next tidy, and the next one is tried later.
    void lose(Loss loss) {
        if (lost)
            return;
        lost = true;
        ready = false;
        waiting.reset();
        answerBy.reset();
        if (!lossTold) {
            lossTold = true;
            const std::string reason = pa_strerror(pa_context_errno(context));
            if (!everReady && loss == Loss::Failed)
                say("cannot play sounds: cannot connect to the sound server: " + reason);
            else if (!everReady)
                say("cannot play sounds: the sound server does not answer");
            else if (loss == Loss::Failed)
                say("lost the sound server (" + reason + "); sounds are off until it is back");
            else
                say("the sound server stopped answering; sounds are off until it answers");
        }
        retryAt = Clock::now() + retryDelay;
        retryDelay = std::min(retryDelay * 2, longestRetry);
    }

    void play(int id) {
        cutStream();
        waiting.reset();
        const auto found = cues.find(id);
        if (id < 0 || found == cues.end())
            return;
        if (!ready) {
            if (context && !lost)
                waiting.emplace(id, Clock::now());
            return;
        }
        const Cue& cue = found->second;
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, mediaRole);
        pa_channel_map map;
        pa_channel_map_init_extend(&map, cue.sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
        stream = pa_stream_new_with_proplist(context, cue.streamName.c_str(), &cue.sampleFormat,
                                             &map, properties);
        pa_proplist_free(properties);
        if (!stream) {
            refuse();
            return;
        }
        playing = &cue;
        written = 0;
        askedAt = Clock::now();
        pa_stream_set_state_callback(stream, onStreamState, this);
        pa_stream_set_write_callback(stream, onWritable, this);
        pa_buffer_attr buffer;
        buffer.maxlength = std::uint32_t(-1);
        buffer.tlength =
            std::uint32_t(pa_usec_to_bytes(bufferMilliseconds * 1000, &cue.sampleFormat));
        buffer.prebuf = std::uint32_t(-1);
        buffer.minreq = std::uint32_t(-1);
        buffer.fragsize = std::uint32_t(-1);
        if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr,
                                       nullptr) < 0) {
            refuse();
            cutStream();
            return;
        }
        if (!answerBy)
            answerBy = Clock::now() + answerLimit;
    }

    // The server answered, but will not play: say so once, and go on trying each cue.
    void refuse() {
        if (refusalTold)
            return;
        refusalTold = true;
        say(std::string("the sound server does not play the cues: ") +
            pa_strerror(pa_context_errno(context)));
    }

    static void onStreamState(pa_stream* stream, void* self) {
        static_cast<Player*>(self)->streamChanged(stream);
    }

    void streamChanged(pa_stream* changed) {
        if (changed != stream)
            return;
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            answerBy.reset();
            if (Clock::now() - askedAt > latestStart) {
                pa_stream_set_write_callback(stream, nullptr, nullptr);
                releaseStream = true;
            }
            break;
        case PA_STREAM_FAILED:
            // A failed connection says so itself; this is the server turning the stream down.
            if (pa_context_get_state(context) == PA_CONTEXT_READY) {
                answerBy.reset();
                refuse();
            }
            releaseStream = true;
            break;
        default:
            break;
        }
    }

    static void onWritable(pa_stream* stream, std::size_t bytes, void* self) {
        static_cast<Player*>(self)->write(stream, bytes);
    }

    void write(pa_stream* ready, std::size_t bytes) {
        if (ready != stream)
            return;
        const std::size_t left = std::size_t(playing->samples.size()) - written;
        const std::size_t count = std::min(bytes, left);
        if (count > 0 && pa_stream_write(stream, playing->samples.constData() + written, count,
                                         nullptr, 0, PA_SEEK_RELATIVE) == 0)
            written += count;
        if (written < std::size_t(playing->samples.size()))
            return;
        // All handed over: once it has played out, the stream goes, and the mixer with it.
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (pa_operation* draining = pa_stream_drain(stream, onDrained, this))
            pa_operation_unref(draining);
    }

    static void onDrained(pa_stream* stream, int, void* self) {
        auto* player = static_cast<Player*>(self);
        if (stream == player->stream)
            player->releaseStream = true;
    }

    // Safe anywhere but inside the stream's own callbacks, which leave it to tidy().
    void cutStream() {
        releaseStream = false;
        playing = nullptr;
        if (!stream)
            return;
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
            // A stream cannot be deleted before the server has made it: a slow server would
            // be left with streams that never play. It goes as soon as it is made.
            pa_stream_set_state_callback(stream, onRetiredState, this);
            retired.push_back(stream);
        } else {
            release(stream);
        }
        stream = nullptr;
    }

    static void release(pa_stream* stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    static void onRetiredState(pa_stream* stream, void* self) {
        if (pa_stream_get_state(stream) == PA_STREAM_READY)
            pa_stream_disconnect(stream);
        else if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            static_cast<Player*>(self)->retiredEnded = true;
    }

    void dropContext() {
        for (pa_stream* old : retired)
            release(old);
        retired.clear();
        if (!context)
            return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    // What callbacks could not do for themselves.
    void tidy() {
        if (releaseStream || lost)
            cutStream();
        if (lost)
            dropContext();
        if (retiredEnded) {
            retiredEnded = false;
            const auto ended =
                std::stable_partition(retired.begin(), retired.end(), [](pa_stream* old) {
                    return PA_STREAM_IS_GOOD(pa_stream_get_state(old));
                });
            std::for_each(ended, retired.end(), release);
            retired.erase(ended, retired.end());
        }
    }

    void keepTime() {
        const Clock::time_point now = Clock::now();
        if (answerBy && now >= *answerBy) {
            lose(Loss::Silent);
            tidy();
        }
        if (!context && retryAt && now >= *retryAt)
            connect();
    }

    // Until the next moment keepTime() has to act, in microseconds; -1 for none.
    int timeout() const {
        std::optional<Clock::time_point> next = answerBy;
        if (retryAt && (!next || *retryAt < *next))
            next = retryAt;
        if (!next)
            return -1;
        const auto left =
            std::chrono::ceil<std::chrono::microseconds>(*next - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, 60'000'000));
    }

    Mailbox& mailbox;
    pa_mainloop* const loop;
    pa_io_event* mail = nullptr;
    bool quitting = false;
    std::string machine;
    std::map<int, Cue> cues;

    pa_context* context = nullptr;
    bool ready = false;
    // The cue asked for while connecting, and when.
    std::optional<std::pair<int, Clock::time_point>> waiting;
    // This connection is over and waits for tidy().
    bool lost = false;
    bool everReady = false;
    // The loss has been told; the next one is told again only after a recovery.
    bool lossTold = false;
    bool refusalTold = false;
    std::optional<Clock::time_point> answerBy;
    std::optional<Clock::time_point> retryAt;
    Clock::duration retryDelay = firstRetry;

    pa_stream* stream = nullptr;
    const Cue* playing = nullptr;
    std::size_t written = 0;
    Clock::time_point askedAt;
    bool releaseStream = false;
    // Streams cut short before the server had made them, until it has, and they have gone.
    std::vector<pa_stream*> retired;
    bool retiredEnded = false;
};

PulseCueOutput::PulseCueOutput() : mailbox(std::make_shared<Mailbox>()) {
    auto player = std::make_unique<Player>(*mailbox);
    player->begin();
    thread = std::thread([mailbox = mailbox, player = std::move(player)]() mutable {
        player->run();
        player.reset();
        const std::lock_guard guard(mailbox->lock);
        mailbox->finished = true;
        mailbox->ended.notify_all();
    });
}

PulseCueOutput::~PulseCueOutput() {
    std::unique_lock guard(mailbox->lock);
    mailbox->quit = true;
    guard.unlock();
    wake();
    guard.lock();
    // The thread never waits for the server, so it ends at once; should the system itself hold
    // it up, closing does not wait for it.
    if (mailbox->ended.wait_for(guard, endLimit, [this] { return mailbox->finished; })) {
        guard.unlock();
        thread.join();
    } else {
        guard.unlock();
        thread.detach();
    }
}

void PulseCueOutput::add(int cue, const QString& path, const WavFile& file) {
    const PcmFormat& format = file.format();
    Cue added{std::string(applicationName) + ": " +
                  QFileInfo(path).completeBaseName().toUtf8().toStdString(),
              {sampleFormatOf(format.sample), std::uint32_t(format.sampleRate),
               std::uint8_t(format.channels)},
              file.samples()};
    {
        const std::lock_guard guard(mailbox->lock);
        mailbox->added.emplace_back(cue, std::move(added));
    }
    wake();
}

void PulseCueOutput::play(int cue) {
    request(cue);
}

void PulseCueOutput::stop() {
    request(-1);
}

void PulseCueOutput::request(int cue) {
    {
        const std::lock_guard guard(mailbox->lock);
        mailbox->wanted = cue;
    }
    wake();
}

void PulseCueOutput::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(mailbox->wakeUp, &one, sizeof one);
}

std::unique_ptr<CueOutput> makeCueOutput() {
    return std::make_unique<PulseCueOutput>();
}
