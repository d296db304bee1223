/*
 * Drives hiddfu_runner in USB mode against SimulatedHidBootloader and checks what the runner
 * relays through RunnerRecorder: results, logs, progress and ticks. Most tests configure the
 * simulated bootloader's faults and poll counts, start "flash" or "eerase", and wait until the
 * runner is no longer busy. They then compare the bootloader's command list and memory with what
 * reportCommands and reportMemory derive from the image size. Flash writes go either in 56-byte
 * reports or in 512-byte bulk blocks, and block 0 comes last in both modes. The last tests cover
 * rejected starts, and abort() while idle, while the worker waits on the device, and with the
 * runner deleted inside abort().
 */
#include "hid_bootloader.h"
#include "hiddfu_runner.h"
#include "firmware_package.h"
#include "runner_recorder.h"

#include <QPointer>
#include <QtTest>

namespace {

// Upper bound in milliseconds for every wait on the worker, so a stuck worker fails the test
// instead of hanging it.
constexpr int Wait = 30000;

// The commands of a report-mode write of `size` bytes: erase, blocks 1 to n
// at 56, 112, ..., then block 0.
QStringList reportCommands(int size)
{
    // Example: size 168 gives erase 168, address 56, data 56 56, data 112 56, address 0, data 0
    // 56. Every data line names 56 bytes, even a last block with fewer left.
    QStringList commands{QStringLiteral("erase %1").arg(size)};
    // Images of up to 56 bytes fit in block 0 alone, so no address-56 command and no data loop are
    // expected.
    if (size > 56) {
        commands.append(QStringLiteral("address 56"));
        for (int address = 56; address < size; address += 56)
            commands.append(QStringLiteral("data %1 56").arg(address));
    }
    commands << QStringLiteral("address 0") << QStringLiteral("data 0 56");
    return commands;
}

// The memory after a report-mode write: the image, then zeros to the end
// of its last report.
QByteArray reportMemory(const QByteArray &image)
{
    // Pads to a multiple of 56. An image of 57 bytes gains (56 - 1) % 56 = 55 zeros, 112 bytes in
    // all. An image of 56 bytes gains (56 - 0) % 56 = 0.
    return image + QByteArray((56 - image.size() % 56) % 56, '\0');
}

// A runner in USB mode and what it relays.
struct UsbRun
{
    // Members are built in declaration order, so runner must stay before the recorder that is
    // constructed from it.
    hiddfu_runner runner{hiddfu_runner::USB};
    RunnerRecorder recorder{runner};

    // Runs `op` until the runner is idle again.
    bool toEnd(const QString &op, SimulatedHidBootloader *bootloader, const QByteArray &image = QByteArray())
    {
        // Returns false if start() did not make the runner busy, i.e. a rejected start, or if the
        // runner stays busy past Wait. Returns true only for a run that began and ended.
        runner.start(op, bootloader, image);
        return runner.isBusy() && QTest::qWaitFor([this] { return !runner.isBusy(); }, Wait);
    }
};

// Faults errors() can inject; errors_data stores them as int and errors() maps each onto the
// bootloader's settings.
enum Fault {
    NoFault,
    EraseError,
    StuckAddress,
    ErrorAfterBlock,
    ErrorAfterBlockZero,
    StatusUnreadable,
    StorageErrorCrc,
};

} // namespace

class HiddfuUsbWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void reportMode_data();
    void reportMode();
    void bulkMode_data();
    void bulkMode();
    void errors_data();
    void errors();
    void secondStartIsBusy();
    void unsupportedOperations_data();
    void unsupportedOperations();
    void startAfterFinishedRuns();
    void abortWhileIdle();
    void abortDuringWait_data();
    void abortDuringWait();
    void deletedInsideAbortWait();
};

void HiddfuUsbWorkerTest::reportMode_data()
{
    // Progress is the bytes of blocks 1 to n written so far over the image size, rounded, then 100
    // once block 0 is written. Example: 57 bytes give 1/57 = 1.75 → 2. For 1000 bytes, the last
    // block leaves 1000 - 56 = 944 written, giving 94.
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("percents");

    QTest::newRow("1 byte") << 1 << QList<int>{0, 100};
    QTest::newRow("56 bytes: block 0 alone") << 56 << QList<int>{0, 100};
    QTest::newRow("57 bytes: one byte at 56") << 57 << QList<int>{0, 2, 100};
    QTest::newRow("168 bytes") << 168 << QList<int>{0, 33, 67, 100};
    QTest::newRow("1000 bytes") << 1000
                                << QList<int>{0, 6, 11, 17, 22, 28, 34, 39, 45, 50, 56, 62, 67, 73, 78, 84, 90, 94, 100};
}

void HiddfuUsbWorkerTest::reportMode()
{
    QFETCH(int, size);
    SimulatedHidBootloader bootloader;
    // Two busy erase polls before the idle one; the tick count checked at the end follows from
    // this.
    bootloader.erasePolls = 2;
    bootloader.writePolls = 1;
    const QByteArray image = testImage(size);
    UsbRun run;
    QVERIFY(run.toEnd(QStringLiteral("flash"), &bootloader, image));
    const RunnerRecorder &recorder = run.recorder;

    QCOMPARE(recorder.results.size(), 1);
    QCOMPARE(recorder.results[0].code, 0);
    QVERIFY(!recorder.results[0].param.isValid());
    QVERIFY(recorder.results[0].whileBusy);
    // The simulated device records each command, so this fixes the order: erase, blocks from 56
    // upward, then block 0.
    QCOMPARE(bootloader.commands(), reportCommands(size));
    QCOMPARE(bootloader.memory(), reportMemory(image));
    QCOMPARE(recorder.logs, QStringList({"Erasing...", "flashing"}));
    QTEST(recorder.percents(), "percents");
    // One tick per erase poll: two busy reads, then the idle one.
    QCOMPARE(recorder.ticks(), 3);
}

void HiddfuUsbWorkerTest::bulkMode_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("interfaceClass");
    QTest::addColumn<int>("failTransfer");
    QTest::addColumn<int>("writeErrorAt");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("logs");

    // Fallback rows expect the bulk attempt's commands followed by a whole report-mode write,
    // including a second erase and a second "Erasing..." log.
    const QStringList report1000 = reportCommands(1000);
    const QStringList plain{"Erasing...", "flashing"};
    // Bulk blocks are 512 bytes from 512 upward with their real length, here 488 for the rest of
    // 1000, then block 0 last.
    QTest::newRow("1000 bytes") << 1000 << 0xFF << -1 << -1
                                << QStringList{"erase 1000", "address 512", "bulk 512 488", "address 0", "bulk 0 512"}
                                << plain;
    QTest::newRow("512 bytes: one block") << 512 << 0xFF << -1 << -1
                                          << QStringList{"erase 512", "address 0", "bulk 0 512"} << plain;
    QTest::newRow("10 bytes: one block") << 10 << 0xFF << -1 << -1
                                         << QStringList{"erase 10", "address 0", "bulk 0 10"} << plain;
    // The first bulk transfer fails, so the run restarts in report mode and logs the fallback line
    // between the two passes.
    QTest::newRow("first transfer fails")
        << 1000 << 0xFF << 0 << -1 << QStringList{"erase 1000", "address 512"} + report1000
        << plain + QStringList{"Bulk interface not supported - fallback to the slower one"} + plain;
    QTest::newRow("first and only transfer fails")
        << 300 << 0xFF << 0 << -1 << QStringList{"erase 300", "address 0"} + reportCommands(300)
        << plain + QStringList{"Bulk interface not supported - fallback to the slower one"} + plain;
    // Failing transfer 1 is block 0, after "address 0"; this time the log carries "data bulk
    // transfer" before the report-mode pass.
    QTest::newRow("later transfer fails")
        << 1000 << 0xFF << 1 << -1
        << QStringList{"erase 1000", "address 512", "bulk 512 488", "address 0"} + report1000
        << plain + QStringList{"data bulk transfer"} + plain;
    // A bootloader error after the first bulk block also ends in a full report-mode rewrite, and
    // the run still ends with code 0.
    QTest::newRow("bootloader error in the block loop")
        << 1000 << 0xFF << -1 << 0 << QStringList{"erase 1000", "address 512", "bulk 512 488"} + report1000
        << plain + QStringList{"flashing at 0. internal error crc error"} + plain;
    // Interface class 3 instead of 0xFF: report mode from the start, with no bulk attempt and no
    // fallback log.
    QTest::newRow("interface 1 is HID") << 100 << 3 << -1 << -1 << reportCommands(100) << plain;
}

void HiddfuUsbWorkerTest::bulkMode()
{
    QFETCH(int, size);
    QFETCH(int, interfaceClass);
    SimulatedHidBootloader bootloader;
    bootloader.bulkInterfaceClass = interfaceClass;
    QFETCH(int, failTransfer);
    QFETCH(int, writeErrorAt);
    bootloader.failBulkTransferAt = failTransfer;
    bootloader.writeErrorAt = writeErrorAt;
    bootloader.writePolls = 2;
    const QByteArray image = testImage(size);
    UsbRun run;
    QVERIFY(run.toEnd(QStringLiteral("flash"), &bootloader, image));
    const RunnerRecorder &recorder = run.recorder;

    QCOMPARE(recorder.results.size(), 1);
    QCOMPARE(recorder.results[0].code, 0);
    QTEST(bootloader.commands(), "commands");
    QTEST(recorder.logs, "logs");
    // Report mode pads memory to a multiple of 56 and bulk mode does not. The block-0 report
    // command shows which mode finished the write.
    const bool reports = bootloader.commands().contains(QStringLiteral("data 0 56"));
    QCOMPARE(bootloader.memory(), reports ? reportMemory(image) : image);
    // Only the final progress value is checked, since fallback rows restart the progress sequence.
    QCOMPARE(recorder.percents().last(), 100);
}

void HiddfuUsbWorkerTest::errors_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<int>("statusReads");

    const QString flash = QStringLiteral("flash");
    // Expected codes: 1 for the erase error, 2 for communication failures and refusals, 4 for an
    // error the bootloader reports after a write. A successful storage erase gives 0 with its
    // message as param.
    QTest::newRow("erase error") << flash << 168 << int(EraseError) << 1 << QVariant() << 1;
    // One read after the erase, then the 20 polls of the address check.
    QTest::newRow("stuck address") << flash << 168 << int(StuckAddress) << 2 << QVariant("set address") << 21;
    // writeErrorAt 1 on 168 bytes makes the block after block 56 fail. The message carries 33, and
    // 56/168 rounds to 33.
    QTest::newRow("bootloader error after a block")
        << flash << 168 << int(ErrorAfterBlock) << 4 << QVariant("flashing at 33. internal error crc error") << 4;
    QTest::newRow("bootloader error after block 0")
        << flash << 56 << int(ErrorAfterBlockZero) << 4 << QVariant("flashing at 0. internal error crc error") << 3;
    // With feature reads failing, no status reads are expected to be recorded and the param names
    // the failed step.
    QTest::newRow("status unreadable") << flash << 168 << int(StatusUnreadable) << 2 << QVariant("get status") << 0;
    // An empty image is refused with code 2 before the device is touched.
    QTest::newRow("empty image") << flash << 0 << int(NoFault) << 2 << QVariant("empty image") << 0;
    QTest::newRow("storage erased") << QStringLiteral("eerase") << 0 << int(NoFault) << 0
                                    << QVariant("SPI flash erased") << 1;
    QTest::newRow("storage erase crc error") << QStringLiteral("eerase") << 0 << int(StorageErrorCrc) << 1
                                             << QVariant("internal error crc error") << 1;
    QTest::newRow("storage erase, status unreadable")
        << QStringLiteral("eerase") << 0 << int(StatusUnreadable) << 2 << QVariant("get status") << 0;
}

void HiddfuUsbWorkerTest::errors()
{
    QFETCH(QString, op);
    QFETCH(int, size);
    QFETCH(int, fault);
    SimulatedHidBootloader bootloader;
    // Each fault sets one bootloader setting; NoFault leaves the defaults.
    switch (Fault(fault)) {
    case NoFault:
        break;
    case EraseError:
        bootloader.eraseError = 1;
        break;
    case StuckAddress:
        bootloader.stuckAddress = true;
        break;
    case ErrorAfterBlock:
        bootloader.writeErrorAt = 1;
        break;
    case ErrorAfterBlockZero:
        bootloader.writeErrorAt = 0;
        break;
    case StatusUnreadable:
        bootloader.failFeatureReads = true;
        break;
    case StorageErrorCrc:
        bootloader.storageEraseError = 7;
        break;
    }
    const QByteArray image = testImage(size);
    UsbRun run;
    QVERIFY(run.toEnd(op, &bootloader, image));
    const RunnerRecorder &recorder = run.recorder;

    QCOMPARE(recorder.results.size(), 1);
    QTEST(recorder.results[0].code, "code");
    QTEST(recorder.results[0].param, "param");
    QVERIFY(recorder.results[0].whileBusy);
    QTEST(bootloader.statusReads(), "statusReads");
    // On any failure, the storage-erase success text must not have been logged.
    if (recorder.results[0].code != 0)
        QVERIFY(!recorder.logs.contains(QStringLiteral("SPI flash erased")));
}

void HiddfuUsbWorkerTest::secondStartIsBusy()
{
    SimulatedHidBootloader bootloader;
    // Three busy erase polls keep the first flash running while the next two starts arrive.
    bootloader.erasePolls = 3;
    const QByteArray image = testImage(100);
    hiddfu_runner runner(hiddfu_runner::USB);
    RunnerRecorder recorder(runner);

    // The second and third starts are refused while the first runs. Their Busy results are relayed
    // before the flash's own, so results[2] is the flash.
    runner.start(QStringLiteral("flash"), &bootloader, image);
    runner.start(QStringLiteral("flash"), &bootloader, image);
    runner.start(QStringLiteral("eerase"), &bootloader);
    QTRY_VERIFY_WITH_TIMEOUT(!runner.isBusy(), Wait);

    QCOMPARE(recorder.results.size(), 3);
    QCOMPARE(recorder.results[0].code, 2);
    QCOMPARE(recorder.results[0].param.toString(), QStringLiteral("Busy"));
    QCOMPARE(recorder.results[1].code, 2);
    QCOMPARE(recorder.results[1].param.toString(), QStringLiteral("Busy"));
    QCOMPARE(recorder.results[2].code, 0);
    // Only the one flash reached the device; the refused eerase left no storage erase command.
    QCOMPARE(bootloader.commands(), reportCommands(100));
    QCOMPARE(bootloader.memory(), reportMemory(testImage(100)));
}

void HiddfuUsbWorkerTest::unsupportedOperations_data()
{
    QTest::addColumn<QString>("op");
    // Operation names are matched exactly: a capitalised, an unknown and an empty name are all
    // refused.
    QTest::newRow("Flash") << "Flash";
    QTest::newRow("erase") << "erase";
    QTest::newRow("empty") << "";
}

void HiddfuUsbWorkerTest::unsupportedOperations()
{
    QFETCH(QString, op);
    SimulatedHidBootloader bootloader;
    const QByteArray image = testImage(10);
    hiddfu_runner runner(hiddfu_runner::USB);
    RunnerRecorder recorder(runner);

    runner.start(op, &bootloader, image);
    // The refusal is synchronous: the runner is not busy and the result is recorded before any
    // event loop runs.
    QVERIFY(!runner.isBusy());
    QCOMPARE(recorder.results.size(), 1);
    QCOMPARE(recorder.results[0].code, 2);
    QCOMPARE(recorder.results[0].param.toString(), QStringLiteral("Unsupported operation"));
    // A pause lets queued work surface; none may reach the bootloader or add a second result.
    QTest::qWait(200);
    QVERIFY(bootloader.commands().isEmpty());
    QCOMPARE(recorder.results.size(), 1);
}

void HiddfuUsbWorkerTest::startAfterFinishedRuns()
{
    SimulatedHidBootloader bootloader;
    // Error 7 makes the first eerase end with code 1. Clearing it before the second start checks
    // that a runner that finished with an error accepts and runs the next operation.
    bootloader.storageEraseError = 7;
    hiddfu_runner runner(hiddfu_runner::USB);
    RunnerRecorder recorder(runner);

    runner.start(QStringLiteral("eerase"), &bootloader);
    QTRY_VERIFY_WITH_TIMEOUT(!runner.isBusy(), Wait);
    bootloader.storageEraseError = 0;
    runner.start(QStringLiteral("eerase"), &bootloader);
    QTRY_VERIFY_WITH_TIMEOUT(!runner.isBusy(), Wait);

    QCOMPARE(recorder.results.size(), 2);
    QCOMPARE(recorder.results[0].code, 1);
    QCOMPARE(recorder.results[1].code, 0);
    QCOMPARE(bootloader.commands(), QStringList({"storage erase", "storage erase"}));
}

void HiddfuUsbWorkerTest::abortWhileIdle()
{
    SimulatedHidBootloader bootloader;
    hiddfu_runner runner(hiddfu_runner::USB);
    RunnerRecorder recorder(runner);

    runner.abort();
    QVERIFY(!runner.isBusy());
    // The thread is gone: nothing runs any more.
    runner.start(QStringLiteral("eerase"), &bootloader);
    QVERIFY(!runner.isBusy());
    // Refused with code 2 at once; no progress and no device commands follow.
    QCOMPARE(recorder.results.size(), 1);
    QCOMPARE(recorder.results[0].code, 2);
    QTest::qWait(100);
    QVERIFY(bootloader.commands().isEmpty());
    QVERIFY(recorder.progress.isEmpty());
}

void HiddfuUsbWorkerTest::abortDuringWait_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("bulkClass");
    QTest::addColumn<bool>("stuckErase");
    QTest::addColumn<bool>("stuckWrite");
    QTest::addColumn<int>("hangingTransferMs");
    QTest::addColumn<QVariant>("result"); // invalid: finished alone

    // bulkClass -1 keeps report mode. A -1 poll count makes the matching wait endless, so only the
    // abort ends the run.
    QTest::newRow("report-mode erase wait") << "flash" << -1 << true << false << 0 << QVariant();
    QTest::newRow("storage erase wait") << "eerase" << -1 << true << false << 0 << QVariant();
    // In bulk mode the abort surfaces as a code-2 "get status" result. In report mode and storage
    // erase, no result is relayed.
    QTest::newRow("bulk erase wait") << "flash" << 0xFF << true << false << 0 << QVariant("get status");
    QTest::newRow("bulk write wait") << "flash" << 0xFF << false << true << 0 << QVariant("get status");
    // The transfer hangs and fails; the abort that came meanwhile ends the
    // flash before the report mode would erase again (which would never end).
    QTest::newRow("hanging bulk transfer") << "flash" << 0xFF << false << false << 300 << QVariant();
}

void HiddfuUsbWorkerTest::abortDuringWait()
{
    QFETCH(QString, op);
    QFETCH(bool, stuckErase);
    QFETCH(bool, stuckWrite);
    QFETCH(int, hangingTransferMs);
    QFETCH(QVariant, result);
    SimulatedHidBootloader bootloader;
    QFETCH(int, bulkClass);
    bootloader.bulkInterfaceClass = bulkClass;
    if (stuckErase)
        bootloader.erasePolls = -1;
    if (stuckWrite)
        bootloader.writePolls = -1;
    if (hangingTransferMs > 0) {
        bootloader.failBulkTransferAt = 0;
        bootloader.failedTransferMs = hangingTransferMs;
    }
    const QByteArray image = testImage(2000);
    hiddfu_runner runner(hiddfu_runner::USB);
    RunnerRecorder recorder(runner);

    runner.start(op, &bootloader, image);
    // The hanging row waits for the flashing log. The others wait for three status reads, which
    // places the worker inside its poll loop.
    if (hangingTransferMs > 0) {
        QTRY_VERIFY_WITH_TIMEOUT(recorder.logs.contains(QStringLiteral("flashing")), Wait);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(bootloader.statusReads() >= 3, Wait);
    }
    // Counted just before abort(), to bound the reads made while abort() waits.
    const int readsBefore = bootloader.statusReads();
    runner.abort();

    // abort() returns only once the runner is idle.
    QVERIFY(!runner.isBusy());
    if (result.isValid()) {
        QCOMPARE(recorder.results.size(), 1);
        QCOMPARE(recorder.results[0].code, 2);
        QCOMPARE(recorder.results[0].param, result);
    } else {
        QVERIFY(recorder.results.isEmpty());
    }
    // The worker's pauses kept pausing until it saw the request: a handful
    // of reads, not a spin.
    QVERIFY2(bootloader.statusReads() - readsBefore <= 3, qPrintable(QString::number(bootloader.statusReads())));
    // No more device traffic once the thread ended.
    const QStringList commands = bootloader.commands();
    QTest::qWait(200);
    QCOMPARE(bootloader.commands(), commands);
}

void HiddfuUsbWorkerTest::deletedInsideAbortWait()
{
    SimulatedHidBootloader bootloader;
    // Endless erase polls keep the worker busy until it is stopped.
    bootloader.erasePolls = -1;
    const QByteArray image = testImage(100);
    // QPointer turns null when the runner is deleted, which the check after abort() relies on.
    QPointer<hiddfu_runner> runner = new hiddfu_runner(hiddfu_runner::USB);
    runner->start(QStringLiteral("flash"), &bootloader, image);
    QTRY_VERIFY_WITH_TIMEOUT(bootloader.statusReads() >= 2, Wait);
    // The owner goes away while abort() waits for the worker.
    QTimer::singleShot(0, this, [&] { delete runner.data(); });
    // The zero-delay timer fires inside abort()'s wait, so the runner is deleted before abort()
    // returns; the test expects abort() to return and the worker to stop.
    runner->abort();
    QVERIFY(runner.isNull());
    const int reads = bootloader.statusReads();
    QTest::qWait(300);
    // No status reads after the deletion: the worker stopped along with its owner.
    QCOMPARE(bootloader.statusReads(), reads);
}

QTEST_GUILESS_MAIN(HiddfuUsbWorkerTest)
#include "hiddfu_usb_worker_test.moc"
