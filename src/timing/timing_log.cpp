/*
 * Defines the timers' log category, with debug and info messages off by default.
 */
#include "timing_log.h"

Q_LOGGING_CATEGORY(timingLog, "korvelin.timing", QtWarningMsg)
