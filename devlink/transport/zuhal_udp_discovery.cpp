// Broadcast discovery of mesh devices: a device information request for the
// identifier item, answered by each device with its identifier text.
#include "app_settings.h"
#include "zuhal_udp.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSettings>
#include <QUdpSocket>

namespace {

// The identifier request. A valid reply's payload starts with these same three bytes, followed by
// the identifier text.
const QByteArray identifierRequest("\x01\x06\x00", 3);
// Ports inside the packet, not UDP ports. The probe goes from the host port to the management
// port, and only replies from the management port are accepted.
constexpr uchar ManagementPort = 1;
constexpr uchar HostPort = 2;
// A scan ends once this long passes without any datagram.
constexpr int QuietMs = 1000;
// A peer that never stops sending must not hold the caller forever.
constexpr int ScanLimitMs = 10000;

} // namespace

QList<ZuHalDevice> ZuHalUDPMessenger::enumerate()
{
    // The settings are read on each call, so a change to UdpScan or MeshPort applies to the next
    // scan.
    const QSettings settings;
    if (!AppSettings::UdpScan.value(settings))
        return {};
    const quint16 meshPort = quint16(AppSettings::MeshPort.value(settings));
    return discover(QHostAddress::Broadcast, meshPort);
}

ZuHalPacket ZuHalUDPMessenger::discoveryProbe()
{
    static const ZuHalPacket::Key noKey = {};
    ZuHalPacket probe;
    probe.setDestination(ZuHalPacket::Broadcast);
    probe.setSource(ZuHalPacket::Broadcast);
    probe.setDstPort(ManagementPort);
    probe.setSrcPort(HostPort);
    probe.setData(identifierRequest, noKey);
    return probe;
}

bool ZuHalUDPMessenger::discoveryRecord(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort,
                                        QSet<quint16> &seenSources, ZuHalDevice &record)
{
    ZuHalPacket reply;
    // The size is checked before it is cast to uchar for parse(). A datagram that does not parse
    // is skipped, not treated as an error.
    if (datagram.size() > ZuHalPacket::MaxFrameSize || !reply.parse(datagram.constData(), uchar(datagram.size())))
        return false;
    const QByteArray payload = reply.data();
    // At least one byte must follow the echoed request. A copy of the probe, if one is received,
    // fails on both counts: its source port is HostPort and its payload is exactly the request.
    if (reply.srcPort() != ManagementPort || payload.size() <= identifierRequest.size()
        || !payload.startsWith(identifierRequest))
        return false;
    // Duplicates are found by the packet's own source address, not the UDP sender. A device that
    // answers twice, or over two interfaces, is listed once.
    if (seenSources.contains(reply.source()))
        return false;
    seenSources.insert(reply.source());

    // A dual-stack socket reports IPv4 senders as mapped IPv6 addresses.
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    const QString host = isV4 ? QHostAddress(v4).toString() : sender.toString();
    record.address = host + QLatin1Char(':') + QString::number(senderPort);
    record.manufacturer = tr("Unknown");
    record.product = tr("Unknown");
    // Everything after the echoed request is taken as the identifier, read as Latin-1.
    record.serial = QString::fromLatin1(payload.mid(identifierRequest.size()));
    return true;
}

QList<ZuHalDevice> ZuHalUDPMessenger::discover(const QHostAddress &target, quint16 port)
{
    QList<ZuHalDevice> devices;
    // The socket is never bound explicitly. writeDatagram binds it to an ephemeral port, and the
    // replies arrive on that port.
    QUdpSocket socket;
    if (socket.writeDatagram(discoveryProbe().serialize(), target, port) < 0)
        return devices;

    QSet<quint16> seenSources;
    QElapsedTimer scan;
    scan.start();
    // There are two limits. QuietMs of silence ends the scan, and ScanLimitMs caps it overall. For
    // example, a reply every 900 ms keeps the scan alive until the 10 s cap.
    while (scan.elapsed() < ScanLimitMs && socket.waitForReadyRead(QuietMs)) {
        // The inner drain checks the cap too, so a flooded socket cannot hold the scan past it.
        while (socket.hasPendingDatagrams() && scan.elapsed() < ScanLimitMs) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            ZuHalDevice device;
            if (discoveryRecord(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()),
                                seenSources, device))
                devices.append(device);
        }
    }
    return devices;
}
