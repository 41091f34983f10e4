#pragma once

#include <QLoggingCategory>

// What the timers did about a held-up loop: silent unless a maintainer turns it on, with
// QT_LOGGING_RULES="korvelin.timing.debug=true" (or "korvelin.*.debug=true").
Q_DECLARE_LOGGING_CATEGORY(timingLog)
