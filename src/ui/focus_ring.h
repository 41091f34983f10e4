#pragma once

#include <QWidget>

// A white ring, two pixels wide, drawn round a control while it has the keyboard focus: plain to
// see on the dark picture, where the style's own thin rim is not. It lies just beneath its
// control and lets the mouse through; like the style's rim, it shows only once the focus has
// moved by key, so a mouse player never sees it.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    // Made a sibling of control, round it.
    explicit FocusRing(QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control;
};
