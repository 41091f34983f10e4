/*
 * Keeps one entry per cleaned path, whose index is also the cue's number in the output. Paths
 * chosen before load() are only listed; load() makes the output, then checks them all. Later paths
 * are checked as they are added.
 */
#include "sound_player.h"

#include "cue_output.h"
#include "sound_log.h"
#include "wav_file.h"

#include <QDir>

#include <algorithm>

SoundPlayer::SoundPlayer(const QString& programDirectory) : directory(programDirectory) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::load() {
    if (output)
        return;
    output = makeCueOutput();
    cueFor(QDir(directory).filePath(QStringLiteral("buzz.wav")));
    cueFor(QDir(directory).filePath(QStringLiteral("puff.wav")));
    for (std::size_t cue = 0; cue < cues.size(); ++cue)
        check(cue);
}

void SoundPlayer::setSoundFile(const std::string& path) {
    chosen = cueFor(QString::fromStdString(path));
}

void SoundPlayer::playSound() {
    if (!output)
        return;
    // With no playable choice, the cue still sounding is cut short all the same.
    if (chosen && cues[*chosen].playable)
        output->play(int(*chosen));
    else
        output->stop();
}

std::size_t SoundPlayer::cueFor(const QString& path) {
    const QString wanted = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const auto found =
        std::find_if(cues.begin(), cues.end(), [&](const Cue& cue) { return cue.path == wanted; });
    if (found != cues.end())
        return std::size_t(found - cues.begin());
    // Entries are only appended, so an index held in chosen or by the output stays valid.
    cues.push_back({wanted});
    if (output)
        check(cues.size() - 1);
    return cues.size() - 1;
}

void SoundPlayer::check(std::size_t cue) {
    if (cues[cue].checked)
        return;
    // Set before the read, so a file that fails is neither read nor reported again.
    cues[cue].checked = true;
    const QString shown = QDir::toNativeSeparators(cues[cue].path);
    const WavFile file = WavFile::read(cues[cue].path);
    if (!file.isValid()) {
        qCWarning(soundLog).noquote()
            << QStringLiteral("cannot play %1: %2").arg(shown, file.error());
        return;
    }
    cues[cue].playable = true;
    output->add(int(cue), shown, file);
}
