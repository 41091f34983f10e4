#pragma once

// Started with stdin, stdout or stderr closed, the program would hand the first file or socket
// it opens the number of the closed stream, and a later message meant for stderr would land in
// it. This fills each closed one with /dev/null, opened the other way round (stdin for writing,
// stdout and stderr for reading), so the number is taken and using the stream still fails as
// it would have closed: --version can still tell that its answer went nowhere.
void reopenClosedStandardStreams();

// A write to a pipe or socket whose reader has gone (stderr once the terminal or the log reader
// has closed, the sound server's socket once it has died) ends the program by SIGPIPE unless the
// signal is ignored; ignored, the write fails with EPIPE and the writer goes on without it. Call
// it first thing, before any thread starts: threads inherit the disposition.
void ignoreBrokenPipes();
