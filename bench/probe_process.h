#pragma once

#include <QProcess>
#include <QStringList>

#include <memory>
#include <vector>

// A program the bench starts and reads: what it printed on stdout, line by line, and on stderr.
class ProbeProcess {
public:
    ProbeProcess(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment);

    void start();
    qint64 pid() const { return process->processId(); }
    // True once it has exited by itself with status 0.
    bool succeeded() const;
    // What went wrong, with what it said on stderr.
    QString failure() const;
    const QStringList& lines() const { return output; }
    // The lines that begin with the word given, split into their words, that word dropped.
    std::vector<QStringList> records(const QString& word) const;

    QProcess& raw() { return *process; }

private:
    std::unique_ptr<QProcess> process;
    QStringList output;
};

// Runs the event loop until every process has ended, killing any still running after the limit.
void waitForAll(const std::vector<ProbeProcess*>& processes, int milliseconds);
// Runs the event loop for that long, so that what runs meanwhile (a recording) is read.
void pause(int milliseconds);
