#include "display_watch.h"

#include "diagnostics.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// What Qt 6 says, in these words, when it gives up on a display.
constexpr char pluginFailure[] = R"re(^Could not (find|load) the Qt platform plugin "(.*)" in )re";
constexpr char xConnectFailure[] = "could not connect to display";
constexpr char waylandConnectFailure[] = "Failed to create wl_display";
constexpr char pluginList[] = R"(Available platform plugins are: ([^\n]*)\.)";
constexpr char xLost[] = "The X11 connection broke";
constexpr char waylandLost[] = "The Wayland connection";

} // namespace

DisplayWatch::DisplayWatch(int argc, char** argv)
    : xDisplay(qEnvironmentVariable("DISPLAY")),
      waylandDisplay(qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"))) {
    // As Qt's X platform reads it: the last -display (or --display) wins over DISPLAY.
    for (int i = 1; i < argc - 1; ++i) {
        const char* argument = argv[i];
        if (std::strncmp(argument, "--", 2) == 0)
            ++argument;
        if (std::strcmp(argument, "-display") == 0)
            xDisplay = QString::fromLocal8Bit(argv[++i]);
    }
    active = this;
    previous = qInstallMessageHandler(handle);
}

DisplayWatch::~DisplayWatch() {
    qInstallMessageHandler(previous);
    active = nullptr;
}

void DisplayWatch::started() {
    std::vector<Message> out;
    {
        const std::lock_guard lock(guard);
        starting = false;
        out.swap(held);
    }
    for (const Message& message : out)
        previous(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.data()),
                 message.text);
}

void DisplayWatch::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!active)
        return;
    DisplayWatch& watch = *active;
    if (text.startsWith(QLatin1String(xLost)))
        leave(QStringLiteral("lost the connection to the X display %1").arg(watch.xDisplay));
    if (text.startsWith(QLatin1String(waylandLost)))
        leave(QStringLiteral("lost the connection to the Wayland display %1")
                  .arg(watch.waylandDisplay));
    {
        const std::lock_guard lock(watch.guard);
        if (watch.starting) {
            if (type == QtFatalMsg)
                leave(watch.whyNotStarted(text));
            watch.held.push_back({type, QByteArray(context.category), text});
            return;
        }
    }
    watch.previous(type, context, text);
}

// Qt's account of each platform plugin it tried, in the order it tried them, in one line.
QString DisplayWatch::whyNotStarted(const QString& fatal) const {
    // The X display as Qt names it when it cannot connect, empty when there was none to try.
    std::optional<QString> xRefused;
    bool waylandRefused = false;
    QStringList reasons;
    for (const Message& message : held) {
        if (message.text.startsWith(QLatin1String(xConnectFailure)))
            xRefused = message.text.mid(int(std::strlen(xConnectFailure))).trimmed();
        else if (message.text.startsWith(QLatin1String(waylandConnectFailure)))
            waylandRefused = true;
        const auto failed = QRegularExpression(QLatin1String(pluginFailure)).match(message.text);
        if (!failed.hasMatch())
            continue;
        const QString plugin = failed.captured(2);
        if (failed.captured(1) == QLatin1String("find")) {
            QString reason = QStringLiteral("there is no Qt platform plugin \"%1\"").arg(plugin);
            const auto list = QRegularExpression(QLatin1String(pluginList)).match(fatal);
            if (list.hasMatch())
                reason += QStringLiteral(" (there are: %1)").arg(list.captured(1));
            reasons << reason;
        } else if (plugin == QLatin1String("xcb") && xRefused) {
            reasons << (xRefused->isEmpty()
                            ? QStringLiteral("cannot open an X display: DISPLAY is not set")
                            : QStringLiteral("cannot open the X display %1").arg(*xRefused));
        } else if (plugin.startsWith(QLatin1String("wayland")) && waylandRefused) {
            reasons << QStringLiteral("cannot open the Wayland display %1").arg(waylandDisplay);
        } else {
            reasons << QStringLiteral("the Qt platform plugin \"%1\" did not start").arg(plugin);
        }
    }
    if (reasons.isEmpty())
        return QStringLiteral("the display did not start: %1").arg(fatal.section('\n', 0, 0));
    return reasons.join(QLatin1String("; "));
}

void DisplayWatch::leave(const QString& line) {
    // Qt's threads can each see the display go: the first says so, the others wait for the end.
    static std::mutex leaving;
    leaving.lock();
    // Written past the message handlers and stdio: the handlers hold a lock of their own while
    // they run, and another thread may hold stdio's.
    writeErrorLine("korvelin: " + printable(line).toLocal8Bit().toStdString() + "\n");
    // Nothing is left to save, and the teardown is what fails under a display that has gone.
    std::_Exit(1);
}
