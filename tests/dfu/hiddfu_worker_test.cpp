/*
 * Tests a hiddfu_worker subclass that runs on its own thread, through the signals that reach the
 * test thread and the steps the worker records. Each test gets a fresh ScriptedWorker, which is
 * moved to m_thread and has its signals recorded before the thread starts. An erase must send a
 * log line, then an error carrying the set result and parameter, then finished with a status. A
 * flash that is aborted while waiting must send only its log line, busy ticks and finished(false).
 * In both cases the handle must be released on the worker thread.
 */
#include "hiddfu_worker.h"
#include "hidproxy.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// A worker whose flash pauses until it is aborted or told how to end, and
// whose storage erase ends with the result it is given.
class ScriptedWorker : public hiddfu_worker
{
public:
    using hiddfu_worker::hiddfu_worker;

    // Outcome of the next operation; LogLine-free.
    Result result = Done;
    // Passed to conclude together with result; the test expects both unchanged in the second error
    // signal.
    QVariant param;
    QStringList steps; // what happened, in order, as the worker saw it
    // Set by init so that releaseHandle can record whether it runs on the worker's thread.
    QThread *thread = nullptr;

    void flash(void *handle, QByteArray image) override
    {
        clearAbort();
        // Records the image size and whether a handle came, e.g. "flash 1 4" for a 4-byte image.
        steps.append(QStringLiteral("flash %1 %2").arg(handle != nullptr).arg(image.size()));
        log(QStringLiteral("flashing"));
        // The worker thread stays in this loop, so the test's queued abort can only be handled
        // during the pauses that qSleep makes.
        while (!aborted()) {
            emit progress(BusyTick);
            HIDProxy::qSleep(10);
        }
        concludeAborted();
    }

    void eeprom_erase(void *) override
    {
        // Aborts ask nothing of this one.
        log(QStringLiteral("Erasing..."));
        conclude(result, param);
    }

protected:
    void releaseHandle() override
    {
        // The tests expect the value 1, meaning the handle was released on the worker's own
        // thread.
        steps.append(QStringLiteral("release in worker thread %1").arg(QThread::currentThread() == thread));
    }
};

struct Event
{
    QString name;
    QVariant a;
    QVariant b;
};

} // namespace

class HiddfuWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void resultEndsOperation_data();
    void resultEndsOperation();
    void abortDuringPauseEndsWithFinishedAlone();

private:
    // Records the worker's signals in the order they reach this thread.
    void record();

    QThread m_thread;
    ScriptedWorker *m_worker = nullptr;
    QList<Event> m_events;
};

// The signals are connected before start, so even the first log line is recorded. deleteLater on
// finished deletes the worker inside its thread once cleanup stops the thread.
void HiddfuWorkerTest::init()
{
    m_events.clear();
    m_worker = new ScriptedWorker;
    m_worker->thread = &m_thread;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    record();
    m_thread.start();
}

void HiddfuWorkerTest::cleanup()
{
    // After the thread ends, the worker is already deleted through deleteLater, so only the
    // pointer is cleared.
    m_thread.quit();
    QVERIFY(m_thread.wait(10000));
    m_worker = nullptr;
}

void HiddfuWorkerTest::record()
{
    // The worker lives in another thread, so these connections are queued. m_events is only
    // appended to in the test thread, in the order the signals arrive.
    connect(m_worker, &hiddfu_worker::progress, this,
            [this](int value) { m_events.append({QStringLiteral("progress"), value, {}}); });
    connect(m_worker, &hiddfu_worker::error, this,
            [this](int code, const QVariant &param) { m_events.append({QStringLiteral("error"), code, param}); });
    connect(m_worker, &hiddfu_worker::finished, this,
            [this](bool status) { m_events.append({QStringLiteral("finished"), status, {}}); });
}

void HiddfuWorkerTest::resultEndsOperation_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<bool>("status");

    // Only Done expects finished(true); every failure result expects false.
    QTest::newRow("done") << int(hiddfu_worker::Done) << QVariant(QStringLiteral("SPI flash erased")) << true;
    QTest::newRow("erase failed") << int(hiddfu_worker::EraseFailed) << QVariant() << false;
    QTest::newRow("communication") << int(hiddfu_worker::CommunicationError) << QVariant("get status") << false;
    QTest::newRow("file read") << int(hiddfu_worker::FileReadError) << QVariant("Unknown error") << false;
    QTest::newRow("flashing")
        << int(hiddfu_worker::FlashingError) << QVariant("flashing at 50. internal error crc error") << false;
}

void HiddfuWorkerTest::resultEndsOperation()
{
    QFETCH(int, result);
    QFETCH(QVariant, param);
    QFETCH(bool, status);
    m_worker->result = hiddfu_worker::Result(result);
    m_worker->param = param;
    // Invoked by name with the handle as void*, as the updater does.
    int handle = 0;
    // The call is queued, so eeprom_erase runs on the worker thread and not on the test thread.
    QVERIFY(QMetaObject::invokeMethod(m_worker, "eeprom_erase", Qt::QueuedConnection,
                                      Q_ARG(void *, &handle)));
    // Three events are expected, in order: the log line, the result with its parameter, and
    // finished.
    QTRY_COMPARE(m_events.size(), 3);
    QCOMPARE(m_events[0].name, QStringLiteral("error"));
    QCOMPARE(m_events[0].a.toInt(), int(hiddfu_worker::LogLine));
    QCOMPARE(m_events[0].b.toString(), QStringLiteral("Erasing..."));
    QCOMPARE(m_events[1].name, QStringLiteral("error"));
    QCOMPARE(m_events[1].a.toInt(), result);
    QCOMPARE(m_events[1].b, param);
    QCOMPARE(m_events[2].name, QStringLiteral("finished"));
    QCOMPARE(m_events[2].a.toBool(), status);
    // The handle went back before the end was told.
    QTest::qWait(20);
    QCOMPARE(m_events.size(), 3);
    QCOMPARE(m_worker->steps, QStringList{QStringLiteral("release in worker thread 1")});
}

void HiddfuWorkerTest::abortDuringPauseEndsWithFinishedAlone()
{
    int handle = 0;
    QVERIFY(QMetaObject::invokeMethod(m_worker, "flash", Qt::QueuedConnection, Q_ARG(void *, &handle),
                                      Q_ARG(QByteArray, QByteArray(4, '\0'))));
    // Running: ticking in its pauses.
    QTRY_VERIFY(m_events.size() >= 3);
    // Reaches the worker inside one of its pauses.
    QVERIFY(QMetaObject::invokeMethod(m_worker, "abort", Qt::QueuedConnection));
    // Between the log line and finished there may only be ticks, with no error signal for a
    // result.
    QTRY_COMPARE(m_events.last().name, QStringLiteral("finished"));
    QCOMPARE(m_events.last().a.toBool(), false);
    QCOMPARE(m_events.first().name, QStringLiteral("error"));
    QCOMPARE(m_events.first().a.toInt(), int(hiddfu_worker::LogLine));
    for (int i = 1; i < m_events.size() - 1; ++i) {
        QCOMPARE(m_events[i].name, QStringLiteral("progress"));
        QCOMPARE(m_events[i].a.toInt(), hiddfu_worker::BusyTick);
    }
    QCOMPARE(m_worker->steps,
             QStringList({QStringLiteral("flash 1 4"), QStringLiteral("release in worker thread 1")}));
}

QTEST_GUILESS_MAIN(HiddfuWorkerTest)
#include "hiddfu_worker_test.moc"
