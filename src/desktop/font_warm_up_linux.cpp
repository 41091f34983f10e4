#include "font_warm_up.h"

#include <fontconfig/fontconfig.h>

// Qt's font database asks fontconfig for its configuration when the first text is laid out; by
// then it is loaded, and fontconfig hands the same one to every thread.
FontWarmUp::FontWarmUp() : reader([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp() {
    finish();
}

void FontWarmUp::finish() {
    if (reader.joinable())
        reader.join();
}
