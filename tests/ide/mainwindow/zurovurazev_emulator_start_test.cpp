// The window's start of the local emulator when the start fails, against a
// stand-in script named halvane-kdb beside this test (it echoes its
// arguments and runs the shell text of KDB_STANDIN): the failure names the
// port and the emulator's own reason where it gave one, and no emulator is
// left running, also one that ignores the request to end.

#include "zurovurazev.h"

#include "free_port.h"
#include "ide_resources.h"
#include "kolmlocaldebugger.h"
#include "qmaterialfont.h"
#include "window_session.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

class ZuROVUrazevEmulatorStartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failedStart_data();
    void failedStart();

private:
    std::unique_ptr<WindowSession> m_session;
};

void ZuROVUrazevEmulatorStartTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevEmulatorStartTest::init()
{
    m_session = std::make_unique<WindowSession>();
}

void ZuROVUrazevEmulatorStartTest::cleanup()
{
    m_session.reset();
    qunsetenv("KDB_STANDIN");
}

// Each row: what the emulator does, the failure (%1 the port).
void ZuROVUrazevEmulatorStartTest::failedStart_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("failure");
    QTest::newRow("refuses its port") << "echo 'invalid port 99999 - out of range' >&2; exit 6"
                                      << "invalid port 99999 - out of range";
    QTest::newRow("ends without a reason")
        << "exit 9" << "The emulator for port %1 ended with code 9 before it accepted connections.";
    QTest::newRow("never listens") << "exec sleep 600"
                                   << "The emulator did not accept connections on port %1 in time.";
    // The request to end is ignored, by the program it becomes too.
    QTest::newRow("never listens, ignores the request to end")
        << "trap '' TERM; exec sleep 600" << "The emulator did not accept connections on port %1 in time.";
}

void ZuROVUrazevEmulatorStartTest::failedStart()
{
    QFETCH(QString, script);
    QFETCH(QString, failure);
    qputenv("KDB_STANDIN", script.toLocal8Bit());
    const int port = freePort();
    m_session->settings.set(QLatin1String(KolmLocalDebugger::PortKey), port);
    ZuROVUrazev *w = m_session->make();
    QProcess *process = w->localDebugger->process();
    QList<qint64> started;
    connect(process, &QProcess::started, w, [&started, process] { started << process->processId(); });
    QString reason;
    QVERIFY(!w->startEmulator(true, &reason));
    QCOMPARE(reason, failure.arg(port));
    QCOMPARE(started.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::NotRunning, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(started.first()), 0) != 0, 15000);
}

QTEST_MAIN(ZuROVUrazevEmulatorStartTest)
#include "zurovurazev_emulator_start_test.moc"
