// The main window connecting to the local emulator end to end: Connect,
// the emulator's entry of the selection dialog, a halvane-kdb child
// listening on "RemoteTCP/EMUPort", the first request answered from the
// emulator's address, disconnecting, connecting again to the running child,
// and closing the window, which ends the child; a port changed while the
// child runs moves the emulator to it. A start that fails ends its child and
// says why; the window's own ends of its emulator leave no error line. Keeps
// the picture artefacts/connected_to_emulator.png for a person to look at.

#include "zurovurazev.h"

#include "connectionwidget.h"
#include "emulator_entry.h"
#include "free_port.h"
#include "ide_resources.h"
#include "kolmlocaldebugger.h"
#include "log_colour.h"
#include "modal_driver.h"
#include "qmaterialfont.h"
#include "qstatuslabel.h"
#include "temp_settings.h"
#include "ui_zurovurazev.h"
#include "zuhal_messenger.h"
#include "zuhal_packet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// One MC reply as the dispatcher handed it to its handler.
struct Dispatched
{
    quint16 source;
    QByteArray payload;
    int state;
};

} // namespace

class ZuROVUrazevConnectTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectToEmulator();
    void emulatorPortTaken();
    void portChangedWhileRunning();

private:
    // The log panel's lines in the error colour.
    QStringList errorLog();
    // Answers the selection dialog with the emulator's entry, found by its
    // identifier on the entry's first line; records the entry's address.
    qint64 childPid() const { return m_window->localDebugger->process()->processId(); }

    std::unique_ptr<TempSettings> m_settings;
    QPointer<ZuROVUrazev> m_window;
    int m_port = 0;
    QString m_pickedAddress;
};

void ZuROVUrazevConnectTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevConnectTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_settings->set(QStringLiteral("Updates/Auto"), false);
    m_settings->set(QStringLiteral("Updates/Url"), QStringLiteral("file:///nonexistent/kolm/releases.json"));
    m_port = freePort();
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), m_port);
    m_pickedAddress.clear();
    m_window = new ZuROVUrazev;
    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void ZuROVUrazevConnectTest::cleanup()
{
    delete m_window;
    m_settings.reset();
}

QStringList ZuROVUrazevConnectTest::errorLog()
{
    m_window->flushLog();
    return errorLines(m_window->ui->logBrowser->document());
}

void ZuROVUrazevConnectTest::connectToEmulator()
{
    QList<Dispatched> dispatched;
    m_window->m_mcReplyObserver = [&](const ZuHalPacket &packet) {
        dispatched.append({packet.source(), packet.data(), int(m_window->state)});
    };
    ModalDriver modal;
    modal.passOver(isProgressDialog);
    modal.then(pickEmulatorEntry(&m_pickedAddress));
    m_window->ui->actionConnect->trigger();
    QCOMPARE(m_pickedAddress, QStringLiteral("127.0.0.1:%1").arg(m_port));
    QCOMPARE(m_window->localDebugger->process()->state(), QProcess::Running);
    const qint64 pid = childPid();
    QVERIFY(m_window->messenger);
    QCOMPARE(m_window->messenger->toString(), QStringLiteral("127.0.0.1:%1").arg(m_port));

    // The emulator answers 1/0 with its own address, from that address; the
    // reply reaches the handler of command 1 while the address is asked.
    QTRY_VERIFY_WITH_TIMEOUT(!dispatched.isEmpty(), 10000);
    const Dispatched &first = dispatched.first();
    QCOMPARE(first.state, int(ZuROVUrazev::CS_GET_ADDR));
    QCOMPARE(first.payload.size(), 5);
    QCOMPARE(first.payload.left(3), QByteArray("\x01\x00\x00", 3));
    const quint16 emulatorAddress = quint16(uchar(first.payload[3]) | uchar(first.payload[4]) << 8);
    QCOMPARE(first.source, emulatorAddress);
    QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Connected"));
    QCOMPARE(m_window->ui->actionConnect->toolTip(), QStringLiteral("Disconnect"));

    QDir().mkpath(QStringLiteral(KOLM_SCREENSHOT_DIR));
    QVERIFY(m_window->grab().save(QStringLiteral(KOLM_SCREENSHOT_DIR "/connected_to_emulator.png")));

    // Connect again disconnects; no time-out of the cut chain follows.
    m_window->ui->actionConnect->trigger();
    QVERIFY(!m_window->messenger);
    QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Not connected"));
    const int boxes = modal.seen().size();
    QTest::qWait(6000);
    QCOMPARE(modal.seen().size(), boxes);
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());

    // The emulator still runs: choosing it again starts no second one.
    dispatched.clear();
    modal.then(pickEmulatorEntry(&m_pickedAddress));
    m_window->ui->actionConnect->trigger();
    QVERIFY(m_window->messenger);
    QCOMPARE(childPid(), pid);
    QTRY_VERIFY_WITH_TIMEOUT(!dispatched.isEmpty(), 10000);
    QCOMPARE(dispatched.first().source, emulatorAddress);

    // Closing the window ends the child; its final report is no failure.
    QElapsedTimer closing;
    closing.start();
    QVERIFY(m_window->close());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->localDebugger->process()->state(), QProcess::NotRunning, 2000);
    QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(!m_window->messenger);
    QVERIFY(::kill(pid_t(pid), 0) != 0);
    QCOMPARE(errorLog(), QStringList());
}

// Another program listens on the port: the emulator started there cannot
// listen and ends; the box names the port and the emulator's reason, no
// emulator is left running, and the next Connect, with the port free,
// reaches the window's own emulator.
void ZuROVUrazevConnectTest::emulatorPortTaken()
{
    auto taken = std::make_unique<QTcpServer>();
    QVERIFY(taken->listen(QHostAddress::LocalHost));
    const quint16 port = taken->serverPort();
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), port);
    QList<qint64> started;
    QProcess *process = m_window->localDebugger->process();
    connect(process, &QProcess::started, this, [&started, process] { started << process->processId(); });
    ModalDriver modal;
    modal.passOver(isProgressDialog);
    modal.then(pickEmulatorEntry(&m_pickedAddress)).press(QMessageBox::Ok);
    m_window->ui->actionConnect->trigger();
    QCOMPARE(m_pickedAddress, QStringLiteral("127.0.0.1:%1").arg(port));
    QCOMPARE(modal.seen().size(), 2);
    QCOMPARE(modal.seen().at(1).title, QStringLiteral("Emulator"));
    QCOMPARE(modal.seen().at(1).text, QStringLiteral("There was a problem starting the emulator process.\n"
                                                     "cannot listen on port %1: Address already in use")
                                          .arg(port));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Emulator process failure"));
    QVERIFY(!m_window->messenger);
    QCOMPARE(process->state(), QProcess::NotRunning);
    QCOMPARE(started.size(), 1);
    QVERIFY(::kill(pid_t(started.first()), 0) != 0);
    // The outside program was never spoken to.
    while (QTcpSocket *socket = taken->nextPendingConnection())
        QCOMPARE(socket->readAll(), QByteArray());

    taken.reset();
    QList<quint16> answered;
    m_window->m_mcReplyObserver = [&](const ZuHalPacket &packet) { answered.append(packet.source()); };
    modal.then(pickEmulatorEntry(&m_pickedAddress));
    m_window->ui->actionConnect->trigger();
    QVERIFY(m_window->messenger);
    QCOMPARE(process->state(), QProcess::Running);
    QCOMPARE(started.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), 10000);
}

// The emulator runs on port A; the port setting then names B, where an
// outside server listens. Connect does not reach the outside server: the
// emulator is stopped, which is no failure, and cannot start on B. With B
// free, Connect reaches the window's own emulator there.
void ZuROVUrazevConnectTest::portChangedWhileRunning()
{
    QList<quint16> answered;
    m_window->m_mcReplyObserver = [&](const ZuHalPacket &packet) { answered.append(packet.source()); };
    ModalDriver modal;
    modal.passOver(isProgressDialog);
    modal.then(pickEmulatorEntry(&m_pickedAddress));
    m_window->ui->actionConnect->trigger();
    QVERIFY(m_window->messenger);
    QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), 10000);
    const qint64 firstPid = childPid();
    m_window->ui->actionConnect->trigger();
    QVERIFY(!m_window->messenger);

    auto outside = std::make_unique<QTcpServer>();
    QVERIFY(outside->listen(QHostAddress::LocalHost));
    const quint16 newPort = outside->serverPort();
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), newPort);
    modal.then(pickEmulatorEntry(&m_pickedAddress)).press(QMessageBox::Ok);
    m_window->ui->actionConnect->trigger();
    QCOMPARE(m_pickedAddress, QStringLiteral("127.0.0.1:%1").arg(newPort));
    QCOMPARE(modal.seen().last().text, QStringLiteral("There was a problem starting the emulator process.\n"
                                                      "cannot listen on port %1: Address already in use")
                                           .arg(newPort));
    QVERIFY(!m_window->messenger);
    QCOMPARE(m_window->localDebugger->process()->state(), QProcess::NotRunning);
    QVERIFY(::kill(pid_t(firstPid), 0) != 0);
    // Only the failed start is an error: the end of the emulator on A, which
    // the window asked for, is not.
    QCOMPARE(errorLog(), (QStringList{QStringLiteral("cannot listen on port %1: Address already in use").arg(newPort),
                                      QStringLiteral("emulator process has unexpectedly finished with code 7")}));
    // At most the window's probe came, and went without a byte.
    while (QTcpSocket *socket = outside->nextPendingConnection()) {
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 5000);
        QCOMPARE(socket->readAll(), QByteArray());
    }

    outside.reset();
    answered.clear();
    modal.then(pickEmulatorEntry(&m_pickedAddress));
    m_window->ui->actionConnect->trigger();
    QVERIFY(m_window->messenger);
    QCOMPARE(m_window->messenger->toString(), QStringLiteral("127.0.0.1:%1").arg(newPort));
    QCOMPARE(m_window->localDebugger->process()->state(), QProcess::Running);
    QVERIFY(childPid() != firstPid);
    QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), 10000);
}

QTEST_MAIN(ZuROVUrazevConnectTest)
#include "zurovurazev_emulator_connect_test.moc"
