// The receive queue that every transport shares, through a transport of our
// own that receives whatever the test hands it.
#include "device_less_messenger.h"
#include "test_packets.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The device of the loopback transport: it announces each packet it carries.
class Wire : public QObject
{
    Q_OBJECT
signals:
    void arrived();
};

// A transport with no real device: open() and close() only set a flag, and send() feeds the
// packet's own bytes back through receivePacket(), so whatever the test sends comes back as
// received.
class LoopbackMessenger : public DeviceLessMessenger
{
    Q_OBJECT

public:
    bool open(const QVariant &) override { return m_open = true; }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    Wire wire;

    // Waits until the wire carries a packet or the time is up.
    bool pollData(int msec) override
    {
        if (!isOpen())
            return false;
        // The loop quits as soon as the wire announces a packet, and waitForPackets() runs it
        // under the time limit; the tests below expect a limit of 0 to wait until a packet comes
        // rather than return at once.
        QEventLoop loop;
        connect(&wire, &Wire::arrived, &loop, &QEventLoop::quit);
        return waitForPackets(loop, msec);
    }

public slots:
    bool send(const ZuHalPacket &packet) override
    {
        // The packet is queued before the wire announces it, so when the announcement ends a
        // running pollData() wait, the queue already holds the packet.
        receivePacket(packet.serialize());
        emit wire.arrived();
        return true;
    }

private:
    bool m_open = false;
};

} // namespace

class MessengerTest : public QObject
{
    Q_OBJECT

private slots:
    // Popping from an empty queue gives a default-constructed packet rather than failing, and the
    // queue stays at 0 instead of going negative.
    void popOnEmptyQueueGivesDefaultPacket()
    {
        LoopbackMessenger messenger;
        const ZuHalPacket packet = messenger.pop();
        QCOMPARE(packet.serialize(), hexBytes("0000ffffffff"));
        QCOMPARE(messenger.queue(), 0);
    }

    void framesArePoppedInArrivalOrder()
    {
        LoopbackMessenger messenger;
        QVERIFY(messenger.open(QVariant()));
        QSignalSpy ready(&messenger, &ZuHalAbstractMessenger::dataReady);
        QList<int> queueAtSignal;
        // Records the queue length each time dataReady fires; getting 1, 2, 3 shows one signal per
        // packet, each emitted only after its packet is queued.
        connect(&messenger, &ZuHalAbstractMessenger::dataReady, this,
                [&] { queueAtSignal.append(messenger.queue()); });
        // Each frame is a six-byte header plus its payload, so this frame pops with data "a" and
        // the header-only frame pops with empty data.
        messenger.receivePacket(hexBytes("000001000000") + "a");
        messenger.receivePacket(hexBytes("000002000000") + "b");
        messenger.receivePacket(hexBytes("000003000000"));
        QCOMPARE(queueAtSignal, (QList<int>{1, 2, 3}));
        QCOMPARE(messenger.pop().data(), QByteArray("a"));
        QCOMPARE(messenger.pop().destination(), quint16(2));
        QCOMPARE(messenger.pop().destination(), quint16(3));
        QCOMPARE(messenger.queue(), 0);
    }

    // Only frames of 6 to 255 bytes are queued; 5 bytes is one short of a header and 256 is one
    // over the limit. A 255-byte frame pops with 249 bytes of data.
    void framesOutsideThePacketFormatAreDropped_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("queued");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("5 bytes") << 5 << false;
        QTest::newRow("6 bytes") << 6 << true;
        QTest::newRow("255 bytes") << 255 << true;
        QTest::newRow("256 bytes") << 256 << false;
        QTest::newRow("511 bytes") << 511 << false;
    }
    void framesOutsideThePacketFormatAreDropped()
    {
        QFETCH(int, size);
        QFETCH(bool, queued);
        LoopbackMessenger messenger;
        QVERIFY(messenger.open(QVariant()));
        QSignalSpy ready(&messenger, &ZuHalAbstractMessenger::dataReady);
        messenger.receivePacket(QByteArray(size, '\x01'));
        QCOMPARE(messenger.queue(), queued ? 1 : 0);
        QCOMPARE(ready.count(), queued ? 1 : 0);
        if (queued)
            QCOMPARE(messenger.pop().data().size(), size - 6);
    }

    void pollDataOnClosedTransportReturnsAtOnce()
    {
        LoopbackMessenger messenger;
        QVERIFY(!messenger.pollData(0));
    }

    void pollDataWaitsWithoutDataReady()
    {
        LoopbackMessenger messenger;
        messenger.open(QString());
        QSignalSpy ready(&messenger, &ZuHalAbstractMessenger::dataReady);
        // The send runs from a timer 10 ms after the wait starts, inside the event loop that
        // pollData() runs.
        QTimer::singleShot(10, &messenger, [&] { messenger.send(ZuHalPacket()); });
        QVERIFY(messenger.pollData(0));
        QCOMPARE(messenger.queue(), 1);
        // The packet reached the queue but dataReady was not emitted during the wait, and the
        // signals are unblocked again once pollData() returns.
        QCOMPARE(ready.count(), 0);
        QVERIFY(!messenger.signalsBlocked());
    }

    void pollDataEndsAfterItsTime()
    {
        LoopbackMessenger messenger;
        messenger.open(QString());
        QVERIFY(!messenger.pollData(20));
    }

    // A link-down notice while the signals are blocked for the wait is
    // delivered after the wait instead of being lost.
    void disconnectDuringPollIsDeliveredAfterwards()
    {
        LoopbackMessenger messenger;
        messenger.open(QString());
        QSignalSpy down(&messenger, &ZuHalAbstractMessenger::disconnected);
        QTimer::singleShot(10, &messenger, [&] {
            // The link-down notice is raised while the signals are held back for the wait, and the
            // arrival then ends that wait with nothing queued.
            messenger.notifyDisconnected();
            emit messenger.wire.arrived();
        });
        QVERIFY(!messenger.pollData(0));
        // Nothing has been emitted when pollData() returns; down.wait() runs the event loop, which
        // delivers the notice, once.
        QCOMPARE(down.count(), 0);
        QVERIFY(down.wait(1000));
        QCOMPARE(down.count(), 1);
    }
};

QTEST_GUILESS_MAIN(MessengerTest)
#include "messenger_test.moc"
