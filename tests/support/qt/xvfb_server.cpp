/*
 * Starts Xvfb as a child process and learns its display number through a pipe, which also tells
 * when the server is ready; the destructor ends the process.
 */
#include "xvfb_server.h"

#include "process_ending.h"

#include <QStandardPaths>

#include <unistd.h>

XvfbServer::~XvfbServer() {
    endProcess(process, 3000);
}

bool XvfbServer::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        problem = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        return false;
    }
    // Xvfb picks a free display and writes its number to the pipe it is given.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        problem = QStringLiteral("no pipe for -displayfd");
        return false;
    }
    process.setProgram(program);
    process.setArguments({QStringLiteral("-displayfd"), QString::number(pipeEnds[1]),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    // The child has its own copy of the write end; were this one left open, the read below would
    // never meet end of file if Xvfb exited early.
    close(pipeEnds[1]);
    QByteArray number;
    char c;
    // Reads up to the newline, so "99\n" becomes the display name ":99".
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    if (number.isEmpty()) {
        problem = QStringLiteral("Xvfb did not start");
        return false;
    }
    name = QStringLiteral(":") + QString::fromLatin1(number);
    return true;
}
