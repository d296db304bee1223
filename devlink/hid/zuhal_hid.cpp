/*
 * Carries ZuHal packets over HID. enumerate lists attached controllers whose ids come from the app
 * settings and whose product matches the controller pattern. open builds a proxy, either from a
 * factory set through setProxyFactory or as HIDProxyDesktop, and wires its input and disconnect
 * signals. Outgoing packets are framed into 63-byte reports with report number 1 and a length byte
 * first, and incoming reports are unframed the same way before receivePacket. A disconnect
 * releases the proxy with deferred deletion and reports it through a queued call.
 */
#include "zuhal_hid.h"

#include "app_settings.h"
#include "hid_device_name.h"
#include "hidproxy_desktop.h"

#include <QEventLoop>
#include <QSettings>

namespace {

constexpr char ControllerProducts[] = "KOLM-(.*)";
constexpr int ReportNumber = 1;
constexpr int ReportDataSize = 63;
// The report holds the length byte and at most this many packet bytes.
constexpr int MaxPacketSize = ReportDataSize - 1;

ZuHalHidMessenger::ProxyFactory &customFactory()
{
    // An empty factory, the default, makes open use HIDProxyDesktop.
    static ZuHalHidMessenger::ProxyFactory factory;
    return factory;
}

} // namespace

ZuHalHidMessenger::ZuHalHidMessenger(QObject *parent)
    : ZuHalAbstractMessenger(parent)
{
}

QList<ZuHalDevice> ZuHalHidMessenger::enumerate()
{
    QList<ZuHalDevice> devices;
    const QSettings settings;
    const auto listed = HIDProxyDesktop::availableHidDevicesList(AppSettings::UsbVendorId.value(settings),
                                                                 AppSettings::UsbProductId.value(settings),
                                                                 QString::fromLatin1(ControllerProducts));
    for (const HIDProxy::Descriptor &descriptor : listed) {
        ZuHalDevice device;
        device.address = hid_device_name::listed(descriptor.vendorId, descriptor.productId,
                                                 descriptor.serialNumber);
        device.manufacturer = descriptor.manufacturer;
        device.product = descriptor.product;
        device.serial = descriptor.serialNumber;
        devices.append(device);
    }
    return devices;
}

void ZuHalHidMessenger::setProxyFactory(ProxyFactory factory)
{
    customFactory() = std::move(factory);
}

bool ZuHalHidMessenger::open(const QVariant &device)
{
    // Any earlier proxy is closed first. A proxy whose setDevice fails is released again, leaving
    // the messenger closed.
    close();
    m_proxy = customFactory() ? customFactory()(this) : new HIDProxyDesktop(this);
    if (!m_proxy->setDevice(device.toString())) {
        releaseProxy();
        return false;
    }
    connect(m_proxy, &HIDProxy::processInRequest, this, &ZuHalHidMessenger::hid_in);
    connect(m_proxy, &HIDProxy::disconnected, this, &ZuHalHidMessenger::hid_disconnected);
    emit connected();
    return true;
}

bool ZuHalHidMessenger::isOpen() const
{
    return m_proxy && m_proxy->isOpen();
}

void ZuHalHidMessenger::releaseProxy()
{
    if (!m_proxy)
        return;
    // Signals are cut before deletion. deleteLater keeps the object alive until control returns to
    // the event loop, which matters when this runs inside one of the proxy's own signals.
    m_proxy->disconnect(this);
    m_proxy->deleteLater();
    m_proxy = nullptr;
}

void ZuHalHidMessenger::close()
{
    // Pending waits end even when no proxy is open.
    endWaits();
    if (!m_proxy)
        return;
    m_proxy->disconnect(this);
    m_proxy->close();
    releaseProxy();
}

QString ZuHalHidMessenger::toString() const
{
    return isOpen() ? m_proxy->device() : tr("Not opened");
}

ZuHalAbstractMessenger::Type ZuHalHidMessenger::type() const
{
    return ZU_HAL_HID;
}

QString ZuHalHidMessenger::transport() const
{
    return QStringLiteral("usb");
}

int ZuHalHidMessenger::error() const
{
    return isOpen() ? 0 : -1;
}

QString ZuHalHidMessenger::errorString() const
{
    return isOpen() ? QString() : tr("Not opened");
}

int ZuHalHidMessenger::pollTime() const
{
    return m_proxy ? m_proxy->pollInterval() : -1;
}

void ZuHalHidMessenger::setPollTime(int ms)
{
    if (m_proxy)
        m_proxy->setPollInterval(ms);
}

bool ZuHalHidMessenger::send(const ZuHalPacket &pkt)
{
    if (!isOpen())
        return false;
    const QByteArray packet = pkt.serialize();
    // Packets over 62 bytes are refused, not split.
    if (packet.size() > MaxPacketSize)
        return false;
    // The report is always 63 bytes: a 10-byte packet gives byte 0 = 10, bytes 1 to 10 the packet,
    // and zeros after.
    QByteArray report(ReportDataSize, '\0');
    report[0] = char(packet.size());
    report.replace(1, packet.size(), packet);
    return m_proxy->sendPacket(report, ReportNumber);
}

bool ZuHalHidMessenger::pollData(int timeoutMs)
{
    if (!isOpen())
        return false;
    QEventLoop loop;
    // The local loop ends on the next incoming report or on a disconnect, and waitForPackets
    // handles the timeout.
    connect(m_proxy, &HIDProxy::disconnected, &loop, &QEventLoop::quit);
    connect(m_proxy, &HIDProxy::processInRequest, &loop, &QEventLoop::quit);
    return waitForPackets(loop, timeoutMs);
}

void ZuHalHidMessenger::hid_in(const QByteArray &data)
{
    // Incoming data holds the report number, then the length byte, then the packet. Reports with
    // another number are ignored, and mid clamps a length larger than what arrived.
    if (data.isEmpty() || (unsigned char)data[0] != ReportNumber)
        return;
    const int length = data.size() > 1 ? (unsigned char)data[1] : 0;
    receivePacket(data.mid(2, length));
}

void ZuHalHidMessenger::hid_disconnected()
{
    // The proxy is in the middle of its poll tick: it goes with deleteLater,
    // and the notice waits for the event loop.
    releaseProxy();
    QMetaObject::invokeMethod(this, &ZuHalHidMessenger::notifyDisconnected, Qt::QueuedConnection);
}
