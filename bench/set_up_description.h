#pragma once

#include <QProcessEnvironment>
#include <QString>

// What a set-up of the machine comes to for a Qt program started in it: how many fonts
// fontconfig lists, the platform theme and input method Qt chose, how many families its font
// database holds and the face the game's text resolves to.
QString describeSetUp(const QProcessEnvironment& environment);
