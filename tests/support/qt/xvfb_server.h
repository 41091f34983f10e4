#pragma once

#include <QProcess>
#include <QString>

// A private X server on a display number of its own choosing.
class XvfbServer {
public:
    ~XvfbServer();
    bool start();
    QString display() const { return name; }
    QString error() const { return problem; }

private:
    QProcess process;
    QString name;
    QString problem;
};
