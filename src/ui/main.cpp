#include "app_icon.h"
#include "command_line.h"
#include "form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const auto exitCode = answerCommandLine(argc, argv))
        return *exitCode;
    if (!displayAvailable(argc, argv))
        return 1;

    QApplication app(argc, argv);
    QApplication::setWindowIcon(appIcon());
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.korvelin.Korvelin"));

    auto* window = new Form1(QCoreApplication::applicationDirPath());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Form_Load();
    return QApplication::exec();
}
