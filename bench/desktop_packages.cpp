/*
 * Builds environments that make a program start as it would with a GNOME desktop's packages.
 * start() must succeed first, since it finds the font configuration and reads the private bus's
 * address, which addFonts and addAccessibility later put into an environment. Each add function
 * sets one group of variables in the environment it is given; everything() applies them all to one
 * copy, and eachAlone() applies one to each of four copies. The bus is ended when the object is
 * destroyed, so the object must outlive the programs that use it.
 */
#include "desktop_packages.h"

#include "process_ending.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

DesktopPackages::~DesktopPackages() {
    endProcess(bus, 3000);
}

bool DesktopPackages::start() {
    const QString folder = qEnvironmentVariable("KORVELIN_DESKTOP_PACKAGES");
    fontConfiguration = QDir(folder).filePath(QStringLiteral("fonts.conf"));
    // The folder is tested too: with an empty one the path would be plain fonts.conf, looked up in
    // the current directory.
    if (folder.isEmpty() || !QFileInfo(fontConfiguration).isFile()) {
        problem = QStringLiteral("the desktop's fonts are not unpacked (scripts/bench does it)");
        return false;
    }
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        problem = QStringLiteral("dbus-daemon is not installed (Debian package dbus-daemon)");
        return false;
    }
    // The session's own bus, from which the accessibility bus is started on the first call, as
    // a GNOME session starts it at login: the round that warms the caches also starts it.
    bus.setProgram(daemon);
    // Without forking, the daemon stays the child that QProcess holds and the destructor can end;
    // the printed address arrives on its standard output.
    bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
    bus.setStandardErrorFile(QProcess::nullDevice());
    bus.start();
    // A daemon that fails to start and one silent for five seconds both leave the address empty,
    // which is the failure tested next.
    if (bus.waitForReadyRead(5000))
        busAddress = QString::fromLocal8Bit(bus.readLine()).trimmed();
    if (busAddress.isEmpty()) {
        problem = QStringLiteral("the private session bus did not start");
        return false;
    }
    return true;
}

void DesktopPackages::addFonts(QProcessEnvironment& environment) const {
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfiguration);
}

void DesktopPackages::addTheme(QProcessEnvironment& environment) {
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    environment.insert(QStringLiteral("XDG_SESSION_DESKTOP"), QStringLiteral("gnome"));
    environment.insert(QStringLiteral("DESKTOP_SESSION"), QStringLiteral("gnome"));
}

void DesktopPackages::addInputMethod(QProcessEnvironment& environment) {
    // What im-config sets for a session with IBus.
    environment.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
    environment.insert(QStringLiteral("GTK_IM_MODULE"), QStringLiteral("ibus"));
    environment.insert(QStringLiteral("XMODIFIERS"), QStringLiteral("@im=ibus"));
}

void DesktopPackages::addAccessibility(QProcessEnvironment& environment) const {
    // Replaces an address already there, such as the "disabled:" that the bench passes in.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // What Debian's at-spi2-core sets in every X session.
    environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
}

SetUp DesktopPackages::everything(const QProcessEnvironment& machine) const {
    QProcessEnvironment environment = machine;
    addFonts(environment);
    addTheme(environment);
    addInputMethod(environment);
    addAccessibility(environment);
    return {QStringLiteral("desktop packages"), environment};
}

std::vector<SetUp> DesktopPackages::eachAlone(const QProcessEnvironment& machine) const {
    std::vector<SetUp> setUps{{QStringLiteral("+ fonts"), machine},
                              {QStringLiteral("+ platform theme"), machine},
                              {QStringLiteral("+ input method"), machine},
                              {QStringLiteral("+ accessibility"), machine}};
    // These calls go by position, so they must keep the order of the names above.
    addFonts(setUps[0].environment);
    addTheme(setUps[1].environment);
    addInputMethod(setUps[2].environment);
    addAccessibility(setUps[3].environment);
    return setUps;
}
