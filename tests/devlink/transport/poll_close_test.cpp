// A running pollData() ends when its transport is closed or deleted, by
// whatever runs inside the wait (the owner's Disconnect action, its "device
// stops answering" timer), on every transport; a transport its owner closes
// on a received packet reads and hands out nothing more.
#include "caught_warnings.h"
#include "memory_hid_proxy.h"
#include "pty_pair.h"
#include "slip.h"
#include "temp_settings.h"
#include "test_packets.h"
#include "zuhal_hid.h"
#include "zuhal_tcp.h"
#include "zuhal_uart.h"
#include "zuhal_udp.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

class PollCloseTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void closeEndsPoll_data();
    void closeEndsPoll();
    void closeOnDataReadsNoMore_data();
    void closeOnDataReadsNoMore();

private:
    // A transport of that kind, open on a device the test plays.
    ZuHalAbstractMessenger *openTransport(const QString &kind);
    // The device behind an open transport of that kind sends `packets`, all
    // at once.
    void deviceSends(const QString &kind, ZuHalAbstractMessenger *transport, const QList<ZuHalPacket> &packets);

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ListedPty> m_pty;
    std::unique_ptr<QTcpServer> m_server;
};

void PollCloseTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    // The UDP transport binds its mesh port; any free one serves here.
    m_settings->set(QStringLiteral("RemoteUDP/MeshPort"), 0);
    ZuHalHidMessenger::setProxyFactory([](QObject *parent) { return new MemoryHidProxy(parent); });
}

void PollCloseTest::cleanup()
{
    ZuHalHidMessenger::setProxyFactory({});
    m_server.reset();
    m_pty.reset();
    m_settings.reset();
}

ZuHalAbstractMessenger *PollCloseTest::openTransport(const QString &kind)
{
    if (kind == "HID") {
        auto *transport = new ZuHalHidMessenger;
        if (transport->open(QStringLiteral("0483:a26a:0042")))
            transport->setPollTime(5);
        return transport;
    }
    if (kind == "serial") {
        m_pty = std::make_unique<ListedPty>();
        auto *transport = new ZuHalUartMessenger;
        transport->open(m_pty->path());
        return transport;
    }
    if (kind == "TCP") {
        m_server = std::make_unique<QTcpServer>();
        auto *transport = new ZuHalTCPMessenger;
        if (m_server->listen(QHostAddress::LocalHost, 0)
            && transport->open(QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort()))) {
            m_server->waitForNewConnection(5000);
            QElapsedTimer clock;
            clock.start();
            while (!transport->isOpen() && clock.elapsed() < 5000)
                QTest::qWait(5);
        }
        return transport;
    }
    auto *transport = new ZuHalUDPMessenger;
    transport->open(QStringLiteral("127.0.0.1:9"));
    return transport;
}

void PollCloseTest::closeEndsPoll_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("deleteIt");

    for (const char *kind : {"HID", "serial", "TCP", "UDP"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, close()").arg(kind))) << kind << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, delete").arg(kind))) << kind << true;
    }
}

void PollCloseTest::closeEndsPoll()
{
    QFETCH(QString, kind);
    QFETCH(bool, deleteIt);
    QPointer<ZuHalAbstractMessenger> transport = openTransport(kind);
    QVERIFY(transport->isOpen());

    QElapsedTimer sinceClose;
    QTimer::singleShot(20, this, [&] {
        sinceClose.start();
        if (deleteIt)
            delete transport.data();
        else
            transport->close();
    });
    QVERIFY(!transport->pollData(0));
    QVERIFY(sinceClose.isValid());
    // The wait ends at the close; the bound is generous for a loaded machine.
    QVERIFY2(sinceClose.elapsed() < 1000, qPrintable(QString::number(sinceClose.elapsed())));
    if (deleteIt) {
        QVERIFY(transport.isNull());
    } else {
        QVERIFY(!transport->isOpen());
        delete transport.data();
    }
}

void PollCloseTest::deviceSends(const QString &kind, ZuHalAbstractMessenger *transport,
                                const QList<ZuHalPacket> &packets)
{
    SlipBuffer slip;
    slip.setCrc8(true);
    QByteArray stream;
    for (const ZuHalPacket &packet : packets) {
        const QByteArray bytes = packet.serialize();
        if (kind == "HID")
            transport->findChild<MemoryHidProxy *>()->inputReports.append(QByteArray("\x01", 1) + char(bytes.size())
                                                                          + bytes);
        else if (kind == "UDP")
            QUdpSocket().writeDatagram(bytes, QHostAddress::LocalHost,
                                       transport->findChild<QUdpSocket *>()->localPort());
        else
            stream += slip.encode(bytes);
    }
    if (kind == "serial") {
        QVERIFY(m_pty->write(stream));
    } else if (kind == "TCP") {
        QTcpSocket *peer = m_server->nextPendingConnection();
        QVERIFY(peer);
        peer->write(stream);
        QVERIFY(peer->waitForBytesWritten(5000));
    }
}

void PollCloseTest::closeOnDataReadsNoMore_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"HID", "serial", "TCP", "UDP"})
        QTest::newRow(kind) << kind;
}

// The owner ends the link on the first reply (a factory reset does): the
// transport reads nothing from its closed device, which Qt would tell of
// with a warning ("device not open", "not in BoundState"), and what it had
// read already, the second packet in the same bytes, is neither queued nor
// announced.
void PollCloseTest::closeOnDataReadsNoMore()
{
    QFETCH(QString, kind);
    std::unique_ptr<ZuHalAbstractMessenger> transport(openTransport(kind));
    QVERIFY(transport->isOpen());
    ZuHalAbstractMessenger *link = transport.get();
    int announced = 0;
    connect(link, &ZuHalAbstractMessenger::dataReady, this, [link, &announced] {
        ++announced;
        link->close();
    });
    const CaughtWarnings warnings;
    deviceSends(kind, link, {makePacket(0xFFFF, 0x0042, 2, 1, "reset"), makePacket(0xFFFF, 0x0042, 2, 1, "more")});
    QTRY_VERIFY(link->queue() > 0);
    QVERIFY(!link->isOpen());
    // Whatever the device sent after the reply has had its time to come.
    QTest::qWait(50);
    QCOMPARE(warnings.texts(), QStringList());
    QCOMPARE(announced, 1);
    QCOMPARE(link->queue(), 1);
    QCOMPARE(link->pop().data(), QByteArray("reset"));
}

QTEST_GUILESS_MAIN(PollCloseTest)
#include "poll_close_test.moc"
