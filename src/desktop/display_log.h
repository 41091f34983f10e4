#pragma once

#include <QLoggingCategory>

// The display's messages: why none could be opened or the one in use was lost, as a warning;
// which platform and display the program started on, as detail.
Q_DECLARE_LOGGING_CATEGORY(displayLog)
