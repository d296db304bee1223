// The device command layer: requests to the controller's MC port, the
// dispatcher of every received packet, chunked image writes and the error
// reporters of the device exchanges.

#include "zurovurazev.h"

#include "app_settings.h"
#include "qmaterialfont.h"
#include "qstatuslabel.h"
#include "ui_zurovurazev.h"
#include "zuhal_messenger.h"
#include "page_dialogs.h"
#include "zuhal_packet.h"
#include "zurovurazev_commands.h"

#include <QPointer>

using namespace mc;

namespace {

// Ports of the device packet.
constexpr uchar PortScript = 0;
constexpr uchar PortMc = 1;
constexpr uchar PortHost = 2;
constexpr uchar PortHal = 3;

// Bytes of an MC request or reply head: command and sub-command.
constexpr int McHead = 3;
// Bytes of one chunk of a chunked write.
constexpr int ChunkSize = 48;

// Sub-commands of MCU_CFG_CTRL after which the device reboots unanswered.
constexpr quint16 CfgCtrlUpgrade = 1;
constexpr quint16 CfgCtrlReboot = 2;

// Tab through carriage return (0x09–0x0D) and 0x20–0x7E pass; a single other byte, such as 0x00 or
// 0x80, makes the caller log the whole payload as hex. An empty payload counts as printable.
bool isPrintable(const QByteArray &bytes)
{
    for (char c : bytes) {
        const uchar b = static_cast<uchar>(c);
        if (!((b >= 0x09 && b <= 0x0D) || (b >= 0x20 && b <= 0x7E)))
            return false;
    }
    return true;
}

} // namespace

// The broadcast address reads "bcst"; any other is four upper-case hex digits plus a lower-case
// suffix, e.g. 0x1a gives "1a", then "001a", then "001A", then "001Ah".
QString ZuROVUrazev::addressText(quint16 address)
{
    if (address == ZuHalPacket::Broadcast)
        return QStringLiteral("bcst");
    return QString::number(address, 16).rightJustified(4, QLatin1Char('0')).toUpper() + QLatin1Char('h');
}

// The sub-command goes low byte first, e.g. cmd 0x04 with sub 0x0130 gives bytes 04 30 01 and then
// the data; processMcReply reads the head back in this same order.
QByteArray ZuROVUrazev::prepareCfgPacket(unsigned char cmd, unsigned short sub, const QByteArray &data)
{
    QByteArray payload;
    payload.reserve(McHead + data.size());
    payload.append(static_cast<char>(cmd));
    payload.append(static_cast<char>(sub & 0xFF));
    payload.append(static_cast<char>(sub >> 8));
    payload.append(data);
    return payload;
}

bool ZuROVUrazev::sendCfgPacket(unsigned char cmd, unsigned short sub, const QByteArray &data, bool encrypt)
{
    return sendLocalPacket(PortMc, prepareCfgPacket(cmd, sub, data), encrypt);
}

ZuHalPacket ZuROVUrazev::devicePacket(unsigned char port) const
{
    ZuHalPacket packet;
    packet.setDestination(device.address);
    // On a direct link the device and local addresses are equal, and the source then goes out as
    // broadcast instead of the shared address.
    packet.setSource(device.address == device.localAddress ? ZuHalPacket::Broadcast : device.localAddress);
    packet.setDstPort(port);
    packet.setSrcPort(PortHost);
    return packet;
}

// The reply time-out starts only after a packet has left. A payload too big to encrypt ends the
// chain through _transmit_error. A missing or refusing transport only returns false, leaving the
// report to the caller.
bool ZuROVUrazev::sendLocalPacket(unsigned char port, const QByteArray &payload, bool encrypt)
{
    ZuHalPacket packet = devicePacket(port);
    packet.setEncrypted(encrypt);
    if (!packet.setData(payload, key)) {
        _transmit_error(tr("Packet is too big to be encrypted"));
        return false;
    }
    if (!messenger || !messenger->send(packet))
        return false;
    msgTimer.start();
    return true;
}

// The transport must not be null. Replacing a different link tears the old one down first.
// UniqueConnection keeps a re-attached transport from delivering each signal twice.
void ZuROVUrazev::attachTransport(ZuHalAbstractMessenger *transport, quint16 address, quint16 localAddress)
{
    if (messenger && messenger != transport)
        usb_disconnected();
    messenger = transport;
    messenger->setParent(this);
    connect(messenger, &ZuHalAbstractMessenger::dataReady, this, &ZuROVUrazev::msg_ready, Qt::UniqueConnection);
    connect(messenger, &ZuHalAbstractMessenger::disconnected, this, &ZuROVUrazev::link_ended, Qt::UniqueConnection);
    device.address = address;
    device.localAddress = localAddress;
}

void ZuROVUrazev::msg_ready()
{
    // A handler may drop the transport, or (through a modal box) the
    // window itself: look both up again for every packet.
    QPointer<ZuROVUrazev> self(this);
    while (self && messenger && messenger->queue() > 0) {
        ZuHalPacket packet = messenger->pop();
        if (packet.isEncrypted())
            packet.decrypt(key);
        processDataPacket(packet);
    }
}

void ZuROVUrazev::showNewChatMessage()
{
    if (ui->stackedWidget->currentIndex() != T_Chat)
        chatStatus->status(QStringLiteral("mark_chat_unread"), QMaterialIcon::Success, tr("New Chat Message"));
}

// Only packets for the host port count. MC replies return before the time-out handling at the end,
// because processMcReply and sendFollowUp manage the timer themselves.
void ZuROVUrazev::processDataPacket(const ZuHalPacket &packet)
{
    if (packet.dstPort() != PortHost)
        return;
    switch (packet.srcPort()) {
    case PortHost:
        if (!checkAck(packet)) {
            addChatMessage(packet, false, false);
            showNewChatMessage();
        }
        return;
    case PortMc:
        processMcReply(packet);
        return;
    case PortHal:
        halApiReplyReceived(packet);
        break;
    case PortScript: {
        const QByteArray payload = packet.data();
        const bool printable = isPrintable(payload);
        logInfo(QStringLiteral("PLC: ")
                + (printable ? QString::fromLatin1(payload) : QString::fromLatin1(payload.toHex())));
        msgKolmReceived(payload, printable);
        ui->actionLog->setChecked(true);
        break;
    }
    default:
        // Traffic on a user-chosen port is console or chat traffic only
        // while no chain runs.
        if (state != CS_IDLE) {
            // The packet is dropped with the chain left running, so its time-out can still end it.
            processPktBail(0, 0);
            return;
        }
        processOtherPort(packet);
        break;
    }
    // A script message or a HAL reply during a chain is not the answer the
    // chain waits for: its time-out keeps running.
    if (state == CS_IDLE)
        msgTimer.stop();
}

// During relay search, address lookup and ping, any source is accepted.
bool ZuROVUrazev::replyFromDevice(quint16 source)
{
    if (state == CS_GET_RELAY || state == CS_GET_ADDR || state == CS_DEV_PING || source == device.address)
        return true;
    // A controller may take the address of a written configuration block at
    // once and answer the rest of the upload from it.
    const bool uploading = state == CS_WRITE_PREP || state == CS_WRITE_CFG || state == CS_WRITE_ASM_BIN;
    if (!uploading || !m_writtenAddress || source != *m_writtenAddress)
        return false;
    // On a direct link the local address follows, so devicePacket keeps sending a broadcast
    // source.
    if (device.localAddress == device.address)
        device.localAddress = source;
    device.address = source;
    showAddress(source, true);
    return true;
}

void ZuROVUrazev::processMcReply(const ZuHalPacket &packet)
{
    // The late replies behind the information time-out box are ignored, and
    // so are those of a device other than the one addressed.
    if ((m_timedOutLink && m_timedOutLink == messenger) || !replyFromDevice(packet.source()))
        return;
    const QByteArray payload = packet.data();
    if (payload.size() < McHead) {
        logError(tr("Invalid packet received - at least 3 bytes expected"));
        return;
    }
    const quint8 cmd = static_cast<quint8>(payload[0]);
    const quint16 sub = static_cast<quint16>(static_cast<uchar>(payload[1]) | static_cast<uchar>(payload[2]) << 8);
    const auto *data = reinterpret_cast<const unsigned char *>(payload.constData()) + McHead;
    const unsigned len = static_cast<unsigned>(payload.size() - McHead);
    NextPkt next;
    // Handlers may open modal boxes, inside which the window can go.
    QPointer<ZuROVUrazev> self(this);

    // Ping replies are only collected and never reach the handlers, so every device that answers
    // within the time-out is listed.
    if (state == CS_DEV_PING) {
        if (cmd == CmdMcuInfo && sub == 4) {
            logInfo(tr("Device %1 responded to ping").arg(addressText(packet.source())));
            pingResults.append(qMakePair(packet.source(), QString::fromLatin1(payload.mid(McHead))));
        }
        return;
    }
    if (state == CS_GET_INFO)
        ui->actionRemote->setEnabled(false);
    // With no chain, a reply goes to the MC API view. Only CmdMcuTime and CmdMcuInfo sub-command 7
    // also reach the handlers below.
    if (state == CS_IDLE) {
        mcApiReplyReceived(packet);
        if (cmd != CmdMcuTime && !(cmd == CmdMcuInfo && sub == 7)) {
            msgTimer.stop();
            return;
        }
    }
    if (m_mcReplyObserver)
        m_mcReplyObserver(packet);
    switch (cmd) {
    case CmdMcuInfo:
        processMcuInfo(packet.source(), sub, data, len, next);
        break;
    case CmdMcuIohint:
        processMcuIohint(sub, data, len, next);
        break;
    case CmdMcuCfgRead:
        processMcuCfgRead(sub, data, len, next);
        break;
    case CmdMcuCfgWrite:
        processMcuCfgWrite(sub, data, len, next);
        break;
    case CmdMcuCfgCtrl:
        processMcuCfgCtrl(sub, data, len, next);
        break;
    case CmdMcuTime:
        processMcuTime(sub, data, len, next);
        break;
    case CmdAsmStatus:
        processAsmStatus(sub, data, len, next);
        break;
    case CmdAsmWrite:
        processAsmWrite(sub, data, len, next);
        break;
    case CmdAsmCtrl:
        processAsmCtrl(sub, data, len, next);
        break;
    case CmdAsmState:
        processAsmState(sub, data, len, next);
        break;
    case CmdAsmRegs:
        processAsmRegs(sub, data, len, next);
        break;
    case CmdAsmRam:
        processAsmRam(sub, data, len, next);
        break;
    default:
        processPktBail(cmd, sub);
        break;
    }
    // The follow-up is sent only if the window survived the handler's boxes.
    if (self)
        sendFollowUp(next);
}

// Neither done nor valid means the chain still waits for another reply, and its time-out keeps
// running. Done without a packet only stops the timer.
void ZuROVUrazev::sendFollowUp(const NextPkt &next)
{
    if (!next.done && !next.valid)
        return;
    msgTimer.stop();
    if (!next.valid)
        return;
    const bool sent = sendCfgPacket(next.cmd, next.sub, next.data, false);
    // sendCfgPacket restarted the timer, so it is stopped again here. A failed send of these two
    // sub-commands is not reported.
    if (next.cmd == CmdMcuCfgCtrl && (next.sub == CfgCtrlUpgrade || next.sub == CfgCtrlReboot)) {
        // The device reboots: no answer will come.
        msgTimer.stop();
        return;
    }
    if (!sent)
        _transmit_error(tr("Packet submission failure"));
}

// Returns false once the whole image has gone out, which for an empty image is at once. It returns
// true when a chunk is queued or an error has ended the chain. For a 100-byte image, chunks at
// offsets 0, 48 and 96 carry 48, 48 and 4 bytes; the next call sees offset 100 and returns false.
bool ZuROVUrazev::writeNextAsm(NextPkt &next)
{
    if (chunkOffset >= static_cast<quint32>(device.image.size())) {
        updateLaunchAction();
        return false;
    }
    // E.g. a chunk at 65520 is still sent, and the following offset 65568 is refused.
    if (chunkOffset > 0xFFFF) {
        // The sub-command holds 16 bits: a larger offset would wrap and
        // overwrite the start of the script.
        next.done = true;
        _write_error(tr("Cannot write the script - offset %1 exceeds 65535").arg(chunkOffset));
        return true;
    }
    const QByteArray chunk = device.image.mid(static_cast<int>(chunkOffset), ChunkSize);
    next.valid = true;
    next.cmd = CmdAsmWrite;
    next.sub = static_cast<quint16>(chunkOffset);
    next.data = chunk;
    chunkOffset += static_cast<quint32>(chunk.size());
    return true;
}

void ZuROVUrazev::processNextAsmState(NextPkt *next)
{
    next->valid = true;
    next->cmd = CmdAsmState;
    next->sub = 0;
    next->data.clear();
}

void ZuROVUrazev::restorePollTime()
{
    if (messenger)
        messenger->setPollTime(AppSettings::Poll.value(settings));
}

// Both arguments are ignored, and the chain is not ended: a stray reply only resets the poll time,
// and the chain's time-out decides.
void ZuROVUrazev::processPktBail(unsigned, unsigned)
{
    restorePollTime();
}

bool ZuROVUrazev::chainRuns() const
{
    return state != CS_IDLE;
}

// Clearing postUpload here is why processAsmWrite reads it before calling this. The debug actions
// are updated last, when the state already reads idle.
void ZuROVUrazev::endChain()
{
    msgTimer.stop();
    postUpload = PU_NOP;
    m_writtenAddress.reset();
    state = CS_IDLE;
    stopProgressBar();
    restorePollTime();
    updateDebugActions();
}

bool ZuROVUrazev::refusedWhileBusy(const QAction *action)
{
    if (!chainRuns())
        return false;
    // The dialog title is the action text without its mnemonic marks, e.g. "&Reboot Device" gives
    // "Reboot Device". While a chain runs, the action must not be null.
    pageWarning(this, action->text().remove(QLatin1Char('&')), tr("The device is busy. Please try again later"));
    return true;
}

void ZuROVUrazev::chainFailed(const QString &title, const QString &text)
{
    // The chain ends before the modal box opens, so packets arriving while it is shown find the
    // window idle.
    endChain();
    pageWarning(this, title, text);
}

void ZuROVUrazev::_transmit_error(const QString &msg)
{
    // The three reporters differ only in title and wording. Each ends the chain through
    // chainFailed.
    chainFailed(tr("Device IO"), tr("Transmission error<br>%1").arg(msg));
}

void ZuROVUrazev::_write_error(const QString &msg)
{
    chainFailed(tr("Write to the Device"), tr("Cannot write configuration<br>%1").arg(msg));
}

void ZuROVUrazev::_read_error(const QString &msg)
{
    chainFailed(tr("Read from the Device"), tr("Cannot retrieve configuration<br>%1").arg(msg));
}
