#pragma once

#include <QRgb>

// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(QRgb a, QRgb b);
