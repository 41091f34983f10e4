/*
 * Turns the bench's measurements into verdicts, each made of display texts and a pass, a fail or
 * no judgement. The public methods format their figures and pass them to judge, which appends to
 * one list, so the order of calls is the order of verdicts(). Limits are tested on the numbers
 * themselves, not on the formatted texts. Timing, response, start-up and idle figures fail when
 * their measurement did not succeed.
 */
#include "targets.h"

#include "printing.h"

#include <cmath>

void Targets::judge(const QString& figure, const QString& measured, const QString& target,
                    std::optional<bool> met) {
    reached.push_back({figure, measured, target, met});
}

void Targets::judgeTiming(const SpeedRun& run) {
    const Timeline& game = run.game;
    const Timeline& bare = run.bare;
    // A failed playthrough can hold zeros, which would pass both limits below, so neither run may
    // have a problem.
    const bool ran = game.problem.isEmpty() && bare.problem.isEmpty();
    // With a bare p99 of 0.3 ms the game may reach 0.8 ms; with 0.7 ms the fixed cap of 1 ms
    // decides, not 1.2 ms.
    judge(QStringLiteral("1. timing p99, speed ") + run.speed,
          fixed(game.error.p99) + QStringLiteral(" ms (bare ") + fixed(bare.error.p99) + ")",
          QStringLiteral("<= bare + 0.5 ms, <= 1 ms"),
          ran && game.error.p99 <= bare.error.p99 + 0.5 && game.error.p99 <= 1.0);
    judge(QStringLiteral("1. drift, speed ") + run.speed,
          fixed(game.drift) + QStringLiteral(" ms (bare ") + fixed(bare.drift) + ")",
          QStringLiteral("within 0.5 ms"), ran && std::abs(game.drift) <= 0.5);
}

void Targets::judgeResponse(const ResponseTime& response) {
    // An empty summary has a p99 of 0, which would pass as below 2 ms, so at least one response is
    // required.
    judge(QStringLiteral("2. response p99"),
          fixed(response.game.p99) + QStringLiteral(" ms, ") + fixed(response.ratio, 2) +
              QStringLiteral("x bare"),
          QStringLiteral("< 2 ms, <= 1.2x bare"),
          response.game.count > 0 && response.game.p99 < 2.0 && response.ratio <= 1.2);
}

void Targets::judgeSound(const std::vector<SpeedRun>& runs,
                         const std::vector<SoundCallRun>& calls) {
    for (const SpeedRun& run : runs)
        judge(QStringLiteral("3. files opened in play, speed ") + run.speed,
              QString::number(run.opensDuringPlay), QStringLiteral("none"),
              run.opensDuringPlay == 0);

    for (const SoundCallRun& call : calls)
        if (call.isGamePlayer()) {
            const Summary cost = summarize(call.callMicroseconds);
            judge(QStringLiteral("3. playSound cost"),
                  fixed(cost.median, 0) + QStringLiteral(" us median, ") + fixed(cost.p99, 0) +
                      QStringLiteral(" us p99"),
                  QString(), std::nullopt);
        }

    // The game's buzz, every flash of every speed, against the best other way of starting a
    // sound that was heard every time.
    std::vector<double> gameLatencies;
    int gameMissing = 0;
    for (const SpeedRun& run : runs)
        if (run.sound) {
            // The latencies of all speeds are pooled, so the p99 taken below is that of the whole
            // set, not an average over speeds.
            gameLatencies.insert(gameLatencies.end(), run.sound->latencies.begin(),
                                 run.sound->latencies.end());
            gameMissing += run.sound->missing;
        }
    double bestProbe = -1;
    for (const SoundCallRun& call : calls) {
        // A probe that missed a sound is left out: its latencies cover just the sounds that were
        // heard, so its p99 would not be a fair yardstick.
        if (!call.problem.isEmpty() || call.isGamePlayer() || call.onsets.missing > 0)
            continue;
        const double p99 = summarize(call.onsets.latencies).p99;
        if (bestProbe < 0 || p99 < bestProbe)
            bestProbe = p99;
    }
    // Without a game latency and a qualifying probe there is nothing to compare, and no verdict is
    // added. A best probe of 12 ms allows the game 15 ms; one of 18 ms would allow 21 ms, but the
    // 20 ms cap holds. One missing buzz fails the figure whatever the latencies are.
    if (!gameLatencies.empty() && bestProbe >= 0) {
        const Summary latency = summarize(gameLatencies);
        judge(QStringLiteral("3. flash to buzz p99"),
              fixed(latency.p99, 2) + QStringLiteral(" ms (best probe ") + fixed(bestProbe, 2) +
                  ")",
              QStringLiteral("<= best probe + 3 ms, < 20 ms"),
              gameMissing == 0 && latency.p99 <= bestProbe + 3 && latency.p99 < 20);
    }
}

void Targets::judgeStartUp(const StartUp& startUp) {
    // An incomplete measurement may hold lists of unequal length, which ratioTo cannot pair, so
    // this returns before a ratio is taken.
    if (!startUp.complete()) {
        judge(QStringLiteral("4. start-up"), startUp.failed + QStringLiteral(": no first paint"),
              QString(), false);
        return;
    }
    // This is the game's own median, while the ratios are medians of per-round ratios, so dividing
    // two medians need not reproduce them.
    const QString time = fixed(startUp.game.summary().median, 1) + QStringLiteral(" ms, ");
    const double toBare = startUp.ratioTo(startUp.bare);
    judge(QStringLiteral("4. start-up, bare window"), time + fixed(toBare, 3) + QStringLiteral("x"),
          QStringLiteral("<= 2x"), toBare <= 2.0);
    const double toPlain = startUp.ratioTo(startUp.plain);
    judge(QStringLiteral("4. start-up, plain window"),
          time + fixed(toPlain, 3) + QStringLiteral("x"), QStringLiteral("<= 1x"), toPlain <= 1.0);
    judge(QStringLiteral("4. start-up, bare + sound"),
          time + fixed(startUp.ratioTo(startUp.sound), 3) + QStringLiteral("x"), QString(),
          std::nullopt);
}

// The bare limit is tighter than in judgeStartUp: a ratio of 1.8 passes there and fails here.
void Targets::judgeDesktopStartUp(const StartUp& startUp) {
    if (!startUp.complete()) {
        judge(QStringLiteral("4. start-up, desktop packages"),
              startUp.failed + QStringLiteral(": no first paint"), QString(), false);
        return;
    }
    const QString time = fixed(startUp.game.summary().median, 1) + QStringLiteral(" ms, ");
    const double toBare = startUp.ratioTo(startUp.bare);
    judge(QStringLiteral("4. start-up, desktop, bare"),
          time + fixed(toBare, 3) + QStringLiteral("x"), QStringLiteral("<= 1.5x"), toBare <= 1.5);
    const double toPlain = startUp.ratioTo(startUp.plain);
    judge(QStringLiteral("4. start-up, desktop, plain"),
          time + fixed(toPlain, 3) + QStringLiteral("x"), QStringLiteral("<= 1x"), toPlain <= 1.0);
}

void Targets::judgeIdle(const IdleCost& idle) {
    if (!idle.ran) {
        judge(QStringLiteral("5. idle"), QStringLiteral("did not run"), QString(), false);
        return;
    }
    // Equal counts pass: the game may wake as often as the bare baseline, but not once more.
    judge(QStringLiteral("5. idle wake-ups"),
          QStringLiteral("%1 (bare %2) in %3 s")
              .arg(idle.gameWakeUps)
              .arg(idle.bareWakeUps)
              .arg(idle.seconds),
          QStringLiteral("<= bare"), idle.gameWakeUps <= idle.bareWakeUps);
    judge(QStringLiteral("5. idle CPU"),
          fixed(idle.gameCpuMs, 2) + QStringLiteral(" ms (bare ") + fixed(idle.bareCpuMs, 2) +
              QStringLiteral(") in 10 s"),
          QStringLiteral("<= bare"), idle.gameCpuMs <= idle.bareCpuMs);
}

// The speed is compared as text, so a run labelled "20.0" would add nothing. The figure is noted
// without a limit.
void Targets::notePlayCost(const std::vector<SpeedRun>& runs) {
    for (const SpeedRun& run : runs)
        if (run.speed == QLatin1String("20"))
            judge(QStringLiteral("5. CPU in play, speed 20"),
                  fixed(run.game.cpuPerSecond, 2) + QStringLiteral(" ms/s (bare ") +
                      fixed(run.bare.cpuPerSecond, 2) + ")",
                  QString(), std::nullopt);
}

// The allowance is added, not scaled: if bare peaks at 40 MB, the game still passes at 50 MB.
void Targets::judgeMemory(const PeakMemory& memory) {
    judge(QStringLiteral("6. peak memory"),
          fixed(memory.game, 1) + QStringLiteral(" MB (bare ") + fixed(memory.bare, 1) + ")",
          QStringLiteral("<= bare + 10 MB"), memory.game <= memory.bare + 10);
}
