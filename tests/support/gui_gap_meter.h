#ifndef KOLM_TEST_GUI_GAP_METER_H
#define KOLM_TEST_GUI_GAP_METER_H

// How long the GUI thread stands still while the meter lives: a 5 ms timer
// ticks on it, and the longest gap between two ticks is kept.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class GuiGapMeter
{
public:
    GuiGapMeter()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceTick.nsecsElapsed() / 1e6);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_ticker.start();
    }
    GuiGapMeter(const GuiGapMeter &) = delete;
    GuiGapMeter &operator=(const GuiGapMeter &) = delete;

    double longestMs() const { return m_longestMs; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

#endif
