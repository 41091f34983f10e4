#pragma once

#include <QIcon>

// Four squares in a diamond, with a sharper picture for high-density screens.
QIcon appIcon();
