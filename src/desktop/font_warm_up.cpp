#include "font_warm_up.h"

#if defined(KORVELIN_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

// Qt's font database asks fontconfig for its configuration when the first text is laid out; by
// then it is loaded, and fontconfig hands the same one to every thread.
FontWarmUp::FontWarmUp() {
#if defined(KORVELIN_FONTCONFIG)
    reader = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    finish();
}

void FontWarmUp::finish() {
    if (reader.joinable())
        reader.join();
}
