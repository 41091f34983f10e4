#pragma once

// Started with stdin, stdout or stderr closed, the program would hand the first file or socket
// it opens the number of the closed stream, and a later message meant for stderr would land in
// it. This fills each closed one with /dev/null, opened the other way round (stdin for writing,
// stdout and stderr for reading), so the number is taken and using the stream still fails as
// it would have closed: --version can still tell that its answer went nowhere.
void reopenClosedStandardStreams();
