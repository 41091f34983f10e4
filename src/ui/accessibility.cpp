#include "accessibility.h"

#include "announcer.h"
#include "click_label.h"
#include "square_panel.h"

#include <QAccessibleWidget>

namespace {

// A widget that a screen reader can press like a button.
class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(QWidget* widget, QAccessible::Role role, std::function<void()> press)
        : QAccessibleWidget(widget, role), press(std::move(press)) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction())
            press();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    std::function<void()> press;
};

class SquareAccessible : public PressableAccessible {
public:
    explicit SquareAccessible(SquarePanel* square)
        : PressableAccessible(square, QAccessible::Button, [square] { emit square->clicked(); }),
          square(square) {}

    // A lit square reads as checked, so the sequence can be followed as it flashes. Qt 6.4
    // tells AT-SPI of changes to the checked state but drops those to the pressed state.
    QAccessible::State state() const override {
        QAccessible::State state = PressableAccessible::state();
        state.checked = square->isLit();
        return state;
    }

private:
    SquarePanel* square;
};

QAccessibleInterface* gameWidgets(const QString& key, QObject* object) {
    if (key == QLatin1String("SquarePanel"))
        return new SquareAccessible(static_cast<SquarePanel*>(object));
    if (key == QLatin1String("Announcer"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
    // The announcer's children are plain widgets, one per notification.
    if (key == QLatin1String("QWidget") && qobject_cast<Announcer*>(object->parent()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    if (key == QLatin1String("ClickLabel")) {
        auto* label = static_cast<ClickLabel*>(object);
        return new PressableAccessible(label, QAccessible::Link,
                                       [label] { emit label->clicked(); });
    }
    return nullptr;
}

} // namespace

void installAccessibility() {
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(gameWidgets);
    installed = true;
}
