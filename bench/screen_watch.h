#pragma once

#include <QProcess>
#include <QRgb>
#include <QString>
#include <QTemporaryDir>

// A private X server whose screen the bench reads directly: Xvfb keeps its frame buffer in a
// file, so what a program has drawn is seen the moment the server has drawn it, without asking
// the server anything.
class ScreenWatch {
public:
    static constexpr int width = 1280;
    static constexpr int height = 1024;

    ScreenWatch() = default;
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // False, with error(), if Xvfb is missing or does not start.
    bool start();
    QString display() const { return name; }
    QString error() const { return problem; }

    QRgb pixel(int x, int y) const;

private:
    QTemporaryDir directory;
    QProcess server;
    QString name;
    QString problem;
    const uchar* frame = nullptr;
    qint64 mapped = 0;
    const uchar* pixels = nullptr;
    int bytesPerLine = 0;
};
