/*
 * Builds the worker that matches the mode, moves it onto the runner's own thread and relays its
 * finished, error and progress signals back through queued connections. start() refuses while busy
 * or once the thread has ended, hands a UART link over to the worker thread and queues the named
 * operation on the worker, and done() clears the busy flag again. abort() queues the worker's
 * abort, spins a local event loop until done() ends it, and then stops the thread, whose end
 * deletes the worker.
 */
#include "hiddfu_runner.h"

#include "hiddfu_uart_worker.h"
#include "hiddfu_usb_worker.h"

#include <QEventLoop>
#include <QPointer>

hiddfu_runner::hiddfu_runner(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
    if (mode == UART)
        m_worker = new hiddfu_uart_worker;
    else
        m_worker = new hiddfu_usb_worker;
    // From here on, the slots invoked by name run on m_thread, and the queued connections below
    // bring the worker's reports back to the runner's thread in the order they were emitted.
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &hiddfu_worker::finished, this, &hiddfu_runner::done, Qt::QueuedConnection);
    connect(m_worker, &hiddfu_worker::error, this, &hiddfu_runner::error, Qt::QueuedConnection);
    connect(m_worker, &hiddfu_worker::progress, this, &hiddfu_runner::progress, Qt::QueuedConnection);
    // The worker's lifetime ends with the thread, so it outlives any operation that abort() waits
    // for.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(&m_thread, &QThread::finished, this, &hiddfu_runner::threadFinished);
    m_thread.start(QThread::InheritPriority);
}

hiddfu_runner::~hiddfu_runner()
{
    abort();
}

void hiddfu_runner::start(const QString &op, void *handle, const QByteArray &image, const QVariantList &params)
{
    Q_UNUSED(params)
    // After abort() no thread is left to run anything.
    if (m_busy || !m_thread.isRunning()) {
        emit error(2, tr("Busy"));
        return;
    }
    const bool flash = op == QLatin1String("flash");
    if (!flash && op != QLatin1String("eerase")) {
        emit error(2, QStringLiteral("Unsupported operation"));
        return;
    }
    // Only a serial link changes thread, since the worker's calls on it must run where it lives; a
    // USB handle is passed on untouched.
    if (m_mode == UART && handle)
        static_cast<QObject *>(handle)->moveToThread(&m_thread);
    if (flash)
        QMetaObject::invokeMethod(m_worker, "flash", Qt::QueuedConnection, Q_ARG(void *, handle),
                                  Q_ARG(QByteArray, image));
    else
        QMetaObject::invokeMethod(m_worker, "eeprom_erase", Qt::QueuedConnection, Q_ARG(void *, handle));
    // Set only after the operation is queued, so each refusal above leaves the runner free.
    m_busy = true;
}

void hiddfu_runner::abort()
{
    if (m_busy && m_thread.isRunning()) {
        QMetaObject::invokeMethod(m_worker, "abort", Qt::QueuedConnection);
        // Ending the thread now would end the worker's pauses at once, and
        // it would spin without ever seeing the request: wait for its end.
        const QPointer<hiddfu_runner> alive(this);
        QEventLoop wait;
        // A list rather than a single pointer, so that a nested abort(), as from the destructor
        // while a wait is running, is released by the same done().
        m_abortWaits.append(&wait);
        wait.exec();
        // The local loop dispatches events that can delete the runner; once it is gone no member
        // may be touched.
        if (!alive)
            return;
        m_abortWaits.removeOne(&wait);
    }
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    }
}

void hiddfu_runner::done(bool status)
{
    Q_UNUSED(status)
    m_busy = false;
    // Every pending wait of abort() ends here, whatever the outcome reported by status.
    for (QEventLoop *wait : qAsConst(m_abortWaits))
        wait->quit();
}

void hiddfu_runner::threadFinished()
{
}
