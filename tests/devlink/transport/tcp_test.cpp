// The TCP transport against a server of the test's own on a free loopback
// port.
#include "slip.h"
#include "temp_settings.h"
#include "test_packets.h"
#include "zuhal_tcp.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// Encodes a packet the way the transport frames it on the wire: SLIP with CRC-8 over the
// serialized packet. The tests compare raw socket bytes against it and use it to play the device.
QByteArray frameOf(const ZuHalPacket &packet)
{
    SlipBuffer slip;
    slip.setCrc8(true);
    return slip.encode(packet.serialize());
}

// A request from the host (port 2) to a device's management port.
ZuHalPacket packetWith(quint16 destination, const QByteArray &payload)
{
    return makePacket(destination, 0x0002, 1, 2, payload);
}

// Reads from the peer until `size` bytes came or the time is up.
QByteArray readExactly(QTcpSocket &peer, int size)
{
    QByteArray bytes;
    // Asks only for the bytes still missing, so it never reads past `size`. It checks
    // bytesAvailable() first because bytes already buffered would not raise readyRead again. Each
    // wait may take up to 5 s, and on a timeout the shorter result is returned.
    while (bytes.size() < size && (peer.bytesAvailable() > 0 || peer.waitForReadyRead(5000)))
        bytes += peer.read(size - bytes.size());
    return bytes;
}

// A server on a free loopback port, a transport connected to it, and the
// server's end of the connection with the greeting already read.
struct Link
{
    QTcpServer server;
    ZuHalTCPMessenger messenger;
    QTcpSocket *peer = nullptr;
    QByteArray greeting;

    // The spy exists before open() so a connected() emitted early is still counted. The check
    // `up.isEmpty() && !up.wait()` then waits only if the signal has not come yet.
    bool connect()
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        QSignalSpy up(&messenger, &ZuHalAbstractMessenger::connected);
        if (!messenger.open(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())))
            return false;
        if (!server.waitForNewConnection(5000))
            return false;
        peer = server.nextPendingConnection();
        if (up.isEmpty() && !up.wait(5000))
            return false;
        // The transport writes a two-byte greeting on connecting; reading it here leaves the
        // peer's stream starting at the first frame.
        greeting = readExactly(*peer, 2);
        return messenger.isOpen();
    }
};

} // namespace

class TcpTest : public QObject
{
    Q_OBJECT

private slots:
    void greetingComesFirst()
    {
        Link link;
        QVERIFY(link.connect());
        QCOMPARE(link.greeting, hexBytes("0c0c"));
        // toString() gives back the address as it was passed to open().
        QCOMPARE(link.messenger.toString(), QStringLiteral("127.0.0.1:%1").arg(link.server.serverPort()));
        QCOMPARE(link.messenger.type(), ZuHalAbstractMessenger::ZU_HAL_TCP);
        QCOMPARE(link.messenger.transport(), QStringLiteral("network"));
    }

    // The owner sends its first request from connected(): the greeting is
    // on the wire before it.
    void greetingPrecedesRequestsSentOnConnected()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        ZuHalTCPMessenger messenger;
        const ZuHalPacket request = packetWith(0xFFFF, hexBytes("010000"));
        // The request is sent from inside the connected() slot. The expected stream below puts the
        // greeting before that frame, so the greeting must already be written when connected()
        // fires.
        connect(&messenger, &ZuHalAbstractMessenger::connected, this, [&] { QVERIFY(messenger.send(request)); });
        QVERIFY(messenger.open(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())));
        // open() succeeds while the connection is still pending; isOpen() becomes true only once
        // the socket connects.
        QVERIFY(!messenger.isOpen());
        QVERIFY(server.waitForNewConnection(5000));
        std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        QTRY_VERIFY(messenger.isOpen());
        const QByteArray expected = hexBytes("0c0c") + frameOf(request);
        QCOMPARE(readExactly(*peer, expected.size()), expected);
    }

    void packetsTravelAsFramesToThePeer()
    {
        Link link;
        QVERIFY(link.connect());
        const ZuHalPacket first = packetWith(0x1234, hexBytes("0100c0db"));
        // A packet with no payload still travels as a complete frame of its own.
        const ZuHalPacket second = packetWith(0xFFFF, QByteArray());
        QVERIFY(link.messenger.send(first));
        QVERIFY(link.messenger.send(second));
        const QByteArray expected = frameOf(first) + frameOf(second);
        QCOMPARE(readExactly(*link.peer, expected.size()), expected);
    }

    void framesFromThePeerAreQueued()
    {
        Link link;
        QVERIFY(link.connect());
        QSignalSpy ready(&link.messenger, &ZuHalAbstractMessenger::dataReady);
        const QByteArray a = frameOf(packetWith(0x0001, "one"));
        const QByteArray b = frameOf(packetWith(0x0002, "two"));
        const QByteArray c = frameOf(packetWith(0x0003, "three"));
        QByteArray corrupt = frameOf(packetWith(0x0009, "bad"));
        // Flipping one bit near the end of the frame makes its check fail, so the transport drops
        // it: the queue reaches 2 and then 3, never 4.
        corrupt[corrupt.size() - 2] = char(corrupt.at(corrupt.size() - 2) ^ 0x01);
        // Two frames in one write, a corrupt one, and one split in two.
        link.peer->write(a + b + corrupt + c.left(4));
        link.peer->flush();
        QTRY_COMPARE(link.messenger.queue(), 2);
        link.peer->write(c.mid(4));
        link.peer->flush();
        QTRY_COMPARE(link.messenger.queue(), 3);
        // Only a lower bound is checked, since the test does not fix how many signals a burst of
        // frames produces.
        QVERIFY(ready.count() >= 2);
        QCOMPARE(link.messenger.pop().data(), QByteArray("one"));
        QCOMPARE(link.messenger.pop().data(), QByteArray("two"));
        const ZuHalPacket third = link.messenger.pop();
        QCOMPARE(third.destination(), quint16(0x0003));
        QCOMPARE(third.data(), QByteArray("three"));
    }

    void peerCloseEmitsDisconnected()
    {
        Link link;
        QVERIFY(link.connect());
        QSignalSpy down(&link.messenger, &ZuHalAbstractMessenger::disconnected);
        // A peer close must give exactly one disconnected() and leave the transport closed, so
        // that a later send() fails.
        link.peer->close();
        QVERIFY(down.wait(5000));
        QCOMPARE(down.count(), 1);
        QVERIFY(!link.messenger.isOpen());
        QVERIFY(!link.messenger.send(packetWith(1, "late")));
    }

    // The owner drops and deletes the transport in its disconnected() slot.
    void receiverMayDeleteTransportOnDisconnect()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QPointer<ZuHalTCPMessenger> messenger = new ZuHalTCPMessenger;
        // The slot deletes the transport from inside its own disconnected() signal; QPointer turns
        // null, which the last check waits for.
        connect(messenger, &ZuHalAbstractMessenger::disconnected, this, [&messenger] { delete messenger; });
        QVERIFY(messenger->open(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())));
        QVERIFY(server.waitForNewConnection(5000));
        // Checking the pointer first avoids dereferencing a transport that was already deleted.
        QTRY_VERIFY(messenger && messenger->isOpen());
        std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        peer->close();
        QTRY_VERIFY(messenger.isNull());
    }

    // A peer that writes 2 MB at once has them handled a slice a turn of
    // the event loop: between two turns no more is decoded than the slice
    // and the rest of the frame it ends in. Every frame arrives whole and
    // in order; also when a receiver of the first one waits in a nested
    // event loop (a modal box), during which the socket takes in bytes it
    // does not announce.
    void floodIsReadASliceATurn_data()
    {
        QTest::addColumn<bool>("nestedWait");
        QTest::newRow("flood") << false;
        QTest::newRow("nested wait on the first frame") << true;
    }
    void floodIsReadASliceATurn()
    {
        QFETCH(bool, nestedWait);
        Link link;
        QVERIFY(link.connect());
        // Pads each index on the left with dots to 60 characters, so for example 7 becomes 59 dots
        // then "7"; every frame's payload is distinct, which lets the order check spot a skipped
        // or repeated frame.
        const auto payload = [](int i) { return QByteArray::number(i).rightJustified(60, '.'); };
        QByteArray flood;
        int frames = 0;
        int longestFrame = 0;
        // Appends frames until the stream reaches at least 2 MiB; `frames` ends as the number
        // appended and `longestFrame` as the largest encoded size.
        for (; flood.size() < 2 * 1024 * 1024; ++frames) {
            const QByteArray frame = frameOf(packetWith(0x0001, payload(frames)));
            longestFrame = qMax(longestFrame, frame.size());
            flood += frame;
        }

        int received = 0;
        bool inOrder = true;
        // Bytes of the frames decoded since the last turn of the event loop:
        // a posted call, run at the start of the next turn, clears them.
        qint64 sinceTurn = 0;
        qint64 most = 0;
        bool turnMarked = false;
        connect(&link.messenger, &ZuHalAbstractMessenger::dataReady, this, [&] {
            while (link.messenger.queue() > 0) {
                inOrder = inOrder && link.messenger.pop().data() == payload(received);
                ++received;
                // Counts the longest frame's size for each frame popped, so `sinceTurn`
                // overestimates the bytes decoded; this can only make the bound check below
                // stricter.
                sinceTurn += longestFrame;
            }
            most = qMax(most, sinceTurn);
            if (!turnMarked) {
                turnMarked = true;
                // The posted call runs at the start of the next event-loop turn and resets the
                // count. `turnMarked` keeps it to one posted call per turn.
                QMetaObject::invokeMethod(
                    this,
                    [&] {
                        turnMarked = false;
                        sinceTurn = 0;
                    },
                    Qt::QueuedConnection);
            }
            // On the first frame only, a nested loop runs for 200 ms. The socket keeps taking in
            // bytes during it, and they must still be decoded later, whole and in order.
            if (nestedWait && received == 1) {
                QEventLoop box;
                QTimer::singleShot(200, &box, &QEventLoop::quit);
                box.exec();
            }
        });
        QCOMPARE(link.peer->write(flood), qint64(flood.size()));
        QTRY_COMPARE_WITH_TIMEOUT(received, frames, 30000);
        QVERIFY(inOrder);
        // A slice may end partway through a frame, and that frame is finished in the same turn; so
        // one turn may decode at most ReadSlice plus one longest frame.
        QVERIFY2(most <= ZuHalTCPMessenger::ReadSlice + longestFrame,
                 qPrintable(QStringLiteral("%1 bytes decoded in one turn").arg(most)));
    }

    void pollDataWaitsForAFrame()
    {
        Link link;
        QVERIFY(link.connect());
        QSignalSpy ready(&link.messenger, &ZuHalAbstractMessenger::dataReady);
        // With nothing sent, a 20 ms poll ends false.
        QVERIFY(!link.messenger.pollData(20));
        QTimer::singleShot(20, link.peer, [&link] {
            link.peer->write(frameOf(packetWith(7, "reply")));
            link.peer->flush();
        });
        // A limit of 0 waits until the frame written 20 ms later arrives; it is then in the queue,
        // and dataReady stays at 0 because the wait holds it back.
        QVERIFY(link.messenger.pollData(0));
        QCOMPARE(link.messenger.pop().data(), QByteArray("reply"));
        QCOMPARE(ready.count(), 0);
    }

    void pollDataOnClosedTransportFails()
    {
        ZuHalTCPMessenger messenger;
        QVERIFY(!messenger.pollData(0));
    }

    // The peer closing during the wait ends it, and the link-down notice
    // still reaches the owner afterwards.
    void peerCloseDuringPoll()
    {
        Link link;
        QVERIFY(link.connect());
        QSignalSpy down(&link.messenger, &ZuHalAbstractMessenger::disconnected);
        QTimer::singleShot(20, link.peer, [&link] { link.peer->close(); });
        QVERIFY(!link.messenger.pollData(0));
        // QTRY is used because the notice arrives only after pollData() returns and the event loop
        // runs again.
        QTRY_COMPARE(down.count(), 1);
    }

    void openRefusesBadAddresses_data()
    {
        QTest::addColumn<QVariant>("address");
        // Each row must make open() fail: a missing host or port, a port outside 1 to 65535 (70000
        // is above it), a port that is not plain digits, or a value that is not text.
        QTest::newRow("no colon") << QVariant(QStringLiteral("localhost"));
        QTest::newRow("leading colon") << QVariant(QStringLiteral(":5542"));
        QTest::newRow("no port") << QVariant(QStringLiteral("localhost:"));
        QTest::newRow("port 0") << QVariant(QStringLiteral("localhost:0"));
        QTest::newRow("port 70000") << QVariant(QStringLiteral("localhost:70000"));
        QTest::newRow("port not a number") << QVariant(QStringLiteral("localhost:abc"));
        QTest::newRow("port with sign") << QVariant(QStringLiteral("localhost:-1"));
        QTest::newRow("no value") << QVariant();
        QTest::newRow("not text") << QVariant::fromValue(QVariantList{1, 2});
    }
    void openRefusesBadAddresses()
    {
        QFETCH(QVariant, address);
        ZuHalTCPMessenger messenger;
        QSignalSpy up(&messenger, &ZuHalAbstractMessenger::connected);
        QVERIFY(!messenger.open(address));
        QVERIFY(!messenger.isOpen());
        // The socket is never asked to connect, so it stays unconnected.
        QCOMPARE(messenger.findChild<QTcpSocket *>()->state(), QAbstractSocket::UnconnectedState);
    }

    void refusedConnectionReportsTheError()
    {
        quint16 port;
        {
            // The probe takes a free port and is destroyed when this block ends, leaving nothing
            // listening on that port, so the connection attempt is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        ZuHalTCPMessenger messenger;
        QSignalSpy up(&messenger, &ZuHalAbstractMessenger::connected);
        QSignalSpy down(&messenger, &ZuHalAbstractMessenger::disconnected);
        QVERIFY(messenger.open(QStringLiteral("127.0.0.1:%1").arg(port)));
        // The socket error is exposed as an int and is compared against the enum converted to int.
        QTRY_COMPARE(messenger.error(), int(QAbstractSocket::ConnectionRefusedError));
        QVERIFY(!messenger.errorString().isEmpty());
        QVERIFY(!messenger.isOpen());
        // A refused attempt emits neither connected() nor disconnected(); it is reported only
        // through error() and errorString().
        QCOMPARE(up.count(), 0);
        QCOMPARE(down.count(), 0);
    }

    void enumerate_data()
    {
        QTest::addColumn<QVariant>("enabled");
        QTest::addColumn<QVariant>("port");
        QTest::addColumn<QStringList>("addresses");
        // Without settings the list holds the emulator at port 5542. EMUEnabled false lists
        // nothing even when a port is set, and a port of 0 or one that is not a number falls back
        // to 5542.
        QTest::newRow("no settings") << QVariant() << QVariant() << QStringList{"127.0.0.1:5542"};
        QTest::newRow("other port") << QVariant() << QVariant(6000) << QStringList{"127.0.0.1:6000"};
        QTest::newRow("enabled") << QVariant(true) << QVariant() << QStringList{"127.0.0.1:5542"};
        QTest::newRow("disabled") << QVariant(false) << QVariant(6000) << QStringList{};
        // A port the preferences dialog does not allow lists the default.
        QTest::newRow("port 0") << QVariant() << QVariant(0) << QStringList{"127.0.0.1:5542"};
        QTest::newRow("port abc") << QVariant() << QVariant("abc") << QStringList{"127.0.0.1:5542"};
    }
    void enumerate()
    {
        QFETCH(QVariant, enabled);
        QFETCH(QVariant, port);
        QFETCH(QStringList, addresses);
        TempSettings settings;
        if (enabled.isValid())
            settings.set(QStringLiteral("RemoteTCP/EMUEnabled"), enabled);
        if (port.isValid())
            settings.set(QStringLiteral("RemoteTCP/EMUPort"), port);
        const QList<ZuHalDevice> devices = ZuHalTCPMessenger::enumerate();
        QStringList listed;
        for (const ZuHalDevice &device : devices) {
            listed.append(device.address);
            // Every listed device carries the same fixed identity strings; only its address varies
            // with the settings.
            QCOMPARE(device.manufacturer, QStringLiteral("KOLM-Platform"));
            QCOMPARE(device.product, QStringLiteral("Emulator"));
            QCOMPARE(device.serial, QStringLiteral("EMU-0000000000"));
        }
        QCOMPARE(listed, addresses);
    }
};

QTEST_GUILESS_MAIN(TcpTest)
#include "tcp_test.moc"
