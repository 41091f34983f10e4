#include "standard_streams.h"

#include <cstdio>

#include <windows.h>

namespace {

bool missing(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

} // namespace

// A program without a console of its own has no stdout or stderr unless it was given them, by a
// redirect or a pipe. Started from a console, it borrows that console for the streams it lacks,
// so that --version and --help answer, and a problem is told, where the command was typed.
// Streams it was given stay as they are.
void reopenClosedStandardStreams() {
    const bool output = missing(STD_OUTPUT_HANDLE);
    const bool error = missing(STD_ERROR_HANDLE);
    if (!(output || error) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (output && std::freopen("CONOUT$", "w", stdout))
        SetStdHandle(STD_OUTPUT_HANDLE,
                     CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
    if (error)
        SetStdHandle(STD_ERROR_HANDLE,
                     CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
}

// Windows has no SIGPIPE: a write to a pipe whose reader has gone fails, and the writer goes on.
void ignoreBrokenPipes() {}
