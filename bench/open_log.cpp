// Loaded into a probe with LD_PRELOAD: notes every file the process opens, from any thread, and
// when, and writes the list to the file named by KORVELIN_OPEN_LOG as the process exits.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

struct Opened {
    long long at;
    char path[240];
};

constexpr int capacity = 1 << 14;
// Static storage starts zeroed, which gives each path its terminating zero: note() copies at most
// 239 of the 240 bytes.
Opened opened[capacity];
std::atomic<int> count{0};

// Each call claims its own slot through the atomic counter, so threads do not write to the same
// one. The hooks call this before the real function, so failed opens are listed too. Past 16384
// entries the count goes on but nothing more is stored.
void note(const char* path) {
    const int index = count.fetch_add(1);
    if (index >= capacity)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    opened[index].at = now.tv_sec * 1000000000LL + now.tv_nsec;
    std::strncpy(opened[index].path, path ? path : "", sizeof opened[index].path - 1);
}

// RTLD_NEXT looks past this library for the next definition; a plain call to open here would come
// back to the hook.
template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using FopenFunction = FILE* (*)(const char*, const char*);

// A variadic argument that was not passed must not be read: plain O_RDONLY fetches nothing and
// yields 0.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// Runs at a normal exit and opens the log through the real function, so the log is not listed in
// itself.
__attribute__((destructor)) void writeLog() {
    const char* target = getenv("KORVELIN_OPEN_LOG");
    static const OpenFunction openFile = real<OpenFunction>("open");
    if (!target || !openFile)
        return;
    const int file = openFile(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    // The counter can pass capacity, so it is cut to the slots that exist.
    const int total = count.load() < capacity ? count.load() : capacity;
    for (int i = 0; i < total; ++i) {
        char line[300];
        const int length =
            std::snprintf(line, sizeof line, "%lld %s\n", opened[i].at, opened[i].path);
        if (length > 0 && write(file, line, size_t(length)) < 0)
            break;
    }
    close(file);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    note(path);
    static const OpenFunction next = real<OpenFunction>("open");
    return next(path, flags, mode);
}

// glibc exports the 64-bit names as separate symbols, so a hook on open alone would miss their
// callers.
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    note(path);
    static const OpenFunction next = real<OpenFunction>("open64");
    return next(path, flags, mode);
}

// A relative path is noted as given, without the directory it starts from.
int openat(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    note(path);
    static const OpenAtFunction next = real<OpenAtFunction>("openat");
    return next(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    note(path);
    static const OpenAtFunction next = real<OpenAtFunction>("openat64");
    return next(directory, path, flags, mode);
}

// glibc's checked form of open, called by code built with _FORTIFY_SOURCE; it has no mode to pass
// on.
int __open_2(const char* path, int flags) {
    note(path);
    static const OpenFunction next = real<OpenFunction>("open");
    return next(path, flags);
}

int __open64_2(const char* path, int flags) {
    note(path);
    static const OpenFunction next = real<OpenFunction>("open64");
    return next(path, flags);
}

// Hooked as well because glibc's fopen does not go through the exported open.
FILE* fopen(const char* path, const char* mode) {
    note(path);
    static const FopenFunction next = real<FopenFunction>("fopen");
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    note(path);
    static const FopenFunction next = real<FopenFunction>("fopen64");
    return next(path, mode);
}

// A null path asks for the main program and opens no file. Other names are noted as asked for,
// which may be a bare library name and not the place where it was found.
void* dlopen(const char* path, int flags) {
    if (path)
        note(path);
    static const auto next = real<void* (*)(const char*, int)>("dlopen");
    return next(path, flags);
}

} // extern "C"
