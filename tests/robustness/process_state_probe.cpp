// Preloaded into the real program: holds fontconfig's FcInit() open for a while, so that whatever
// runs beside it surely does, and writes each change of the locale or the environment to the
// file KORVELIN_PROBE_LOG names, one line each, "during" where FcInit() was running at the time.
// A change of the locale waits a moment first, so that a thread started just before it has
// reached FcInit() by then.

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::atomic<int> initialising{0};

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Named before anything can change the environment.
const std::string logPath = [] {
    const char* path = std::getenv("KORVELIN_PROBE_LOG");
    return path ? std::string(path) : std::string();
}();

void note(const char* what, const char* argument) {
    if (logPath.empty())
        return;
    if (std::FILE* log = std::fopen(logPath.c_str(), "a")) {
        std::fprintf(log, "%s %s %s\n", what, argument ? argument : "-",
                     initialising.load() ? "during" : "outside");
        std::fclose(log);
    }
}

} // namespace

extern "C" {

int FcInit() {
    static const auto real = next<int (*)()>("FcInit");
    ++initialising;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int result = real();
    --initialising;
    return result;
}

char* setlocale(int category, const char* locale) {
    static const auto real = next<char* (*)(int, const char*)>("setlocale");
    // Asking is no change.
    if (locale) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        note("setlocale", locale);
    }
    return real(category, locale);
}

int setenv(const char* name, const char* value, int overwrite) {
    static const auto real = next<int (*)(const char*, const char*, int)>("setenv");
    note("setenv", name);
    return real(name, value, overwrite);
}

int unsetenv(const char* name) {
    static const auto real = next<int (*)(const char*)>("unsetenv");
    note("unsetenv", name);
    return real(name);
}

int putenv(char* assignment) {
    static const auto real = next<int (*)(char*)>("putenv");
    note("putenv", assignment);
    return real(assignment);
}
}
