#pragma once

#include <QObject>

class QWidget;
class X11GeometryKeeper;

// Keeps a fixed-size window out of the maximized and full-screen states, at its size and in its
// place. Window managers and compositors may grant either however the window's hints read (a
// full-screen request from outside, Qt's own title bar on Wayland, which always offers
// maximize). On Wayland the compositor's configure is refused before Qt agrees to it; on X11
// the window's real state and geometry are watched and put back; anywhere else the state Qt
// reports is taken straight back. Minimizing is left alone.
class NormalStateKeeper : public QObject {
public:
    // Watches window, and is owned by it.
    explicit NormalStateKeeper(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window;
    X11GeometryKeeper* x11 = nullptr;
    bool watchingSurface = false;
};
