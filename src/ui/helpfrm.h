#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The help window: the rules and the version. It stands on its own, may outlive the main
// window, and there is never more than one.
class helpfrm : public QWidget {
    Q_OBJECT

public:
    // Opens the help window, or brings the open one to the front.
    static helpfrm* showHelp();
    // The open help window, if any.
    static helpfrm* instance();

    // The rules, read-only and scrollable.
    QPlainTextEdit* Text1;
    // "Close".
    QPushButton* Command1;
    // The version line.
    QLabel* Label1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    helpfrm();
    void Form_Load();
    void Command1_Click();
};
