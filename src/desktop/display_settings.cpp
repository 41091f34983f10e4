/*
 * Two separate checks hold what Qt would use against fixed limits and return false at the first
 * value outside them, after one warning. The settings check reads the environment alone and so
 * needs no application object, while the depth check asks QGuiApplication for its primary screen.
 * A setting that is absent or not a number passes.
 */
#include "display_settings.h"

#include "display_log.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

constexpr double smallestScale = 0.25;
constexpr double largestScale = 8;
constexpr int smallestFontDpi = 24;
constexpr int largestFontDpi = 960;
constexpr int leastDepth = 16;

} // namespace

bool displaySettingsUsable() {
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        const QString text = qEnvironmentVariable("QT_SCALE_FACTOR");
        bool read = false;
        const double scale = text.toDouble(&read);
        // What Qt cannot read as a number it ignores, and so does the game.
        if (read && !(std::isfinite(scale) && scale >= smallestScale && scale <= largestScale)) {
            qCWarning(displayLog, "QT_SCALE_FACTOR is %s; the game can be shown at %g to %g",
                      qPrintable(text), smallestScale, largestScale);
            return false;
        }
    }
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        bool read = false;
        const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI", &read);
        if (read && (dpi < smallestFontDpi || dpi > largestFontDpi)) {
            qCWarning(displayLog, "QT_FONT_DPI is %d; the game's text can be shown at %d to %d",
                      dpi, smallestFontDpi, largestFontDpi);
            return false;
        }
    }
    return true;
}

bool screenDepthUsable() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen there is no depth to judge, so the answer is true.
    if (!screen || screen->depth() >= leastDepth)
        return true;
    qCWarning(displayLog, "the display has %d-bit colour; the game needs %d-bit colour",
              screen->depth(), leastDepth);
    return false;
}
