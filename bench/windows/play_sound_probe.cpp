// The bare baseline of the game's sound under Wine: one WAV file read into memory and played
// with PlaySound, asynchronously from memory, as the game's sound thread plays its cues, at a
// fixed pace. Prints the performance counter's frequency, then the counter just before each
// call, so that the bench can find each play's onset in its recording of the sound server.
// Usage: play_sound_probe FILE.wav COUNT GAP_MS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

long long counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: play_sound_probe FILE.wav COUNT GAP_MS\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> image{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    if (image.empty()) {
        std::fprintf(stderr, "play_sound_probe: cannot read %s\n", argv[1]);
        return 1;
    }
    if (waveOutGetNumDevs() == 0) {
        std::fprintf(stderr, "play_sound_probe: there is no audio output device\n");
        return 1;
    }
    const int count = std::atoi(argv[2]);
    const int gap = std::atoi(argv[3]);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::printf("frequency %lld\n", frequency.QuadPart);
    for (int play = 0; play < count; ++play) {
        Sleep(DWORD(gap));
        std::printf("play %lld\n", counter());
        PlaySoundA(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
    }
    Sleep(DWORD(gap) + 200);
    PlaySoundA(nullptr, nullptr, 0);
    std::printf("clock %lld\n", counter());
    std::fflush(stdout);
    return 0;
}
