/*
 * Runs the UDP transport. open() parses the peer address, binds one socket to the mesh port from
 * the settings and records the peer. send() turns each packet into a single datagram to that peer,
 * and readData() passes each received datagram's bytes to receivePacket() one at a time. isOpen()
 * needs both a bound socket and a non-null peer, so close() clearing the peer is enough to stop
 * both reading and sending. Socket errors that end the link close it through a queued call.
 */
#include "zuhal_udp.h"

#include "app_settings.h"
#include "zuhal_network.h"

#include <QEventLoop>
#include <QNetworkDatagram>
#include <QPointer>
#include <QSettings>
#include <QUdpSocket>

ZuHalUDPMessenger::ZuHalUDPMessenger(QObject *parent)
    : ZuHalAbstractMessenger(parent)
    , m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::errorOccurred, this, &ZuHalUDPMessenger::com_error);
    connect(m_socket, &QUdpSocket::readyRead, this, &ZuHalUDPMessenger::readData);
}

bool ZuHalUDPMessenger::open(const QVariant &address)
{
    // Starting from a closed socket lets a second open() bind again, and any return of false below
    // leaves the transport closed.
    close();
    QString host;
    quint16 port = 0;
    if (!splitHostPort(address, host, port))
        return false;
    // QHostAddress takes only a literal IP address here. A host name gives a null address, and
    // open() refuses it instead of resolving it.
    const QHostAddress peer(host);
    if (peer.isNull())
        return false;

    const QSettings settings;
    const quint16 meshPort = quint16(AppSettings::MeshPort.value(settings));
    // Bound on every interface, so datagrams from any sender reach readData(), not only those from
    // the peer.
    if (!m_socket->bind(QHostAddress::Any, meshPort))
        return false;
    m_peer = peer;
    m_peerPort = port;
    return true;
}

bool ZuHalUDPMessenger::isOpen() const
{
    return !m_peer.isNull() && m_socket->state() == QAbstractSocket::BoundState;
}

void ZuHalUDPMessenger::close()
{
    m_socket->close();
    m_peer.clear();
    endWaits();
}

QString ZuHalUDPMessenger::toString() const
{
    return m_peer.toString() + QLatin1Char(':') + QString::number(m_peerPort);
}

int ZuHalUDPMessenger::error() const
{
    return m_socket->error();
}

QString ZuHalUDPMessenger::errorString() const
{
    return m_socket->errorString();
}

bool ZuHalUDPMessenger::pollData(int msec)
{
    if (!isOpen())
        return false;
    // A local loop that quits at the first readyRead or socket error; waitForPackets() is given
    // the loop and msec.
    QEventLoop loop;
    connect(m_socket, &QUdpSocket::errorOccurred, &loop, &QEventLoop::quit);
    connect(m_socket, &QUdpSocket::readyRead, &loop, &QEventLoop::quit);
    return waitForPackets(loop, msec);
}

bool ZuHalUDPMessenger::send(const ZuHalPacket &packet)
{
    if (!isOpen())
        return false;
    const QByteArray datagram = packet.serialize();
    // Anything other than the whole datagram counts as a failed send, including the -1 that
    // writeDatagram returns on error.
    return m_socket->writeDatagram(datagram, m_peer, m_peerPort) == datagram.size();
}

void ZuHalUDPMessenger::readData()
{
    // A receiver of dataReady() may delete this transport, or close it:
    // nothing is read from a closed socket.
    const QPointer<ZuHalUDPMessenger> alive(this);
    // isOpen() is checked again before each datagram, so a receiver that closed the link stops the
    // loop at once.
    while (alive && isOpen() && m_socket->hasPendingDatagrams())
        receivePacket(m_socket->receiveDatagram().data());
}

void ZuHalUDPMessenger::com_error(QAbstractSocket::SocketError error)
{
    // Closed once the socket's own error handling has returned.
    if (socketErrorEndsLink(error))
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}
