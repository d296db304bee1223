// The end of the window's link to its local emulator when the emulator
// ends it, against a stand-in script named halvane-kdb beside this test
// (it echoes its arguments and runs the shell text of KDB_STANDIN), which
// writes the emulator's network warning when the test lets it; the test
// itself plays the emulator's end of the link with a TCP server on the
// emulator's port. However much of the link's traffic the window reads
// after the warning, the warning shows right after the line that says the
// link has ended; after the window closed the link itself it shows none,
// and the next link's reason shows again.

#include "zurovurazev.h"

#include "ide_resources.h"
#include "kolmlocaldebugger.h"
#include "qmaterialfont.h"
#include "slip.h"
#include "ui_zurovurazev.h"
#include "window_session.h"
#include "zuhal_packet.h"
#include "zuhal_tcp.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

const QString Ended = QStringLiteral("The connection to the device has ended");
const QString Dropped = QStringLiteral("net warning: client does not read - dropped");
const QString Reset = QStringLiteral("net error: client receive error (104)");
// More script messages than the log panel keeps, as a window that stood
// still finds waiting on its link.
constexpr int Backlog = ZuROVUrazev::LogLines * 3 / 2;
constexpr int WaitMs = 30000;

// A script message, SLIP-framed as the emulator sends it.
QByteArray scriptMessage(int number)
{
    ZuHalPacket packet;
    packet.setSrcPort(0);
    packet.setDstPort(2);
    const unsigned char noKey[8] = {};
    packet.setData(QByteArray("message ") + QByteArray::number(number), noKey);
    SlipBuffer slip;
    slip.setCrc8(true);
    return slip.encode(packet.serialize());
}

} // namespace

class ZuROVUrazevEmulatorDropTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reasonBesideTheEnd_data();
    void reasonBesideTheEnd();
    void ownCloseAfterTheDrop();

private:
    // Starts the stand-in emulator: each file of `go` that appears lets it
    // write the next of `lines` on its standard error.
    void startEmulator(const QStringList &lines);
    void letEmulatorWrite(int line);
    // A link of the window to the test's end of the emulator's port.
    QTcpSocket *attachLink();
    QStringList shownLines();

    std::unique_ptr<WindowSession> m_session;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTcpServer> m_server;
    ZuROVUrazev *m_window = nullptr;
};

void ZuROVUrazevEmulatorDropTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevEmulatorDropTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<QTcpServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost));
    m_session = std::make_unique<WindowSession>();
    m_session->settings.set(QLatin1String(KolmLocalDebugger::PortKey), int(m_server->serverPort()));
    m_window = m_session->make();
}

void ZuROVUrazevEmulatorDropTest::cleanup()
{
    m_session.reset();
    m_window = nullptr;
    m_server.reset();
    m_dir.reset();
    qunsetenv("KDB_STANDIN");
}

void ZuROVUrazevEmulatorDropTest::startEmulator(const QStringList &lines)
{
    QString script;
    for (int i = 0; i < lines.size(); ++i)
        script += QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done; echo 'asm %2' >&2; ")
                      .arg(m_dir->filePath(QStringLiteral("go%1").arg(i)), lines.at(i));
    qputenv("KDB_STANDIN", (script + QStringLiteral("exec sleep 600")).toLocal8Bit());
    m_window->localDebugger->start();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->localDebugger->process()->state(), QProcess::Running, WaitMs);
}

// Lets the stand-in write a line, and returns once the window has read it.
void ZuROVUrazevEmulatorDropTest::letEmulatorWrite(int line)
{
    QSignalSpy read(m_window->localDebugger->process(), &QProcess::readyReadStandardError);
    QFile go(m_dir->filePath(QStringLiteral("go%1").arg(line)));
    QVERIFY(go.open(QIODevice::WriteOnly));
    QVERIFY(read.wait(WaitMs));
}

QTcpSocket *ZuROVUrazevEmulatorDropTest::attachLink()
{
    auto *link = new ZuHalTCPMessenger;
    if (!link->open(ZuHalTCPMessenger::emulatorAddress(m_server->serverPort()))) {
        delete link;
        return nullptr;
    }
    if (!m_server->waitForNewConnection(WaitMs)) {
        delete link;
        return nullptr;
    }
    QTcpSocket *peer = m_server->nextPendingConnection();
    if (!QTest::qWaitFor([link] { return link->isOpen(); }, WaitMs)) {
        delete link;
        return nullptr;
    }
    m_window->attachTransport(link, 0x0042, 0xFFFF);
    return peer;
}

QStringList ZuROVUrazevEmulatorDropTest::shownLines()
{
    m_window->flushLog();
    QStringList lines;
    for (QTextBlock block = m_window->ui->logBrowser->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

void ZuROVUrazevEmulatorDropTest::reasonBesideTheEnd_data()
{
    QTest::addColumn<int>("backlog");
    QTest::addColumn<bool>("reasonFirst");
    QTest::newRow("told, then a backlog read before the end") << Backlog << true;
    QTest::newRow("told before the end") << 0 << true;
    QTest::newRow("told after the end") << 0 << false;
}

void ZuROVUrazevEmulatorDropTest::reasonBesideTheEnd()
{
    QFETCH(int, backlog);
    QFETCH(bool, reasonFirst);
    startEmulator({Dropped});
    QPointer<QTcpSocket> peer = attachLink();
    QVERIFY(peer);
    if (reasonFirst)
        letEmulatorWrite(0);
    QByteArray traffic;
    for (int i = 0; i < backlog; ++i)
        traffic += scriptMessage(i);
    peer->write(traffic);
    peer->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messenger, WaitMs);
    if (!reasonFirst)
        letEmulatorWrite(0);

    const QStringList lines = shownLines();
    const int end = lines.indexOf(Ended);
    QVERIFY2(end >= 0 && lines.count(Dropped) == 1, qPrintable(lines.mid(0, 5).join('\n')));
    QCOMPARE(lines.mid(end), (QStringList{Ended, Dropped}));
    if (backlog > 0)
        QVERIFY(lines.contains(QStringLiteral("PLC: message %1").arg(backlog - 1)));
}

// The emulator ended the link, and the window closed it (a Disconnect, a
// time-out) before it read the end: the emulator ended it first, so its
// end shows with the reason, and the reason for the end of the next link
// shows too.
void ZuROVUrazevEmulatorDropTest::ownCloseAfterTheDrop()
{
    startEmulator({Dropped, Reset});
    QPointer<QTcpSocket> peer = attachLink();
    QVERIFY(peer);
    letEmulatorWrite(0);
    m_window->usb_disconnected();
    QVERIFY(!m_window->messenger);

    peer = attachLink();
    QVERIFY(peer);
    letEmulatorWrite(1);
    peer->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messenger, WaitMs);
    const QStringList lines = shownLines();
    QCOMPARE(lines.mid(lines.indexOf(Ended)), (QStringList{Ended, Dropped, Ended, Reset}));
}

QTEST_MAIN(ZuROVUrazevEmulatorDropTest)
#include "zurovurazev_emulator_drop_test.moc"
