#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// xdotool on the display this process uses, as a user's hands and eyes on the real program.
namespace xdotool {

bool installed();
// What it printed, or nothing if it failed.
std::optional<QString> run(const QStringList& arguments);

} // namespace xdotool
