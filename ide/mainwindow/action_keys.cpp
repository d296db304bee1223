#include "action_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QVector>
#include <QWidget>

namespace {

// Watches the key events of the whole application for the widgets of one
// window; a child of the window, it goes with it.
class ActionKeys : public QObject
{
public:
    explicit ActionKeys(QWidget* window) : QObject(window), m_window(window)
    {
        // The window is shown whenever its widgets are, while a tool bar
        // or menu that holds an action may be hidden or off: on the window,
        // an action's key works wherever the focus is. The keys kept are
        // those of exactly these actions.
        const QList<QAction*> actions = window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
        window->addActions(actions);
        for (QAction* action : actions)
            m_actions.append(action);
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || keyWindow(widget) != m_window)
            return false;
        const KeyUse use = keyUse(static_cast<const QKeyEvent*>(event));
        if (use == KeyUse::None)
            return false;
        // A popup that hands its keys on serves the widget it hands them
        // to; an action that leaves that widget for other work (another
        // page, a dialog) would leave the popup open over it, taking the
        // keys meant for that work. It closes before the action runs.
        if (use == KeyUse::Runs && widget->window() != m_window)
            widget->window()->hide();
        // An override left unaccepted lets the shortcut run an action that
        // is on; the key press itself only comes for an action that is off.
        event->ignore();
        return true;
    }

private:
    // The window whose keys a widget takes: its own, or for a popup that
    // hands them on to a widget (the editor's completion list), that
    // widget's.
    static const QWidget* keyWindow(const QWidget* widget)
    {
        const QWidget* window = widget->window();
        if (window->windowType() == Qt::Popup && window->focusProxy())
            return window->focusProxy()->window();
        return window;
    }

    enum class KeyUse {
        None, // no kept action's key
        Kept, // the key of kept actions that are all off
        Runs  // the key of a kept action that is on
    };

    KeyUse keyUse(const QKeyEvent* event) const
    {
        const Qt::KeyboardModifiers modifiers =
            event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const QKeySequence typed(event->key() | int(modifiers));
        KeyUse use = KeyUse::None;
        for (const QPointer<QAction>& action : m_actions) {
            if (!action || !action->shortcuts().contains(typed))
                continue;
            if (action->isEnabled() && action->isVisible())
                return KeyUse::Runs;
            use = KeyUse::Kept;
        }
        return use;
    }

    QWidget* m_window;
    QVector<QPointer<QAction>> m_actions;
};

} // namespace

void keepActionKeys(QWidget* window)
{
    new ActionKeys(window);
}
