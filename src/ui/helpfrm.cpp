#include "helpfrm.h"

#include "focus_ring.h"
#include "fonts.h"
#include "native_window.h"
#include "normal_state_keeper.h"
#include "quit_shortcut.h"
#include "window_placement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

QPointer<helpfrm> openWindow;

const char* const helpLines[] = {
    "Korvelin help",
    "",
    "HOW TO PLAY",
    "",
    "The object of the game is to repeat the same sequence of flashes",
    "that is shown to you by clicking on the colored squares.  Each",
    "time you complete a sequence, the number of flashes that you have",
    "to repeat is increased by 1.",
    "",
    "Press Restart to start a new game",
    "",
    "CONTACT INFORMATION",
    "",
    "Any complaints, comments, or suggestions, email",
    "support@korvelin.example",
    "For updates, visit the web site",
    "https://korvelin.example/",
};

} // namespace

helpfrm* helpfrm::showHelp() {
    if (!openWindow) {
        openWindow = new helpfrm;
        openWindow->Form_Load();
        keepOutOfTaskBar(*openWindow);
        // Beside the main window, where the board stays in sight.
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto main = std::find_if(windows.begin(), windows.end(), [](const QWidget* w) {
            return w != openWindow && w->isWindow() && w->isVisible();
        });
        if (main != windows.end())
            placeBeside(*openWindow, **main);
        else
            centreOnScreen(*openWindow);
        openWindow->show();
    }
    openWindow->raise();
    openWindow->activateWindow();
    return openWindow;
}

helpfrm* helpfrm::instance() {
    return openWindow;
}

// A window of its own, kept out of the task bar, not a tool window: window managers keep tool
// windows above the others, over the board. It counts like any window: closing the main window
// leaves the program running while the help is open.
helpfrm::helpfrm()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      Text1(new QPlainTextEdit(this)), Command1(new QPushButton(QStringLiteral("Close"), this)),
      Label1(new QLabel(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose);
    setWindowTitle(QStringLiteral("Help"));
    setFont(windowFont());
    setFixedSize(439, 290);
    new NormalStateKeeper(*this);

    Text1->setGeometry(8, 0, 425, 249);
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A caret the keys move, so that the text can be read line by line and word by word. The box
    // meets the window's top edge, so its ring lies over its own edge, dark on the light window.
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    new FocusRing(Text1, Qt::black, FocusRing::Placement::Inside);
    Command1->setGeometry(328, 256, 89, 25);
    Label1->setGeometry(8, 256, 129, 17);
    Label1->setTextFormat(Qt::PlainText);

    connect(Command1, &QPushButton::clicked, this, &helpfrm::Command1_Click);
    addQuitShortcut(*this);
}

// Escape is read as a key press, not as a shortcut, so that a screen reader hears it too. No
// control in the window keeps it for itself.
void helpfrm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            Command1_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void helpfrm::Form_Load() {
    // Every line ends with a break, the last one included; in a Qt text box a break is "\n".
    QString text;
    for (const char* line : helpLines)
        text += QString::fromUtf8(line) + QLatin1Char('\n');
    Text1->setPlainText(text);
    Label1->setText(
        QStringLiteral("Version %1.%2").arg(KORVELIN_VERSION_MAJOR).arg(KORVELIN_VERSION_MINOR));
}

void helpfrm::Command1_Click() {
    close();
}
