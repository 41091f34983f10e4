/*
 * Prints lines to stdout with a flush after each; row() pads names on the right and figures on the
 * left.
 */
#include "printing.h"

#include <cstdio>

void say(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

void row(const QString& name, const QString& measured, const QString& baseline) {
    say(QStringLiteral("    %1 %2 %3").arg(name, -30).arg(measured, 12).arg(baseline, 14));
}

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}
