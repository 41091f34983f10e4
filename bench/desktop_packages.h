#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <vector>

// One way of setting up the machine for the start-up: a name and what the programs are started
// with.
struct SetUp {
    QString name;
    QProcessEnvironment environment;
};

// What a GNOME desktop's packages add to a machine like this one, for the bench's programs
// alone: the fonts its task installs (unpacked by scripts/bench into a folder of the cache, with
// a fontconfig configuration that adds them to the system's), Qt's GTK platform theme, which Qt
// picks on GNOME, the input method's plugin, and the session bus with the accessibility bus
// behind it and Qt's accessibility asked for, as a GNOME session has them. Nothing of the machine
// changes: the fonts are seen only through the configuration given to each program.
class DesktopPackages {
public:
    DesktopPackages() = default;
    ~DesktopPackages();
    DesktopPackages(const DesktopPackages&) = delete;
    DesktopPackages& operator=(const DesktopPackages&) = delete;

    // Reads the folder KORVELIN_DESKTOP_PACKAGES names and starts the private session bus; false,
    // with error(), if the folder is not prepared or the bus does not start.
    bool start();
    QString error() const { return problem; }

    // The machine's environment with every extra of the desktop added.
    SetUp everything(const QProcessEnvironment& machine) const;
    // The machine's environment with one extra added, each in turn: what each costs alone.
    std::vector<SetUp> eachAlone(const QProcessEnvironment& machine) const;

private:
    void addFonts(QProcessEnvironment& environment) const;
    static void addTheme(QProcessEnvironment& environment);
    static void addInputMethod(QProcessEnvironment& environment);
    void addAccessibility(QProcessEnvironment& environment) const;

    QString fontConfiguration;
    QProcess bus;
    QString busAddress;
    QString problem;
};
