#pragma once

#include <QString>

// How the bench prints: a line at once, so a log shows each figure as soon as it is known, and
// a figure beside its baseline in columns.
void say(const QString& text);
void row(const QString& name, const QString& measured, const QString& baseline);
QString fixed(double value, int decimals = 3);
