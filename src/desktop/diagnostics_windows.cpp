#include "diagnostics.h"

#include <mutex>
#include <string>

#include <windows.h>

namespace {

// A pipe is switched to writes that take what fits and return: a full one nobody reads would
// otherwise hold the thread that says something.
void stopWaitingOnPipe(HANDLE stream) {
    static std::once_flag once;
    std::call_once(once, [stream] {
        if (GetFileType(stream) != FILE_TYPE_PIPE)
            return;
        DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
        SetNamedPipeHandleState(stream, &mode, nullptr, nullptr);
    });
}

} // namespace

// A program with no console of its own has a stderr only when it was given one (a redirect, or
// the console it was started from): the line goes there when there is one, and always to the
// debugger's output, where DebugView or a debugger shows it.
void writeErrorLine(std::string_view line) {
    static std::mutex writing;
    const std::lock_guard lock(writing);
    OutputDebugStringA(std::string(line).c_str());
    const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
        return;
    stopWaitingOnPipe(stream);
    while (!line.empty()) {
        DWORD written = 0;
        if (!WriteFile(stream, line.data(), DWORD(line.size()), &written, nullptr) || written == 0)
            return;
        line.remove_prefix(written);
    }
}
