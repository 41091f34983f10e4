#include "x11_geometry_keeper.h"

#include <QWidget>

// Windows has no X server to ask: the state Qt reports is all there is, and NormalStateKeeper
// takes that back itself.
X11GeometryKeeper::X11GeometryKeeper(QWidget& window) : QObject(&window), window(window) {}

X11GeometryKeeper::~X11GeometryKeeper() = default;

bool X11GeometryKeeper::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false;
}
