/*
 * Runs fc-list and a Qt probe side by side in the given environment and builds one line from both,
 * with a failure of either written into that line.
 */
#include "set_up_description.h"

#include "bench_programs.h"
#include "probe_process.h"

namespace {

// The value of the line the probe began with that word, or what went wrong.
QString said(const ProbeProcess& probe, const QString& word) {
    // Only the first matching line counts, and its fields are joined again so that a face of two
    // words stays whole.
    const std::vector<QStringList> records = probe.records(word);
    return records.empty() ? QStringLiteral("?") : records.front().join(QLatin1Char(' '));
}

} // namespace

QString describeSetUp(const QProcessEnvironment& environment) {
    // fc-list itself turns the backslash and n into a line break, which gives lines() one entry
    // per listed font.
    ProbeProcess fonts(QStringLiteral("fc-list"), {QStringLiteral("--format=%{file}\\n")},
                       environment);
    ProbeProcess qt(setUpProbe, {}, environment);
    fonts.start();
    qt.start();
    waitForAll({&fonts, &qt}, 20000);
    const QString fontCount = fonts.succeeded() ? QString::number(fonts.lines().size())
                                                : QStringLiteral("? (") + fonts.failure() + ")";
    if (!qt.succeeded())
        return fontCount + QStringLiteral(" fonts; ") + qt.failure();
    return QStringLiteral("%1 fonts (%2 families in Qt), platform theme %3, input method %4, "
                          "the game's face %5")
        .arg(fontCount, said(qt, QStringLiteral("families")), said(qt, QStringLiteral("theme")),
             said(qt, QStringLiteral("input")), said(qt, QStringLiteral("face")));
}
