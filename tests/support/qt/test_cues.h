#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// Stand-ins for the game's cues, in the same format (16-bit PCM, 44.1 kHz, mono): a 90 ms
// tonal buzz, a sweep so that no stretch of it repeats, and a 300 ms noisy puff.
namespace testCues {

QByteArray buzz();
QByteArray puff();
// The samples a file holds, as a recording of it would show them.
std::vector<qint16> samplesOf(QByteArrayView file);
bool write(const QString& path, QByteArrayView bytes);

} // namespace testCues
