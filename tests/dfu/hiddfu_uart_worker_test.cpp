/*
 * Drives hiddfu_runner in UART mode against a SerialBootloaderPeer that answers on a
 * pseudo-terminal, through a UARTCommunicator opened on it. init builds the chain of pty, peer,
 * link, runner and recorder afresh for each test, and cleanup takes it down in reverse order. run
 * starts an operation and waits until the runner is idle. It then checks that the link is back in
 * the test thread, both at the end and at each result the recorder saw. The flash rows pin the
 * exact command sequence and progress, the error rows map each peer fault to a result code and
 * parameter, and one test aborts mid-write.
 */
#include "dfu_status.h"
#include "hiddfu_runner.h"
#include "firmware_package.h"
#include "runner_recorder.h"
#include "serial_bootloader.h"
#include "uartcommunicator.h"

#include <QThread>
#include <QtTest>

namespace {

constexpr int Wait = 30000;
constexpr uint8_t Target = 0x21;

// Faults the peer can be given; errors() turns each one into a single setting on m_peer before the
// run.
enum Fault {
    NoFault,
    EraseError,
    ErrorAfterBlock,
    StorageErrorCrc,
    Silent,
    StatusFromOtherAddress,
    StatusOfOtherLength,
};

} // namespace

class HiddfuUartWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void flash_data();
    void flash();
    void errors_data();
    void errors();
    void abortDuringWriteWait();

private:
    // Runs `op` through a runner in UART mode until it ends; the link must
    // be back in this thread whenever a result arrives.
    void run(const QString &op, const QByteArray &image = QByteArray());

    std::unique_ptr<ListedPty> m_pty;
    std::unique_ptr<SerialBootloaderPeer> m_peer;
    std::unique_ptr<UARTCommunicator> m_link;
    std::unique_ptr<hiddfu_runner> m_runner;
    std::unique_ptr<RunnerRecorder> m_recorder;
    // One entry per result, telling whether the link was back in the test thread when that result
    // arrived.
    QList<bool> m_linkHomeAtResult;
};

void HiddfuUartWorkerTest::init()
{
    m_pty = std::make_unique<ListedPty>();
    QVERIFY(m_pty->isValid());
    m_peer = std::make_unique<SerialBootloaderPeer>(*m_pty, Target);
    m_link = std::make_unique<UARTCommunicator>();
    QVERIFY(m_link->open(m_pty->path(), {{"RS485/Baud", 115200}}));
    m_link->setTarget(Target);
    m_runner = std::make_unique<hiddfu_runner>(hiddfu_runner::UART);
    m_recorder = std::make_unique<RunnerRecorder>(*m_runner);
    m_linkHomeAtResult.clear();
    // Runs as each result arrives, so it sees the link's thread at that moment rather than after
    // the runner has gone idle.
    m_recorder->onResult = [this] { m_linkHomeAtResult.append(m_link->thread() == QThread::currentThread()); };
}

void HiddfuUartWorkerTest::cleanup()
{
    // Reverse of construction: the recorder was built on the runner and the peer on the pty, so
    // each goes before what it refers to.
    m_recorder.reset();
    m_runner.reset();
    m_link.reset();
    m_peer.reset();
    m_pty.reset();
}

void HiddfuUartWorkerTest::run(const QString &op, const QByteArray &image)
{
    m_runner->start(op, m_link.get(), image);
    QVERIFY(m_runner->isBusy());
    // QTRY keeps the event loop running while it waits, for up to Wait milliseconds.
    QTRY_VERIFY_WITH_TIMEOUT(!m_runner->isBusy(), Wait);
    QCOMPARE(m_link->thread(), QThread::currentThread());
    // Every result must have logged a thread check, and none may have found the link away from
    // this thread.
    QCOMPARE(m_linkHomeAtResult.size(), m_recorder->results.size());
    QVERIFY(!m_linkHomeAtResult.contains(false));
}

void HiddfuUartWorkerTest::flash_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QList<int>>("percents");

    // Blocks are 248 bytes, and block 0 is written last after its own address command. An image of
    // 248 bytes or less is block 0 alone, even when empty as data 0 0; at 249 bytes a 1-byte block
    // at 248 comes first.
    QTest::newRow("empty") << 0 << QStringList{"erase", "address 0", "data 0 0"} << QList<int>{0, 100};
    QTest::newRow("1 byte") << 1 << QStringList{"erase", "address 0", "data 0 1"} << QList<int>{0, 100};
    QTest::newRow("248 bytes: block 0 alone")
        << 248 << QStringList{"erase", "address 0", "data 0 248"} << QList<int>{0, 100};
    QTest::newRow("249 bytes") << 249
                               << QStringList{"erase", "address 248", "data 248 1", "address 0", "data 0 248"}
                               << QList<int>{0, 0, 100};
    // 1000 bytes give blocks at 248, 496 and 744, an 8-byte block at 992, then block 0; progress
    // reaches 100 only with block 0.
    QTest::newRow("1000 bytes") << 1000
                                << QStringList{"erase",      "address 248", "data 248 248", "data 496 248",
                                               "data 744 248", "data 992 8", "address 0",   "data 0 248"}
                                << QList<int>{0, 25, 50, 74, 75, 100};
}

void HiddfuUartWorkerTest::flash()
{
    QFETCH(int, size);
    // Polling counts given to the peer for the erase and write steps, so the worker's status reads
    // repeat.
    m_peer->erasePolls = 2;
    m_peer->writePolls = 1;
    const QByteArray image = testImage(size);

    run(QStringLiteral("flash"), image);

    QCOMPARE(m_recorder->results.size(), 1);
    QCOMPARE(m_recorder->results[0].code, 0);
    QVERIFY(!m_recorder->results[0].param.isValid());
    QVERIFY(m_recorder->results[0].whileBusy);
    QTEST(m_peer->commands(), "commands");
    QCOMPARE(m_peer->memory(), image);
    QCOMPARE(m_recorder->logs, QStringList({"Erasing...", "flashing"}));
    QTEST(m_recorder->percents(), "percents");
    QCOMPARE(m_recorder->ticks(), 3);
    // The link works from this thread again.
    DFUStatus status;
    // A status read that succeeds from the test thread shows the link was handed back in working
    // order.
    QVERIFY(getUStatus(m_link.get(), &status));
}

void HiddfuUartWorkerTest::errors_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("param");

    const QString flash = QStringLiteral("flash");
    const QString eerase = QStringLiteral("eerase");
    // Codes in these rows: 0 for success, 1 for the erase faults set in the peer, 2 when the
    // status answer is missing or spoiled (with the failed request as param), and 4 for an error
    // after a written block.
    QTest::newRow("erase error") << flash << int(EraseError) << 1 << QVariant();
    QTest::newRow("bootloader error after a block")
        << flash << int(ErrorAfterBlock) << 4 << QVariant("flashing at 25. internal error crc error");
    QTest::newRow("status unanswered") << flash << int(Silent) << 2 << QVariant("get status");
    QTest::newRow("status from another address after set address")
        << flash << int(StatusFromOtherAddress) << 2 << QVariant("get status / set address");
    QTest::newRow("status of another length after set address")
        << flash << int(StatusOfOtherLength) << 2 << QVariant("get status / set address");
    QTest::newRow("storage erased") << eerase << int(NoFault) << 0 << QVariant("SPI flash erased");
    QTest::newRow("storage erase crc error") << eerase << int(StorageErrorCrc) << 1 << QVariant();
    QTest::newRow("storage erase, status unanswered") << eerase << int(Silent) << 2 << QVariant("get status");
}

void HiddfuUartWorkerTest::errors()
{
    QFETCH(QString, op);
    QFETCH(int, fault);
    switch (Fault(fault)) {
    case NoFault:
        break;
    case EraseError:
        m_peer->eraseError = 1;
        break;
    case ErrorAfterBlock:
        m_peer->writeErrorAt = 1;
        break;
    case StorageErrorCrc:
        m_peer->storageEraseError = 7;
        break;
    case Silent:
        m_peer->silent = true;
        break;
    case StatusFromOtherAddress:
        m_peer->spoilAfterAddress = SerialBootloaderPeer::SpoiledStatus::OtherAddress;
        break;
    case StatusOfOtherLength:
        m_peer->spoilAfterAddress = SerialBootloaderPeer::SpoiledStatus::OtherLength;
        break;
    }
    // 1000 bytes make a flash write several blocks, so ErrorAfterBlock lands after the first one,
    // which its param reports as 25.
    const QByteArray image = testImage(1000);

    run(op, image);

    QCOMPARE(m_recorder->results.size(), 1);
    QTEST(m_recorder->results[0].code, "code");
    QTEST(m_recorder->results[0].param, "param");
    QVERIFY(m_recorder->results[0].whileBusy);
    if (op == QLatin1String("eerase"))
        QCOMPARE(m_recorder->logs, QStringList{"Erasing eeprom..."});
}

void HiddfuUartWorkerTest::abortDuringWriteWait()
{
    // A negative writePolls keeps the write step polling until the abort below.
    m_peer->writePolls = -1;
    const QByteArray image = testImage(1000);
    m_runner->start(QStringLiteral("flash"), m_link.get(), image);
    // Waits until the second block has been sent and the peer has counted at least three status
    // reads, so the abort falls inside the wait for that write.
    QTRY_VERIFY_WITH_TIMEOUT(m_peer->commands().contains(QStringLiteral("data 248 248")), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(m_peer->statusReads() >= 3, Wait);
    const int readsBefore = m_peer->statusReads();

    // abort() returns with the runner already idle, so the checks below need no wait.
    m_runner->abort();

    QVERIFY(!m_runner->isBusy());
    QCOMPARE(m_recorder->results.size(), 1);
    QCOMPARE(m_recorder->results[0].code, 2);
    QCOMPARE(m_recorder->results[0].param.toString(), QStringLiteral("get status"));
    QCOMPARE(m_linkHomeAtResult, QList<bool>{true});
    // At most three further status reads may follow the abort, and no later block is sent.
    QVERIFY(m_peer->statusReads() - readsBefore <= 3);
    QCOMPARE(m_peer->commands().last(), QStringLiteral("data 248 248"));
    QCOMPARE(m_link->thread(), QThread::currentThread());
    DFUStatus status;
    QVERIFY(getUStatus(m_link.get(), &status));
}

QTEST_GUILESS_MAIN(HiddfuUartWorkerTest)
#include "hiddfu_uart_worker_test.moc"
