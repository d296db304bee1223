/*
 * Tests ZuHalHidMessenger against an in-memory HID device that a proxy factory hands it, so that
 * reports written and read can be checked byte for byte. init installs the factory, which records
 * each device it creates, and makes a fresh transport; cleanup deletes the transport, then clears
 * the factory and the desktop listing source so that no test sees another's setup. Packets are
 * built from raw bytes with packetBytes and packetOf. The cases cover opening and closing,
 * poll-time limits, the 64-byte output report frame, unwrapping of input reports, read and write
 * failures, deleting the transport from its own signals, and listing devices under the USB ids
 * kept in temporary settings.
 */
#include "hidproxy_desktop.h"
#include "memory_hid_proxy.h"
#include "temp_settings.h"
#include "zuhal_hid.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The size is passed as a uchar, so packets here stay within 255 bytes; the largest is 6 header
// bytes plus 249 payload bytes.
ZuHalPacket packetOf(const QByteArray &bytes)
{
    ZuHalPacket packet;
    packet.parse(bytes.constData(), uchar(bytes.size()));
    return packet;
}

// A header (FCF 0x10, ports 1 and 2, destination 0x0012, source 0xFFFF)
// followed by `payloadSize` payload bytes.
QByteArray packetBytes(int payloadSize)
{
    QByteArray bytes = QByteArray::fromHex("10121200ffff");
    for (int i = 0; i < payloadSize; ++i)
        bytes.append(char(0x40 + i));
    return bytes;
}

} // namespace

// Qt runs init before each slot below and cleanup after it, so every case starts with a new
// transport and no open device.
class ZuHalHidTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openAndIdentity();
    void openFailureLeavesTransportClosed();
    void pollTimeBounds();
    void outputReportLayout_data();
    void outputReportLayout();
    void sendReportsWriteFailure();
    void inputReportUnwrapping_data();
    void inputReportUnwrapping();
    void readFailureDisconnects();
    void receiverMayDeleteTransport_data();
    void receiverMayDeleteTransport();
    void pollDataWaitsForReportWithoutDataReady();
    void pollDataTimesOut();
    void enumerateWithoutDevices();
    void enumerateListsTheStoredIds_data();
    void enumerateListsTheStoredIds();
    void desktopOpenFailsWithoutDevice();

private:
    // Opens a transport on an in-memory device that polls every 5 ms.
    void openTransport();

    // Every row lists with the settings it stores and no others.
    std::unique_ptr<TempSettings> m_settings;
    // Owned here and deleted in cleanup; a test that hands the transport to other code sets this
    // to null first.
    ZuHalHidMessenger *m_transport = nullptr;
    // A QPointer so that tests can watch the device being destroyed when the transport closes or
    // is deleted.
    QPointer<MemoryHidProxy> m_device;
};

void ZuHalHidTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    // The factory keeps a pointer to each device it makes, so a test can feed or break the device
    // the transport opened.
    ZuHalHidMessenger::setProxyFactory([this](QObject *parent) {
        m_device = new MemoryHidProxy(parent);
        return m_device.data();
    });
    m_transport = new ZuHalHidMessenger;
}

void ZuHalHidTest::cleanup()
{
    delete m_transport;
    m_transport = nullptr;
    ZuHalHidMessenger::setProxyFactory({});
    HIDProxyDesktop::setListingSource({});
    m_settings.reset();
}

void ZuHalHidTest::openTransport()
{
    QVERIFY(m_transport->open(QStringLiteral("0483:a26a:0042")));
    m_transport->setPollTime(5);
}

void ZuHalHidTest::openAndIdentity()
{
    QSignalSpy connected(m_transport, &ZuHalAbstractMessenger::connected);
    QCOMPARE(m_transport->toString(), QStringLiteral("Not opened"));
    QCOMPARE(m_transport->errorString(), QStringLiteral("Not opened"));
    // Before any open the error code is -1, and after a successful open it is 0.
    QCOMPARE(m_transport->error(), -1);
    QVERIFY(m_transport->open(QStringLiteral("0483:a26a:0042")));
    QCOMPARE(connected.size(), 1);
    QVERIFY(m_transport->isOpen());
    QCOMPARE(m_transport->toString(), QStringLiteral("0483:a26a:0042"));
    QCOMPARE(m_transport->error(), 0);
    QCOMPARE(m_transport->errorString(), QString());
    QCOMPARE(int(m_transport->type()), 0);
    QCOMPARE(m_transport->transport(), QStringLiteral("usb"));
    // The device keeps its defaults: no report-ID filter, full reports, no
    // reply supervision.
    QCOMPARE(m_device->reportID(), -1);
    QCOMPARE(m_device->reportSize(), 63);
    QCOMPARE(m_device->replyTimeout(), 0);

    QSignalSpy disconnected(m_transport, &ZuHalAbstractMessenger::disconnected);
    m_transport->close();
    QVERIFY(!m_transport->isOpen());
    // The device need not be destroyed at once, so the check waits for it; closing by request
    // emits no disconnected signal.
    QTRY_VERIFY(m_device.isNull());
    QCOMPARE(disconnected.size(), 0);
}

void ZuHalHidTest::openFailureLeavesTransportClosed()
{
    openTransport();
    QSignalSpy connected(m_transport, &ZuHalAbstractMessenger::connected);
    // Opening an already open transport at a missing device fails and closes it: the poll time
    // returns to -1, sends are refused and the earlier device is destroyed.
    QVERIFY(!m_transport->open(QString::fromLatin1(MemoryHidProxy::MissingDevice)));
    QCOMPARE(connected.size(), 0);
    QVERIFY(!m_transport->isOpen());
    QCOMPARE(m_transport->pollTime(), -1);
    QVERIFY(!m_transport->send(packetOf(packetBytes(0))));
    QTRY_VERIFY(m_device.isNull());
}

void ZuHalHidTest::pollTimeBounds()
{
    QCOMPARE(m_transport->pollTime(), -1);
    // A poll time set while closed is ignored, and pollTime reports -1.
    m_transport->setPollTime(100);
    QCOMPARE(m_transport->pollTime(), -1);
    QVERIFY(m_transport->open(QStringLiteral("0483:a26a:0042")));
    // Values below 5 ms are raised to 5, and 100 is kept as given.
    m_transport->setPollTime(1);
    QCOMPARE(m_transport->pollTime(), 5);
    m_transport->setPollTime(100);
    QCOMPARE(m_transport->pollTime(), 100);
}

void ZuHalHidTest::outputReportLayout_data()
{
    QTest::addColumn<int>("payloadSize");
    QTest::addColumn<bool>("sent");

    // A report is 64 bytes: report number 1, a length byte, then the packet, so at most 62 packet
    // bytes fit. A 56-byte payload plus the 6-byte header gives 62 and is sent; one byte more is
    // refused.
    QTest::newRow("header only") << 0 << true;
    QTest::newRow("62-byte packet") << 56 << true;
    QTest::newRow("63-byte packet") << 57 << false;
    QTest::newRow("largest packet") << 249 << false;
}

void ZuHalHidTest::outputReportLayout()
{
    QFETCH(int, payloadSize);
    QFETCH(bool, sent);
    openTransport();
    const QByteArray bytes = packetBytes(payloadSize);
    QCOMPARE(m_transport->send(packetOf(bytes)), sent);
    if (!sent) {
        QVERIFY(m_device->writtenReports.isEmpty());
        return;
    }
    // For the header-only packet this is 01, 06, the 6 header bytes and 56 zero bytes of padding
    // up to 64.
    QByteArray expected = QByteArray::fromHex("01") + char(bytes.size()) + bytes;
    expected.append(QByteArray(64 - expected.size(), '\0'));
    QCOMPARE(m_device->writtenReports, QList<QByteArray>{expected});
}

void ZuHalHidTest::sendReportsWriteFailure()
{
    openTransport();
    m_device->failWrites = true;
    QVERIFY(!m_transport->send(packetOf(packetBytes(0))));
    // A failed write only fails that send, and the transport stays open.
    QVERIFY(m_transport->isOpen());
}

void ZuHalHidTest::inputReportUnwrapping_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QByteArray>("packet");

    const QByteArray eight = packetBytes(2);
    const QByteArray none;
    // The length byte counts the packet: 08 is the 6-byte header plus 2 payload bytes, and the
    // padding after it is dropped. A length longer than the report takes only what is there, while
    // a report number other than 1, a length under 6 or a report with no length byte yields no
    // packet.
    QTest::newRow("length and trailing zeros")
        << QByteArray::fromHex("0108") + eight + QByteArray(54, '\0') << eight;
    QTest::newRow("length longer than the report") << QByteArray::fromHex("01ff") + eight << eight;
    QTest::newRow("other report number") << QByteArray::fromHex("0208") + eight << none;
    QTest::newRow("length below a header") << QByteArray::fromHex("0105") + eight << none;
    QTest::newRow("report number only") << QByteArray::fromHex("01") << none;
}

void ZuHalHidTest::inputReportUnwrapping()
{
    QFETCH(QByteArray, report);
    QFETCH(QByteArray, packet);
    openTransport();
    QSignalSpy dataReady(m_transport, &ZuHalAbstractMessenger::dataReady);
    m_device->inputReports.append(report);
    // The wait ends once the poll has taken the report; processEvents then delivers any dataReady
    // still queued before it is counted.
    QTRY_VERIFY(m_device->inputReports.isEmpty());
    QCoreApplication::processEvents();
    if (packet.isEmpty()) {
        QCOMPARE(m_transport->queue(), 0);
        QCOMPARE(dataReady.size(), 0);
        return;
    }
    QCOMPARE(dataReady.size(), 1);
    QCOMPARE(m_transport->queue(), 1);
    QCOMPARE(m_transport->pop().serialize(), packet);
}

void ZuHalHidTest::readFailureDisconnects()
{
    openTransport();
    QSignalSpy disconnected(m_transport, &ZuHalAbstractMessenger::disconnected);
    // One failed read emits disconnected, closes the transport and frees the device, with no call
    // from the test.
    m_device->failNextRead = true;
    QVERIFY(disconnected.wait());
    QVERIFY(!m_transport->isOpen());
    QCOMPARE(m_transport->pollTime(), -1);
    QTRY_VERIFY(m_device.isNull());
}

void ZuHalHidTest::receiverMayDeleteTransport_data()
{
    QTest::addColumn<bool>("onData");

    QTest::newRow("on disconnected") << false;
    QTest::newRow("on data ready") << true;
}

// The owner drops the transport in its slots; the device goes with it while
// it is in the middle of its poll tick.
void ZuHalHidTest::receiverMayDeleteTransport()
{
    QFETCH(bool, onData);
    openTransport();
    QPointer<ZuHalHidMessenger> transport = m_transport;
    // The transport is taken out of m_transport so that cleanup does not delete it a second time,
    // and the QPointer shows when the slot has deleted it.
    m_transport = nullptr;
    const auto dropTransport = [&] { delete transport.data(); };
    connect(transport, &ZuHalAbstractMessenger::disconnected, this, dropTransport);
    connect(transport, &ZuHalAbstractMessenger::dataReady, this, dropTransport);
    if (onData)
        m_device->inputReports.append(QByteArray::fromHex("0106") + packetBytes(0));
    else
        m_device->failNextRead = true;
    QTRY_VERIFY(transport.isNull());
    QTRY_VERIFY(m_device.isNull());
}

void ZuHalHidTest::pollDataWaitsForReportWithoutDataReady()
{
    openTransport();
    QSignalSpy dataReady(m_transport, &ZuHalAbstractMessenger::dataReady);
    const QByteArray bytes = packetBytes(1);
    // The report arrives 20 ms later through a timer on the device, so pollData must wait for it;
    // it fills the queue without emitting dataReady.
    QTimer::singleShot(20, m_device, [&] {
        m_device->inputReports.append(QByteArray::fromHex("0107") + bytes);
    });
    QVERIFY(m_transport->pollData(0));
    QCOMPARE(dataReady.size(), 0);
    QCOMPARE(m_transport->pop().serialize(), bytes);
}

void ZuHalHidTest::pollDataTimesOut()
{
    // A closed transport fails at once; an open one that receives nothing fails after the wait and
    // stays open.
    QVERIFY(!m_transport->pollData(10));
    openTransport();
    QVERIFY(!m_transport->pollData(30));
    QVERIFY(m_transport->isOpen());
}

void ZuHalHidTest::enumerateWithoutDevices()
{
    // Listing here uses the system's devices, so the test runs only when /dev has no hidraw nodes.
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("hidraw*")}, QDir::System).isEmpty())
        QSKIP("HID devices are attached to this machine");
    QVERIFY(ZuHalHidMessenger::enumerate().isEmpty());
}

// The controllers are looked for under the USB ids the settings hold; a
// stored id that is not one (not a number, past 16 bits) is the default's.
void ZuHalHidTest::enumerateListsTheStoredIds_data()
{
    QTest::addColumn<QVariant>("vendorId");
    QTest::addColumn<QVariant>("productId");
    QTest::addColumn<QStringList>("listed");

    // Addresses are vendor:product:serial in lowercase hex. The third device has the default ids
    // and is still not listed. "22136" is 0x5678 in decimal, while 99999 is past 16 bits and "zz"
    // is not a number, so both fall back to the defaults. A vendor of 0x1234 with the default
    // product matches no device.
    QTest::newRow("nothing stored") << QVariant() << QVariant() << QStringList{"0483:a26a:1"};
    QTest::newRow("junk") << QVariant("zz") << QVariant(99999) << QStringList{"0483:a26a:1"};
    QTest::newRow("other ids") << QVariant(0x1234) << QVariant("22136") << QStringList{"1234:5678:2"};
    QTest::newRow("other vendor only") << QVariant(0x1234) << QVariant() << QStringList();
}

void ZuHalHidTest::enumerateListsTheStoredIds()
{
    QFETCH(QVariant, vendorId);
    QFETCH(QVariant, productId);
    QFETCH(QStringList, listed);
    // The listing source stands in for the system's device list, and the stored ids decide which
    // of these three are returned.
    HIDProxyDesktop::setListingSource([] {
        const auto device = [](int vendorId, int productId, const char *product, const char *serial) {
            HIDProxy::Descriptor descriptor;
            descriptor.vendorId = vendorId;
            descriptor.productId = productId;
            descriptor.manufacturer = QStringLiteral("Halvane Devices");
            descriptor.product = QLatin1String(product);
            descriptor.serialNumber = QLatin1String(serial);
            return descriptor;
        };
        return QList<HIDProxy::Descriptor>{device(0x0483, 0xA26A, "KOLM-One", "1"),
                                           device(0x1234, 0x5678, "KOLM-Two", "2"),
                                           device(0x0483, 0xA26A, "Pellam DFU", "3")};
    });
    if (vendorId.isValid())
        m_settings->set(QStringLiteral("USB/VID"), vendorId);
    if (productId.isValid())
        m_settings->set(QStringLiteral("USB/PID"), productId);
    QStringList addresses;
    for (const ZuHalDevice &device : ZuHalHidMessenger::enumerate())
        addresses.append(device.address);
    QCOMPARE(addresses, listed);
}

void ZuHalHidTest::desktopOpenFailsWithoutDevice()
{
    // With the factory cleared, the in-memory device is out of reach, and no real device at that
    // address means open fails and the identity stays "Not opened".
    ZuHalHidMessenger::setProxyFactory({});
    ZuHalHidMessenger transport;
    QVERIFY(!transport.open(QStringLiteral("0483:a26a:0042")));
    QVERIFY(!transport.isOpen());
    QCOMPARE(transport.toString(), QStringLiteral("Not opened"));
}

// The GUI-less main still runs an event loop, which the timers, queued signals and QTRY waits
// above depend on.
QTEST_GUILESS_MAIN(ZuHalHidTest)
#include "zuhal_hid_test.moc"
