/*
 * Defines the display's logging category, with messages below warning off by default.
 */
#include "display_log.h"

Q_LOGGING_CATEGORY(displayLog, "korvelin.display", QtWarningMsg)
