// The window's start of the local emulator when the start fails, against a
// stand-in script named halvane-kdb beside this test (it echoes its
// arguments and runs the shell text of KDB_STANDIN): the failure names the
// port and the emulator's own reason where it gave one, or the program that
// is missing, and no emulator is left running, also one that ignores the
// request to end.

#include "zurovurazev.h"

#include "free_port.h"
#include "ide_resources.h"
#include "kdbprogram.h"
#include "kolmlocaldebugger.h"
#include "qmaterialfont.h"
#include "run_turn.h"
#include "window_session.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// Where the stand-in waits while a row has taken it away.
QString awayPath()
{
    return kdbProgramPath() + QStringLiteral(".away");
}

// Takes the stand-in away from beside the test while it lives.
class ProgramAway {
public:
    ProgramAway() { m_moved = QFile::rename(kdbProgramPath(), awayPath()); }
    ~ProgramAway() { putBack(); }
    ProgramAway(const ProgramAway &) = delete;
    ProgramAway &operator=(const ProgramAway &) = delete;

    bool moved() const { return m_moved; }
    // Also after a run that ended before it could.
    static void putBack()
    {
        if (!QFile::exists(kdbProgramPath()))
            QFile::rename(awayPath(), kdbProgramPath());
    }

private:
    bool m_moved = false;
};

} // namespace

class ZuROVUrazevEmulatorStartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void failedStart_data();
    void failedStart();

private:
    std::unique_ptr<RunTurn> m_turn;
    std::unique_ptr<WindowSession> m_session;
};

void ZuROVUrazevEmulatorStartTest::initTestCase()
{
    // A row takes the stand-in away: another run of this test in the same
    // build tree waits for its turn.
    m_turn = std::make_unique<RunTurn>(kdbProgramPath() + QStringLiteral(".lock"));
    QVERIFY(m_turn->held());
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevEmulatorStartTest::cleanupTestCase()
{
    m_turn.reset();
}

void ZuROVUrazevEmulatorStartTest::init()
{
    ProgramAway::putBack();
    m_session = std::make_unique<WindowSession>();
}

void ZuROVUrazevEmulatorStartTest::cleanup()
{
    m_session.reset();
    qunsetenv("KDB_STANDIN");
}

// Each row: what the emulator does, whether the program is then taken away
// and started again, the failure (%1 the port).
void ZuROVUrazevEmulatorStartTest::failedStart_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("thenMissing");
    QTest::addColumn<QString>("failure");
    const QString refusal = QStringLiteral("echo 'invalid port 99999 - out of range' >&2; exit 6");
    QTest::newRow("refuses its port") << refusal << false << "invalid port 99999 - out of range";
    QTest::newRow("ends without a reason")
        << "exit 9" << false << "The emulator for port %1 ended with code 9 before it accepted connections.";
    QTest::newRow("never listens") << "exec sleep 600" << false
                                   << "The emulator did not accept connections on port %1 in time.";
    // The request to end is ignored, by the program it becomes too.
    QTest::newRow("never listens, ignores the request to end")
        << "trap '' TERM; exec sleep 600" << false << "The emulator did not accept connections on port %1 in time.";
    // The reason of the start before is not given again.
    QTest::newRow("missing after a refusal") << refusal << true << "emulator executable is missing";
}

void ZuROVUrazevEmulatorStartTest::failedStart()
{
    QFETCH(QString, script);
    QFETCH(bool, thenMissing);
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
    if (thenMissing) {
        QVERIFY(!reason.isEmpty());
        const ProgramAway away;
        QVERIFY(away.moved());
        QVERIFY(!w->startEmulator(true, &reason));
    }
    QCOMPARE(reason, thenMissing ? failure : failure.arg(port));
    QCOMPARE(started.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::NotRunning, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(started.first()), 0) != 0, 15000);
}

QTEST_MAIN(ZuROVUrazevEmulatorStartTest)
#include "zurovurazev_emulator_start_test.moc"
