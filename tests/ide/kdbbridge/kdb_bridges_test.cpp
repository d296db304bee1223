// The disassembler and emulator bridges with the real halvane-kdb beside
// this test, on a fixture image compiled with debug information.

#include "free_port.h"
#include "kolmdisassembler.h"
#include "kolmlocaldebugger.h"
#include "modal_driver.h"
#include "spy_texts.h"
#include "temp_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Upper bound in milliseconds for every wait on the child program; the timing checks also compare
// elapsed time against it, so a run that hangs until this limit counts as a failure.
constexpr int kWaitMs = 20000;

// Reads the fixture image named by the FIXTURE_IMAGE build definition; an unreadable file gives an
// empty array, which the size check in disassemblesImage then rejects.
QByteArray fixtureImage()
{
    QFile file(QStringLiteral(FIXTURE_IMAGE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class KdbBridgesTest : public QObject {
    Q_OBJECT

private slots:
    void disassemblesImage_data();
    void disassemblesImage();
    void busyRunRefused();
    void deletedInsideBusyBox();
    void emptyBytesFailAtOnce();
    void failedRunEmptiesResult();
    void deletedMidRun();
    void emulatorServesPort();
    void emulatorOnTakenPort();
};

// Runs disassemblesImage twice, once handing the bytes to run(QByteArray) and once handing the
// path to run(QString).
void KdbBridgesTest::disassemblesImage_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("bytes on standard input") << false;
    QTest::newRow("file argument") << true;
}

void KdbBridgesTest::disassemblesImage()
{
    QFETCH(bool, fromFile);
    const QByteArray image = fixtureImage();
    // The disassembler refuses input under 36 bytes (see emptyBytesFailAtOnce), so a shorter
    // fixture would exercise only that refusal.
    QVERIFY(image.size() > 36);
    KolmDisassembler disassembler;
    QSignalSpy finished(&disassembler, &KolmDisassembler::finished);
    QSignalSpy error(&disassembler, &KolmDisassembler::error);
    if (fromFile)
        disassembler.run(QStringLiteral(FIXTURE_IMAGE));
    else
        disassembler.run(image);
    QVERIFY(finished.wait(kWaitMs));
    // The first argument of finished is the success flag.
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(spyTexts(error), QStringList());
    // result() holds the JSON listing of the last run; text that does not parse gives an empty
    // object and every check below fails.
    const QJsonObject listing = QJsonDocument::fromJson(disassembler.result()).object();
    QVERIFY(listing.value("text").toArray().size() > 3);
    QVERIFY(listing.value("table").toObject().contains("main"));
    bool symbols = false;
    // symbols keeps what the last extension of type DS says and stays false when there is none,
    // which fails the check after the loop.
    for (const QJsonValue &extension : listing.value("extensions").toArray()) {
        if (extension.toObject().value("type").toString() == "DS") {
            const QJsonObject data = extension.toObject().value("data").toObject();
            QCOMPARE(data.value("files").toArray(), QJsonArray{"main.kos"});
            symbols = !data.value("debug_loc").toArray().isEmpty();
        }
    }
    QVERIFY(symbols);
}

void KdbBridgesTest::busyRunRefused()
{
    KolmDisassembler disassembler;
    QSignalSpy finished(&disassembler, &KolmDisassembler::finished);
    disassembler.run(fixtureImage());
    {
        // The driver lives only in this block, so only the box raised by the second run() is
        // answered and counted.
        ModalDriver modal;
        modal.press(QMessageBox::Ok);
        disassembler.run(fixtureImage());
        QCOMPARE(modal.seen().size(), 1);
        QCOMPARE(modal.seen().at(0).title, QStringLiteral("Disassembler"));
        QCOMPARE(modal.seen().at(0).text, QStringLiteral("The disassembler process is still running. Please wait"));
        QCOMPARE(modal.unanswered(), 0);
    }
    // The refusal came before run() returned; the first run goes on and
    // succeeds (possibly while the box was open).
    QVERIFY(spyTexts(finished).contains("false"));
    // Two finished signals are expected: the false of the refusal and the end of the first run.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
    QCOMPARE(spyTexts(finished).count("true"), 1);
    QVERIFY(QJsonDocument::fromJson(disassembler.result()).isObject());
}

void KdbBridgesTest::deletedInsideBusyBox()
{
    // Allocated on the heap so the box callback can destroy the bridge while run() is still inside
    // its modal box.
    auto *disassembler = new KolmDisassembler;
    QSignalSpy finished(disassembler, &KolmDisassembler::finished);
    disassembler->run(fixtureImage());
    ModalDriver modal;
    // Runs while the box is shown: it deletes the bridge first and only then closes the box, so
    // run() returns into a destroyed object.
    modal.then([&](QWidget *box) {
        delete disassembler;
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    disassembler->run(fixtureImage());
    QCOMPARE(modal.seen().size(), 1);
    // Gives queued signals time to be delivered before the spy is read.
    QTest::qWait(200);
    // Nothing came from the refused call of a deleted bridge (the first run
    // may have ended while the box was open).
    QVERIFY(!spyTexts(finished).contains("false"));
}

void KdbBridgesTest::emptyBytesFailAtOnce()
{
    // The input is closed although empty: the program refuses it at once
    // instead of waiting for the runner's time limit.
    KolmDisassembler disassembler;
    QSignalSpy finished(&disassembler, &KolmDisassembler::finished);
    QSignalSpy error(&disassembler, &KolmDisassembler::error);
    QElapsedTimer timer;
    timer.start();
    disassembler.run(QByteArray());
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(timer.elapsed() < kWaitMs);
    // The error text is the program's own refusal, handed on unchanged by the bridge.
    QCOMPARE(spyTexts(error), QStringList{"Input is invalid - at least 36 bytes expected"});
}

void KdbBridgesTest::failedRunEmptiesResult()
{
    KolmDisassembler disassembler;
    QSignalSpy finished(&disassembler, &KolmDisassembler::finished);
    disassembler.run(fixtureImage());
    QVERIFY(finished.wait(kWaitMs));
    QVERIFY(!disassembler.result().isEmpty());
    // Forty 0xff bytes pass the 36-byte size check yet the program rejects them, so this second
    // run fails.
    disassembler.run(QByteArray(40, '\xff'));
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    // A failed run clears the listing left by the earlier successful one, so result() shows no
    // stale output.
    QVERIFY(disassembler.result().isEmpty());
}

void KdbBridgesTest::deletedMidRun()
{
    // The runner goes with its bridge; its thread is joined at once.
    auto *disassembler = new KolmDisassembler;
    QSignalSpy finished(disassembler, &KolmDisassembler::finished);
    disassembler->run(fixtureImage());
    QElapsedTimer timer;
    timer.start();
    // Destroying the bridge must not block until the child finishes on its own; the timer bounds
    // how long the delete took.
    delete disassembler;
    QVERIFY(timer.elapsed() < kWaitMs);
    // Lets any queued finished signal arrive; none may come from a deleted bridge.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);
}

void KdbBridgesTest::emulatorServesPort()
{
    TempSettings settings;
    KolmLocalDebugger debugger;
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    QSignalSpy error(&debugger, &KolmLocalDebugger::error);
    // A port taken between the probe and the start ends the child: retried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // freePort() only probes a port; the emulator receives it through the PortKey setting,
        // read by start().
        const int port = freePort();
        QSettings().setValue(KolmLocalDebugger::PortKey, port);
        debugger.start();
        // Only the value after -p follows the setting; the other arguments are fixed.
        QCOMPARE(debugger.process()->arguments(),
                 (QStringList{"-e", "-l", "warn", "--no-core", "--log-net", "-p", QString::number(port)}));
        QVERIFY(debugger.process()->waitForStarted(kWaitMs));
        QTcpSocket socket;
        // Polls at most 200 times, each a 100 ms connect attempt plus a 50 ms pause on failure,
        // stopping early once connected or once the child has stopped running.
        for (int i = 0; i < 200 && socket.state() != QAbstractSocket::ConnectedState &&
                        debugger.process()->state() == QProcess::Running;
             ++i) {
            socket.abort();
            socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
            socket.waitForConnected(100);
            if (socket.state() != QAbstractSocket::ConnectedState)
                QTest::qWait(50);
        }
        if (socket.state() == QAbstractSocket::ConnectedState)
            break;
        // If the child ended, its finished signal is awaited so the next attempt starts on a
        // stopped bridge.
        QVERIFY(debugger.process()->state() != QProcess::Running || finished.wait(kWaitMs));
    }
    QCOMPARE(debugger.process()->state(), QProcess::Running);
    const int before = finished.count();
    // stop(true) returns only after the process has stopped, as the next check requires; finished
    // may be delivered later, hence the timed check.
    debugger.stop(true);
    QCOMPARE(debugger.process()->state(), QProcess::NotRunning);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), before + 1, kWaitMs);
    // The program ends on the stop request with exit code 0, which the bridge reports as success.
    QCOMPARE(finished.last(), (QList<QVariant>{true, 0}));
}

void KdbBridgesTest::emulatorOnTakenPort()
{
    // A listening socket on a localhost port keeps the emulator from binding that same port.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    TempSettings settings;
    QSettings().setValue(KolmLocalDebugger::PortKey, int(taken.serverPort()));
    KolmLocalDebugger debugger;
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    QSignalSpy error(&debugger, &KolmLocalDebugger::error);
    debugger.start();
    QVERIFY(finished.wait(kWaitMs));
    // The program says why and fails; the bridge hands both on.
    QCOMPARE(finished.at(0), (QList<QVariant>{false, 7}));
    const QString reason = QStringLiteral("cannot listen on port %1: Address already in use").arg(taken.serverPort());
    // On failure the received error lines are printed, joined by bars.
    QVERIFY2(spyTexts(error).contains(reason), qPrintable(spyTexts(error).join('|')));
}

QTEST_MAIN(KdbBridgesTest)
#include "kdb_bridges_test.moc"
