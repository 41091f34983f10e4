#include "pulse_player.h"

#include "cue_mailbox.h"
#include "pulse_identity.h"
#include "sound_log.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

using namespace std::chrono_literals;

// Each cue opens a fresh stream, so its buffer delays no onset; it only has to outlast a busy
// moment of the machine between two top-ups. Larger, the server lets the device itself buffer
// more.
constexpr int bufferMilliseconds = 60;
// A healthy server answers in milliseconds, even while it wakes a device; one that has said
// nothing for this long is taken to be stalled, and dropped.
constexpr soundClock::Duration answerLimit = 2s;
// How soon after a loss the next attempt to connect comes, doubling up to the longest.
constexpr soundClock::Duration firstRetry = 1s;
constexpr soundClock::Duration longestRetry = 4s;
// A cue whose stream (or connection) a slow server makes only after this long would no longer
// go with its moment: it stays silent.
constexpr soundClock::Duration latestStart = 100ms;

void say(const std::string& line) {
    qCWarning(soundLog).noquote() << QString::fromStdString(line);
}

// libpulse looks for its key to the server's native protocol in the environment, on the X
// display, then in the user's folders, and where it finds none it makes one there. A game makes
// no file of its own: where the user has none, it hands libpulse a key of zeros to read instead.
// A server that lets the user in by its credentials, as a local one does, needs no key; one that
// checks keys would refuse a key just made as well.
bool keyToServerAround() {
    if (qEnvironmentVariableIsSet("PULSE_COOKIE"))
        return true;
    QString folder = qEnvironmentVariable("PULSE_CONFIG_PATH");
    if (folder.isEmpty()) {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        folder = (config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config) +
                 QStringLiteral("/pulse");
    }
    return QFileInfo::exists(folder + QStringLiteral("/cookie")) ||
           QFileInfo::exists(QDir::homePath() + QStringLiteral("/.pulse-cookie"));
}

// Where no server is named, libpulse makes the runtime folder's pulse/ to look for the user's
// server there. The folder it made, empty, goes again once the attempt is over.
QString madeRuntimeFolder() {
    if (qEnvironmentVariableIsSet("PULSE_SERVER") ||
        qEnvironmentVariableIsSet("PULSE_RUNTIME_PATH"))
        return {};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/pulse");
    return QFileInfo::exists(folder) ? QString() : folder;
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

} // namespace

PulsePlayer::PulsePlayer(CueMailbox& mailbox, soundClock::Now now)
    : mailbox(mailbox), now(std::move(now)), loop(pa_mainloop_new()),
      connection(ReconnectBackoff(firstRetry, longestRetry), answerLimit), cue(latestStart) {}

PulsePlayer::~PulsePlayer() {
    cutStream();
    dropContext();
    if (mail)
        api()->io_free(mail);
    pa_mainloop_free(loop);
}

void PulsePlayer::begin() {
    if (mailbox.wakeUp() < 0) {
        say(std::string("cannot play sounds: ") + std::strerror(mailbox.wakeUpError()));
        quitting = true;
        return;
    }
    mail = api()->io_new(api(), mailbox.wakeUp(), PA_IO_EVENT_INPUT, onMail, this);
    machine = machineId();
    connect();
    pa_mainloop_iterate(loop, 0, nullptr);
}

void PulsePlayer::run() {
    for (;;) {
        tidy();
        keepTime();
        if (quitting || pa_mainloop_prepare(loop, timeout()) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0)
            return;
    }
}

void PulsePlayer::onMail(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
    static_cast<PulsePlayer*>(self)->takeMail();
}

void PulsePlayer::takeMail() {
    CueMailbox::Mail taken = mailbox.take();
    quitting = taken.quit;
    for (auto& [id, added] : taken.added)
        cues[id] = std::move(added);
    if (!quitting && taken.wanted)
        play(*taken.wanted);
}

void PulsePlayer::connect() {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, pulseIdentity::applicationName);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, pulseIdentity::applicationId);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, pulseIdentity::iconName);
    if (!machine.empty())
        pa_proplist_sets(properties, PA_PROP_APPLICATION_PROCESS_MACHINE_ID, machine.c_str());
    context = pa_context_new_with_proplist(api(), pulseIdentity::applicationName, properties);
    pa_proplist_free(properties);
    if (!context) {
        connection.unavailable(now());
        return;
    }
    pa_context_set_state_callback(context, onContextState, this);
    if (!keyToServerAround())
        pa_context_load_cookie_from_file(context, "/dev/zero");
    if (runtimeFolder.isEmpty())
        runtimeFolder = madeRuntimeFolder();
    connection.connecting(now());
    // A game does not start a sound server of its own: the desktop runs one, or there is none.
    const bool started = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    leaveNoRuntimeFolder();
    if (!started)
        lose(ConnectionState::Loss::Failed);
}

void PulsePlayer::leaveNoRuntimeFolder() {
    // Removes the folder only while it is empty.
    if (!runtimeFolder.isEmpty() && QDir().rmdir(runtimeFolder))
        runtimeFolder.clear();
}

void PulsePlayer::onContextState(pa_context*, void* self) {
    static_cast<PulsePlayer*>(self)->contextChanged();
}

void PulsePlayer::contextChanged() {
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        leaveNoRuntimeFolder();
        connection.ready();
        if (const std::optional<int> waited = cue.connectionReady(now()))
            play(*waited);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        leaveNoRuntimeFolder();
        lose(ConnectionState::Loss::Failed);
        break;
    default:
        break;
    }
}

// This connection is over: it goes at the next tidy, and the next one is tried later.
void PulsePlayer::lose(ConnectionState::Loss loss) {
    const std::string reason = pa_strerror(pa_context_errno(context));
    switch (connection.lose(loss, now())) {
    case ConnectionState::Report::None:
        break;
    case ConnectionState::Report::CannotConnect:
        say("cannot play sounds: cannot connect to the sound server: " + reason);
        break;
    case ConnectionState::Report::NoAnswer:
        say("cannot play sounds: the sound server does not answer");
        break;
    case ConnectionState::Report::Lost:
        say("lost the sound server (" + reason + "); sounds are off until it is back");
        break;
    case ConnectionState::Report::StoppedAnswering:
        say("the sound server stopped answering; sounds are off until it answers");
        break;
    }
}

void PulsePlayer::play(int id) {
    cutStream();
    const auto found = cues.find(id);
    if (id < 0 || found == cues.end())
        return;
    if (connection.phase() != ConnectionState::Phase::Ready) {
        if (connection.phase() == ConnectionState::Phase::Connecting)
            cue.waitForConnection(id, now());
        return;
    }
    const PulseCue& chosen = found->second;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, pulseIdentity::mediaRole);
    pa_channel_map map;
    pa_channel_map_init_extend(&map, chosen.sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    stream = pa_stream_new_with_proplist(context, chosen.streamName.c_str(), &chosen.sampleFormat,
                                         &map, properties);
    pa_proplist_free(properties);
    if (!stream) {
        refuse(id);
        return;
    }
    playing = &chosen;
    written = 0;
    cue.open(id, now());
    pa_stream_set_state_callback(stream, onStreamState, this);
    pa_stream_set_write_callback(stream, onWritable, this);
    pa_buffer_attr buffer;
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength =
        std::uint32_t(pa_usec_to_bytes(bufferMilliseconds * 1000, &chosen.sampleFormat));
    buffer.prebuf = std::uint32_t(-1);
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr, nullptr) <
        0) {
        refuse(id);
        cutStream();
        return;
    }
    connection.expectAnswer(now());
}

// The server answered, but will not play: say so once, and go on trying each cue.
void PulsePlayer::refuse(int id) {
    qCDebug(soundLog) << "cue" << id << "refused:" << pa_strerror(pa_context_errno(context));
    if (refusalTold)
        return;
    refusalTold = true;
    say(std::string("the sound server does not play the cues: ") +
        pa_strerror(pa_context_errno(context)));
}

void PulsePlayer::onStreamState(pa_stream* stream, void* self) {
    static_cast<PulsePlayer*>(self)->streamChanged(stream);
}

void PulsePlayer::streamChanged(pa_stream* changed) {
    if (changed != stream)
        return;
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        connection.answered();
        if (!cue.made(now()))
            pa_stream_set_write_callback(stream, nullptr, nullptr);
        break;
    case PA_STREAM_FAILED:
        // A failed connection says so itself; this is the server turning the stream down.
        if (pa_context_get_state(context) == PA_CONTEXT_READY) {
            connection.answered();
            refuse(cue.cue());
        }
        cue.end();
        break;
    default:
        break;
    }
}

void PulsePlayer::onWritable(pa_stream* stream, std::size_t bytes, void* self) {
    static_cast<PulsePlayer*>(self)->write(stream, bytes);
}

void PulsePlayer::write(pa_stream* ready, std::size_t bytes) {
    if (ready != stream)
        return;
    const std::size_t left = std::size_t(playing->samples.size()) - written;
    const std::size_t count = std::min(bytes, left);
    if (count > 0 && pa_stream_write(stream, playing->samples.constData() + written, count, nullptr,
                                     0, PA_SEEK_RELATIVE) == 0)
        written += count;
    if (written < std::size_t(playing->samples.size()))
        return;
    // All handed over: once it has played out, the stream goes, and the mixer with it.
    cue.handedOver();
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    if (pa_operation* draining = pa_stream_drain(stream, onDrained, this))
        pa_operation_unref(draining);
}

void PulsePlayer::onDrained(pa_stream* stream, int, void* self) {
    auto* player = static_cast<PulsePlayer*>(self);
    if (stream == player->stream)
        player->cue.end();
}

// Safe anywhere but inside the stream's own callbacks, which leave it to tidy().
void PulsePlayer::cutStream() {
    cue.clear();
    playing = nullptr;
    if (!stream)
        return;
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        // A stream cannot be deleted before the server has made it: a slow server would be
        // left with streams that never play. It goes as soon as it is made.
        pa_stream_set_state_callback(stream, onRetiredState, this);
        retired.push_back(stream);
    } else {
        release(stream);
    }
    stream = nullptr;
}

void PulsePlayer::release(pa_stream* stream) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

void PulsePlayer::onRetiredState(pa_stream* stream, void* self) {
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_stream_disconnect(stream);
    else if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        static_cast<PulsePlayer*>(self)->retiredEnded = true;
}

void PulsePlayer::dropContext() {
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
void PulsePlayer::tidy() {
    const bool lost = connection.phase() == ConnectionState::Phase::WaitingToRetry;
    if (cue.phase() == CueStreamState::Phase::Ended || lost)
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

void PulsePlayer::keepTime() {
    switch (connection.due(now())) {
    case ConnectionState::Due::GiveUp:
        lose(ConnectionState::Loss::Silent);
        tidy();
        break;
    case ConnectionState::Due::Connect:
        connect();
        break;
    case ConnectionState::Due::Nothing:
        break;
    }
}

// Until the next moment keepTime() has to act, in microseconds; -1 for none.
int PulsePlayer::timeout() const {
    const std::optional<soundClock::TimePoint> next = connection.nextDeadline();
    if (!next)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::microseconds>(*next - now()).count();
    return int(std::clamp<long long>(left, 0, 60'000'000));
}
