/*
 * Joins the press times of all runs into one list per program before summarizing, so a run with
 * more presses weighs more in the p99 ratio.
 */
#include "response_time.h"

ResponseTime ResponseTime::of(const std::vector<SpeedRun>& runs) {
    std::vector<double> game, bare;
    for (const SpeedRun& run : runs) {
        game.insert(game.end(), run.game.responses.begin(), run.game.responses.end());
        bare.insert(bare.end(), run.bare.responses.begin(), run.bare.responses.end());
    }
    ResponseTime response;
    response.game = summarize(game);
    response.bare = summarize(bare);
    response.ratio = response.bare.p99 > 0 ? response.game.p99 / response.bare.p99 : 0;
    return response;
}
