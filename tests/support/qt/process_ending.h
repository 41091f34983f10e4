#pragma once

class QProcess;

// Ending the programs a test or benchmark starts, so that none outlives it. Both return once the
// program has ended, and do nothing to one that is not running.

// Asks it to end and kills it if it has not within the grace time.
void endProcess(QProcess& process, int graceMilliseconds = 2000);
// Kills it at once: it is hung, or how it ends is of no interest.
void killProcess(QProcess& process);
