#pragma once

#include <QLoggingCategory>

// The sound player's messages: a problem with a file or the sound server as a warning, the
// connection's and streams' comings and goings as detail.
Q_DECLARE_LOGGING_CATEGORY(soundLog)
