/*
 * Holds what every transport shares: the queue of parsed packets, the nested loops pollData is
 * running, and a link-down notice held back while those loops block signals. receivePacket fills
 * the queue, pop drains it, and close paths end waits through endWaits.
 */
#include "zuhal_messenger.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

ZuHalAbstractMessenger::ZuHalAbstractMessenger(QObject *parent)
    : QObject(parent)
{
}

ZuHalAbstractMessenger::~ZuHalAbstractMessenger()
{
    endWaits();
}

ZuHalPacket ZuHalAbstractMessenger::pop()
{
    if (m_queue.isEmpty())
        return ZuHalPacket();
    return m_queue.takeFirst();
}

void ZuHalAbstractMessenger::receivePacket(const QByteArray &frame)
{
    // A receiver of dataReady() may close the transport while the rest of
    // what was read is still being unframed: that belongs to the closed link.
    if (!isOpen() || frame.size() > ZuHalPacket::MaxFrameSize)
        return;
    ZuHalPacket packet;
    if (!packet.parse(frame.constData(), uchar(frame.size())))
        return;
    packet_received(packet);
    // packet_received may be overridden not to queue, so dataReady is emitted only when something
    // waits to be popped.
    if (!m_queue.isEmpty())
        emit dataReady();
}

void ZuHalAbstractMessenger::packet_received(const ZuHalPacket &packet)
{
    m_queue.append(packet);
}

void ZuHalAbstractMessenger::notifyDisconnected()
{
    // Signals are blocked during waitForPackets, where the emit would be lost; the flag keeps it
    // for after the wait.
    if (signalsBlocked()) {
        m_disconnectPending = true;
        return;
    }
    m_disconnectPending = false;
    emit disconnected();
}

bool ZuHalAbstractMessenger::waitForPackets(QEventLoop &loop, int msec)
{
    const QPointer<ZuHalAbstractMessenger> alive(this);
    const bool wasBlocked = blockSignals(true);

    QTimer timer;
    timer.setSingleShot(true);
    if (msec > 0) {
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(msec);
    }
    m_waits.append(&loop);
    loop.exec();
    if (alive)
        m_waits.removeOne(&loop);
    timer.stop();
    // Events posted during the wait run while signals are still blocked, so a queued link-down
    // notice among them only sets the flag.
    QCoreApplication::processEvents();

    // Something run by the nested loop may have deleted this transport.
    if (!alive)
        return false;
    blockSignals(wasBlocked);
    if (m_disconnectPending && !wasBlocked) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Rechecked because a reopen in the meantime drops the notice through
                // dropDisconnectNotice.
                if (m_disconnectPending)
                    notifyDisconnected();
            },
            Qt::QueuedConnection);
    }
    return !m_queue.isEmpty();
}

void ZuHalAbstractMessenger::dropDisconnectNotice()
{
    m_disconnectPending = false;
}

void ZuHalAbstractMessenger::endWaits()
{
    for (QEventLoop *loop : qAsConst(m_waits))
        loop->quit();
}
