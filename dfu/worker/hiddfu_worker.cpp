/*
 * Gives both transports their shared abort, ending and waiting logic. abort only sets a flag,
 * which waits and loops read. conclude and concludeAborted release the handle before any end
 * signal. awaitIdle polls a status reader that the caller supplies until the bootloader leaves a
 * busy state.
 */
#include "hiddfu_worker.h"

#include "dfu_status.h"
#include "hidproxy.h"

#include <QCoreApplication>
#include <QEvent>

#include <cmath>

hiddfu_worker::hiddfu_worker(QObject *parent)
    : QObject(parent)
{
}

void hiddfu_worker::abort()
{
    m_abort = true;
}

bool hiddfu_worker::abortArrived()
{
    // Only the queued calls to this worker: nothing else runs meanwhile.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return aborted();
}

void hiddfu_worker::conclude(Result code, const QVariant &param)
{
    Q_ASSERT(code != LogLine);
    releaseHandle();
    emit error(code, param);
    emit finished(code == Done);
}

void hiddfu_worker::concludeAborted()
{
    releaseHandle();
    emit finished(false);
}

void hiddfu_worker::log(const QString &line)
{
    emit error(LogLine, line);
}

void hiddfu_worker::releaseHandle()
{
}

hiddfu_worker::Wait hiddfu_worker::awaitIdle(const std::function<bool(DFUStatus *)> &readStatus,
                                             DFUStatus &status, uint8_t busyFlag, int pauseMs, bool tick)
{
    for (;;) {
        // The pause comes before the first read, so the bootloader gets pauseMs after the command
        // before it is asked.
        HIDProxy::qSleep(pauseMs);
        if (tick)
            emit progress(BusyTick);
        if (aborted())
            return Wait::Aborted;
        if (!readStatus(&status))
            return Wait::StatusFailed;
        if (status.error != 0)
            return Wait::BootloaderError;
        if (!(status.flags & busyFlag))
            return Wait::Idle;
    }
}

int hiddfu_worker::percent(qint64 written, qint64 total)
{
    // An empty or negative total counts as finished.
    if (total <= 0)
        return 100;
    // For example, 74 of 130 bytes is 56.92, reported as 57.
    return int(std::lround(double(written) * 100.0 / double(total)));
}

QString hiddfu_worker::flashingError(int percent, uint8_t code)
{
    return QStringLiteral("flashing at %1. internal error %2").arg(percent).arg(dfu_error_string(code));
}
