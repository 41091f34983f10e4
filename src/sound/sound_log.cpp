/*
 * Defines the category; by default, messages below warning are dropped.
 */
#include "sound_log.h"

Q_LOGGING_CATEGORY(soundLog, "korvelin.sound", QtWarningMsg)
