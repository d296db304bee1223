#ifndef KOLM_TEST_PAINT_COUNT_H
#define KOLM_TEST_PAINT_COUNT_H

// How often a widget was painted while the counter lived.

#include <QEvent>
#include <QObject>
#include <QWidget>

class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

#endif
