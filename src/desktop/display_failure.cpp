/*
 * Turns platform names, display names and Qt's messages into the one line that says why the
 * display failed. platformsTried and displayNames first work out Qt's choices from the environment
 * and the arguments; their results feed startFailure while Qt is starting, and the names also feed
 * screenlessStart and runFailure. Each of these three builds its line from the program's own facts
 * and adds Qt's words where they may tell more. Nothing is printed or remembered between calls:
 * the caller holds the messages and writes the line.
 */
#include "display_failure.h"

#include <QRegularExpression>

namespace {

// The words Qt 6.4 uses, each only to refine a line the program can say without them.
const QRegularExpression pluginMissing(R"re(^Could not find the Qt platform plugin "(.*)" in )re");
// The capture stays on one line and runs to its last full stop, which it leaves out.
const QRegularExpression pluginList(R"re(Available platform plugins are: ([^\n]*)\.)re");
constexpr char xConnectFailure[] = "could not connect to display";
constexpr char waylandConnectFailure[] = "Failed to create wl_display";
constexpr char xLost[] = "The X11 connection broke";
constexpr char waylandLost[] = "The Wayland connection";

// Qt's default platform on Linux.
constexpr char defaultPlatform[] = "xcb";

bool isWayland(const QString& platform) {
    return platform.startsWith(QLatin1String("wayland"));
}

QString xDisplay(const DisplayNames& names) {
    return names.x.isEmpty() ? QStringLiteral("an X display: DISPLAY is not set")
                             : QStringLiteral("the X display %1").arg(names.x);
}

} // namespace

// Unlike xDisplay, this also names a display that was in use or started, so an empty X name gives
// a plain "the X display" and not the advice that DISPLAY is unset.
QString displayOf(const QString& platform, const DisplayNames& names) {
    if (platform == QLatin1String("xcb"))
        return names.x.isEmpty() ? QStringLiteral("the X display")
                                 : QStringLiteral("the X display %1").arg(names.x);
    if (isWayland(platform))
        return QStringLiteral("the Wayland display %1").arg(names.wayland);
    return QStringLiteral("the Qt platform plugin \"%1\"").arg(platform);
}

namespace {

// Qt's words: the first line of each warning it wrote, in order; the program's own are not
// Qt's account of the failure.
QString qtWords(const std::vector<HeldMessage>& held, const QString& last = {}) {
    QStringList lines;
    for (const HeldMessage& message : held)
        if (message.type != QtDebugMsg && message.type != QtInfoMsg &&
            !message.category.startsWith("korvelin."))
            lines << message.text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!last.isEmpty())
        lines << last.section(QLatin1Char('\n'), 0, 0).trimmed();
    // A message that was blank on its first line would otherwise leave a stray "; " in the joined
    // text.
    lines.removeAll(QString());
    return lines.join(QLatin1String("; "));
}

QString withTail(const QString& line, const QString& words) {
    return words.isEmpty() ? line : QStringLiteral("%1 (Qt: %2)").arg(line, words);
}

bool anyStartsWith(const std::vector<HeldMessage>& held, const char* words) {
    for (const HeldMessage& message : held)
        if (message.text.startsWith(QLatin1String(words)))
            return true;
    return false;
}

} // namespace

// The environment gives the default order, QT_QPA_PLATFORM replaces it whole, and -platform
// replaces both. With DISPLAY and WAYLAND_DISPLAY set the order is wayland, xcb; with neither, and
// no Wayland session, it is xcb alone.
QStringList platformsTried(const PlatformChoice& choice) {
    QStringList order;
    QString fallback = QLatin1String(defaultPlatform);
    if (choice.displaySet) {
        order << QStringLiteral("xcb");
        // xcb is already in the list here, and keeping the fallback would name it twice.
        fallback.clear();
    }
    if (choice.waylandDisplaySet || choice.waylandSession)
        order.prepend(QStringLiteral("wayland"));
    if (!fallback.isEmpty())
        order << fallback;
    QString named = order.join(QLatin1Char(';'));
    if (!choice.qpaPlatform.isEmpty())
        named = QString::fromLocal8Bit(choice.qpaPlatform);
    // Stopping one short of the end means an option always has a value to read. The extra step
    // past that value keeps it from being taken for an option itself, and a later -platform
    // overwrites an earlier one.
    for (qsizetype i = 0; i + 1 < choice.arguments.size(); ++i) {
        QString argument = choice.arguments[i];
        if (argument.startsWith(QLatin1String("--")))
            argument.remove(0, 1);
        if (argument == QLatin1String("-platform"))
            named = choice.arguments[++i];
    }
    QStringList tried;
    for (const QString& entry : named.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // An entry such as "XCB:name=value" becomes "xcb", the form the comparisons in
        // startFailure expect. An entry with nothing before its colon is dropped.
        const QString name = entry.section(QLatin1Char(':'), 0, 0).toLower();
        if (!name.isEmpty())
            tried << name;
    }
    return tried;
}

DisplayNames displayNames(const QStringList& arguments, const QString& display,
                          const std::optional<QString>& waylandDisplay) {
    DisplayNames names{display, waylandDisplay.value_or(QStringLiteral("wayland-0"))};
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        QString argument = arguments[i];
        if (argument.startsWith(QLatin1String("--")))
            argument.remove(0, 1);
        if (argument == QLatin1String("-display"))
            names.x = arguments[++i];
    }
    return names;
}

QString startFailure(const QStringList& tried, const DisplayNames& names,
                     const std::vector<HeldMessage>& held, const QString& fatal) {
    QStringList missing;
    for (const HeldMessage& message : held) {
        const auto found = pluginMissing.match(message.text);
        if (found.hasMatch())
            missing << found.captured(1);
    }
    // Each plugin's reason, and whether Qt's own words bear it out.
    QStringList reasons;
    // Stays true while each plugin's failure is confirmed by a message Qt wrote. With wayland and
    // xcb tried, one unconfirmed reason is enough to bring the tail back for the whole line. An
    // empty list starts false, as there is nothing to confirm.
    bool borneOut = !tried.isEmpty();
    for (const QString& plugin : tried) {
        // This branch leaves borneOut alone, because the plugin got into the missing list through
        // Qt's own message.
        if (missing.contains(plugin)) {
            QString reason = QStringLiteral("there is no Qt platform plugin \"%1\"").arg(plugin);
            const auto list = pluginList.match(fatal);
            if (list.hasMatch())
                reason += QStringLiteral(" (there are: %1)").arg(list.captured(1));
            reasons << reason;
        } else if (plugin == QLatin1String("xcb")) {
            reasons << QStringLiteral("cannot open %1").arg(xDisplay(names));
            borneOut = borneOut && anyStartsWith(held, xConnectFailure);
        } else if (isWayland(plugin)) {
            reasons << QStringLiteral("cannot open the Wayland display %1").arg(names.wayland);
            borneOut = borneOut && anyStartsWith(held, waylandConnectFailure);
        } else {
            reasons << QStringLiteral("the Qt platform plugin \"%1\" did not start").arg(plugin);
            // No known wording exists here for other plugins, so Qt's account is always wanted.
            borneOut = false;
        }
    }
    if (reasons.isEmpty())
        reasons << QStringLiteral("the display did not start");
    const QString line = reasons.join(QLatin1String("; "));
    return borneOut ? line : withTail(line, qtWords(held, fatal));
}

std::optional<QString> screenlessStart(const QString& platform, const DisplayNames& names,
                                       int screens, const std::vector<HeldMessage>& held) {
    if (screens > 0)
        return std::nullopt;
    return withTail(QStringLiteral("%1 has no screen").arg(displayOf(platform, names)),
                    qtWords(held));
}

std::optional<QString> runFailure(const QString& platform, const DisplayNames& names,
                                  const QString& text, bool connectionBroken) {
    const bool x = platform == QLatin1String("xcb");
    const bool wayland = isWayland(platform);
    // Each wording counts only on its own platform; the same text under another plugin is judged
    // by connectionBroken alone.
    const bool told = (x && text.startsWith(QLatin1String(xLost))) ||
                      (wayland && text.startsWith(QLatin1String(waylandLost)));
    if (!told && !connectionBroken)
        return std::nullopt;
    const QString line =
        QStringLiteral("lost the connection to %1").arg(displayOf(platform, names));
    // A recognised message says no more than the line does. Otherwise the broken connection was
    // found by the program's own look, and the first line of Qt's message is kept as a clue.
    return told ? line : withTail(line, text.section(QLatin1Char('\n'), 0, 0).trimmed());
}
