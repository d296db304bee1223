// Replies of the device information chain (address, capabilities, UUID,
// firmware, battery, I/O hint, configuration sizes and version), the device
// clock, the remote device choice of a relayed link and the end of a
// successful connection.

#include "zurovurazev.h"

#include "app_settings.h"
#include "cfg_block_io.h"
#include "device_capabilities.h"
#include "page_dialogs.h"
#include "qmaterialfont.h"
#include "qstatuslabel.h"
#include "ui_zurovurazev.h"
#include "v1_cc1101_v1.h"
#include "v2_io_v1.h"
#include "zuc_address.h"
#include "zuhal_messenger.h"
#include "zuplcconfigv1widget.h"
#include "zuplcconfigv2widget.h"

#include <QDateTime>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QtEndian>

namespace {

// Command bytes of the packets this file queues through setNext. CmdMcuCfgRead starts the chunked
// configuration read, CmdMcuCfgCtrl carries the erase step of an upload, and CmdAsmStatus the
// script status step at the end of the connection chain.
constexpr quint8 CmdMcuInfo = 0x01;
constexpr quint8 CmdMcuIohint = 0x02;
constexpr quint8 CmdMcuCfgRead = 0x03;
constexpr quint8 CmdMcuCfgCtrl = 0x06;
constexpr quint8 CmdMcuTime = 0x07;
constexpr quint8 CmdAsmStatus = 0x20;

// Sub-commands of CmdMcuInfo. They are not asked in numeric order: the chain goes address,
// capabilities, UUID, firmware, battery, then the I/O hint, then configuration size and maximum.
// The configuration version is asked only while an upload prepares, in CS_WRITE_PREP.
constexpr quint16 InfoAddress = 0;
constexpr quint16 InfoConfigSize = 1;
constexpr quint16 InfoConfigMax = 2;
constexpr quint16 InfoCapabilities = 3;
constexpr quint16 InfoFirmware = 4;
constexpr quint16 InfoConfigVersion = 5;
constexpr quint16 InfoUuid = 6;
constexpr quint16 InfoBattery = 7;

// Sub-command of CmdMcuCfgCtrl, queued once infoConfigVersion has built the block to write.
constexpr quint16 CfgCtrlErase = 3;


// The largest configuration block the window reads: its offsets must fit
// the 16-bit sub-command.
constexpr quint32 MaxConfigSize = 65536;
// Chunk replies that store nothing (empty, or for another offset) in a row
// before a chunked read gives up.
constexpr int MaxChunkMisses = 3;

// The factory radio settings a version-1 block starts from before the
// editor writes its values.
constexpr quint32 FactoryRFreq = 0x216276;
constexpr quint32 FactoryRFlags = 0x18025;

// Clearing data keeps a payload left from an earlier step from going out with a request that
// carries none.
void setNext(ZuROVUrazev::NextPkt &next, quint8 cmd, quint16 sub)
{
    next.valid = true;
    next.cmd = cmd;
    next.sub = sub;
    next.data.clear();
}

// The capability items by bit, lowest first; bit 0x0010 has none.
QStringList capabilityItems(quint32 capabilities)
{
    // Indexed by bit number, so the nullptr at index 4 skips bit 0x0010 and bits above 12 are
    // never listed. For example, capabilities 0x0105 has bits 0, 2 and 8 set, which gives the
    // radio, the GPIO pins and "configurable".
    const char *const texts[] = {
        QT_TRANSLATE_NOOP("ZuROVUrazev", "868MHz radio module"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "Bluetooth module"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "General purpose IO pins"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "Analog-to-digital converter"),
        nullptr,
        QT_TRANSLATE_NOOP("ZuROVUrazev", "UART interface"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "SPI interface"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "I2C interface"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "Device is configurable"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "Device understands HAL commands"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "Device can execute KOLM scripts"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "Device is upgradable"),
        QT_TRANSLATE_NOOP("ZuROVUrazev", "Device supports USB mode switching"),
    };
    QStringList items;
    // The strings are only marked by QT_TRANSLATE_NOOP; they are translated here, under the same
    // context they were marked with.
    for (int bit = 0; bit < int(sizeof texts / sizeof *texts); ++bit)
        if (texts[bit] && (capabilities & (1u << bit)))
            items << QCoreApplication::translate("ZuROVUrazev", texts[bit]);
    return items;
}

// The Information page's line of the device address; `given` false when
// the device did not tell it.
QString addressInfo(quint16 address, bool given)
{
    // A given address becomes a line with its own break. A missing one shows "none".
    return given ? ZuROVUrazev::tr("Device address: %1<br>").arg(ZUC_ADDRESS::toString(address))
                 : ZuROVUrazev::tr("Device address: none");
}

// Puts `part` in `text` where `shown` stands, or at its end where that is not
// there; `shown` is `part` from then on.
void replaceShown(QString &text, QString &shown, const QString &part)
{
    // The empty check makes the first call, when nothing has been shown yet, an append. An update
    // whose old text is no longer found in `text` is appended too. For example, " Battery: 50%" in
    // the status text is replaced by " Battery: 40%" rather than added beside it.
    if (!shown.isEmpty() && text.contains(shown))
        text.replace(shown, part);
    else
        text += part;
    shown = part;
}

QString transportName(const ZuHalAbstractMessenger *messenger)
{
    // A null messenger is reported as "Other", the same as an unlisted type.
    switch (messenger ? messenger->type() : ZuHalAbstractMessenger::ZU_HAL_OTHER) {
    case ZuHalAbstractMessenger::ZU_HAL_HID:
        return QStringLiteral("HID");
    case ZuHalAbstractMessenger::ZU_HAL_UART:
        return QStringLiteral("UART");
    case ZuHalAbstractMessenger::ZU_HAL_TCP:
        return QStringLiteral("TCP");
    case ZuHalAbstractMessenger::ZU_HAL_UDP:
        return QStringLiteral("UDP");
    default:
        return QStringLiteral("Other");
    }
}

// Printable bytes as characters until the first other byte; from there on
// every byte in hexadecimal.
QString uuidText(const unsigned char *data, unsigned len)
{
    // Once a byte falls outside 0x20..0x7E, `printable` stays false for the rest. For example,
    // bytes 'A', 'B', 0x01, 'C' give "AB0143": 'C' is then written as hex.
    QString text;
    bool printable = true;
    for (unsigned i = 0; i < len; ++i) {
        printable = printable && data[i] >= 0x20 && data[i] <= 0x7E;
        if (printable)
            text += QLatin1Char(char(data[i]));
        else
            text += QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0'));
    }
    return text;
}

// Case-insensitive, and "plc" is tested first, so firmware text holding both "plc" and "gw" counts
// as D_PLC.
ZuROVUrazev::Devices kindOf(const QString &firmware)
{
    if (firmware.contains(QLatin1String("plc"), Qt::CaseInsensitive))
        return ZuROVUrazev::D_PLC;
    if (firmware.contains(QLatin1String("gw"), Qt::CaseInsensitive))
        return ZuROVUrazev::D_GW;
    return ZuROVUrazev::D_Generic;
}

} // namespace

// Checked after every modal box. A box's event loop can deliver replies, disconnect, or reconnect
// with another messenger. The QPointer turns null if the messenger was deleted, and the state
// comparison catches a chain that moved on meanwhile.
bool ZuROVUrazev::linkStill(const QPointer<ZuHalAbstractMessenger> &link, Cfg_States expected) const
{
    return link && messenger == link && state == expected;
}

// Each sub-command is accepted only in the states listed with it. Any other pair of sub-command
// and state falls through to processPktBail. The battery reply is the one exception: it is taken
// in every state.
void ZuROVUrazev::processMcuInfo(unsigned short source, unsigned short sub, const unsigned char *data, unsigned len,
                                 NextPkt &next)
{
    switch (sub) {
    case InfoAddress:
        if (state == CS_GET_RELAY || state == CS_GET_ADDR)
            return infoAddress(source, data, len, next);
        break;
    case InfoConfigSize:
        if (state == CS_GET_INFO)
            return infoConfigSize(data, len, next);
        break;
    case InfoConfigMax:
        if (state == CS_GET_INFO)
            return infoConfigMax(data, len, next);
        break;
    case InfoCapabilities:
        if (state == CS_GET_INFO)
            return infoCapabilities(data, len, next);
        if (state == CS_GET_RELAY)
            return relayCapabilities(len == 4 ? qFromLittleEndian<quint32>(data) : 0, len, next);
        break;
    case InfoFirmware:
        if (state == CS_GET_INFO) {
            // The whole payload becomes the firmware text. The device kind is then taken from
            // substrings of it.
            device.firmware = QString::fromLatin1(reinterpret_cast<const char *>(data), int(len));
            device.kind = kindOf(device.firmware);
            device.info += QStringLiteral("<br>") + tr("Firmware") + QStringLiteral(": ")
                           + device.firmware.toHtmlEscaped() + QStringLiteral("<br>");
            setNext(next, CmdMcuInfo, InfoBattery);
            return;
        }
        break;
    case InfoConfigVersion:
        if (state == CS_WRITE_PREP)
            return infoConfigVersion(data, len, next);
        break;
    case InfoUuid:
        if (state == CS_GET_INFO) {
            // An empty UUID adds no line, but the chain still goes on to the firmware.
            if (len > 0)
                device.info += tr("Device UUID") + QStringLiteral(": ") + uuidText(data, len).toHtmlEscaped()
                               + QStringLiteral("<br>");
            setNext(next, CmdMcuInfo, InfoFirmware);
            return;
        }
        break;
    case InfoBattery:
        // The charge is shown only for a one-byte reply, read as signed.
        if (len == 1)
            showBattery(qint8(data[0]));
        // Outside CS_GET_INFO the battery reply ends the exchange. Inside it, the I/O hint read is
        // queued from offset 0 with an empty buffer and a reset miss count.
        next.done = true;
        if (state == CS_GET_INFO) {
            device.ioHint.clear();
            device.ioHint.reserve(64);
            chunkOffset = 0;
            chunkMisses = 0;
            setNext(next, CmdMcuIohint, 0);
        }
        return;
    default:
        break;
    }
    // Any reply not handled above goes to processPktBail.
    processPktBail(CmdMcuInfo, sub);
}

void ZuROVUrazev::showBattery(int percent)
{
    // A new charge replaces the one shown.
    QString text = statusText->text();
    replaceShown(text, batteryShown, QLatin1Char(' ') + tr("Battery") + tr(": %1%").arg(percent));
    statusText->setText(text);
}

// Both the Information text and the status bar go through replaceShown, so a second address
// replaces the first in each instead of adding a line.
void ZuROVUrazev::showAddress(quint16 address, bool given)
{
    replaceShown(device.info, addressInfoShown, addressInfo(address, given));
    QString text = statusText->text();
    replaceShown(text, addressShown,
                 QLatin1Char(' ') + tr("Address") + QStringLiteral(": ")
                     + (given ? ZUC_ADDRESS::toString(address) : QStringLiteral("?")));
    statusText->setText(text);
    // The Information page, when open, shows it at once.
    if (messenger && ui->stackedWidget->currentIndex() == T_Config)
        ui->deviceInfoBrowser->setHtml(device.info);
}

// The address is the two-byte little-endian payload; for example, bytes 0x34 0x12 give 0x1234. Any
// other length falls back to the packet's source address.
void ZuROVUrazev::infoAddress(unsigned short source, const unsigned char *data, unsigned len, NextPkt &next)
{
    // The device's first answer.
    connectionStatus->status(QStringLiteral("phonelink"), QMaterialIcon::Success, tr("Connected"));
    // Reset because infoCapabilities ORs into it.
    device.capabilities = 0;
    const bool given = len == 2;
    const quint16 address = given ? qFromLittleEndian<quint16>(data) : source;
    if (!given)
        logError(tr("Device did not provide an address - guessing from the protocol"));
    if (state == CS_GET_RELAY) {
        // The relay's own address.
        device.info += addressInfo(address, given);
        // In CS_GET_RELAY with a given address, the state stays CS_GET_RELAY, so the capability
        // reply goes to relayCapabilities.
        if (given) {
            device.localAddress = address;
        } else {
            // No relay address: talk to the answering device itself.
            device.localAddress = 0xFFFF;
            // The state moves to CS_GET_INFO, so the capability reply is handled as the device's
            // own by infoCapabilities.
            relayConnect = false;
            state = CS_GET_INFO;
            device.address = address;
        }
    } else {
        device.address = address;
        // On a relayed link, localAddress keeps the relay's address.
        if (given && !relayConnect)
            device.localAddress = address;
        showAddress(address, given);
        state = CS_GET_INFO;
    }
    // Both branches ask for capabilities next. The state set above decides which function takes
    // the reply.
    setNext(next, CmdMcuInfo, InfoCapabilities);
}

// Used by steps that cannot go on; the error text goes to _read_error.
void ZuROVUrazev::chainStopped(NextPkt &next, const QString &detail)
{
    // Idle: a repeated bad reply is bailed instead of failing the same
    // step again.
    next.done = true;
    _read_error(detail);
}

void ZuROVUrazev::infoCapabilities(const unsigned char *data, unsigned len, NextPkt &next)
{
    if (len != 4)
        return chainStopped(next, tr("Device capabilities packet must contain exactly 4 bytes"));
    // ORed, so the bits read earlier in the same connection are kept.
    device.capabilities |= qFromLittleEndian<quint32>(data);
    device.info += tr("Device connection") + QStringLiteral(": ") + transportName(messenger) + QStringLiteral("<br>");
    device.info += tr("Device capabilities:<ul>");
    for (const QString &item : capabilityItems(device.capabilities))
        device.info += QStringLiteral("<li>") + item + QStringLiteral("</li>");
    device.info += QStringLiteral("</ul>");
    // The USB mode switch action follows the capability bit on every connection.
    ui->actionUSB_ModeSwitch->setEnabled(device.capabilities & DeviceCapability::UsbModeSwitch);
    setNext(next, CmdMcuInfo, InfoUuid);
}

// Runs while a relay's capabilities are known and the user picks the remote device. The relay must
// have a radio. The boxes below run their own event loops, so msgTimer is stopped while the user
// answers.
void ZuROVUrazev::relayCapabilities(quint32 capabilities, unsigned len, NextPkt &next)
{
    if (len != 4)
        return chainStopped(next, tr("Device capabilities packet must contain exactly 4 bytes"));
    msgTimer.stop();
    QPointer<ZuROVUrazev> self(this);
    const QPointer<ZuHalAbstractMessenger> link(messenger);
    // Gives the link up, unless it went down or changed during a box.
    const auto abandon = [this, self, link](const QString &text) {
        pageWarning(this, tr("Remote Access"), text);
        if (!self)
            return;
        relayConnect = false;
        msgTimer.stop();
        if (linkStill(link, CS_GET_RELAY))
            on_actionConnect_triggered();
    };
    if (!(capabilities & DeviceCapability::Radio))
        return abandon(tr("Local device does not have a radio - remote access is not possible"));

    // Asks again after every invalid address. It leaves on a cancel, on "find", on a valid
    // address, or when the link or state changed during a box.
    for (;;) {
        QString text;
        const bool accepted = askRemoteAddress(&text);
        if (!self || !linkStill(link, CS_GET_RELAY))
            return;
        if (!accepted)
            return abandon(tr("Remote access canceled"));
        // Trimmed and case-insensitive, so " FIND " also starts the search.
        if (text.trimmed().compare(QLatin1String("find"), Qt::CaseInsensitive) == 0) {
            // The search replaces the chain. Ping results are cleared, the ping timer restarts, a
            // busy progress with a 0..0 range is shown, and ping_start sends the first ping.
            state = CS_DEV_PING;
            pingResults.clear();
            pingTimer.stop();
            pingTimer.start();
            setProgress(tr("Querying remote devices..."), 0, 0);
            ping_start();
            return;
        }
        bool ok = false;
        const quint16 address = ZUC_ADDRESS::fromString(text.trimmed(), &ok);
        if (ok) {
            // The remote device becomes the target. Its capability reply arrives in CS_GET_INFO
            // and so reaches infoCapabilities.
            device.address = address;
            state = CS_GET_INFO;
            setNext(next, CmdMcuInfo, InfoCapabilities);
            return;
        }
        msgTimer.stop();
        pageWarning(this, tr("Remote Access"), tr("Address %1 is invalid").arg(text));
        if (!self || !linkStill(link, CS_GET_RELAY))
            return;
    }
}

// Returns false, leaving `text` untouched, when the dialog was deleted during exec. The field
// starts as "find".
bool ZuROVUrazev::askRemoteAddress(QString *text)
{
    // On the heap with the window: a window deleted while the dialog is
    // open takes it along, and the answer is "cancelled".
    QPointer<QInputDialog> dialog = new QInputDialog(this);
    dialog->setWindowTitle(tr("Remote Access"));
    dialog->setLabelText(tr("Remote address (or \"find\"):"));
    dialog->setTextValue(QStringLiteral("find"));
    const int result = dialog->exec();
    if (!dialog)
        return false;
    *text = dialog->textValue();
    delete dialog;
    return result == QDialog::Accepted;
}

// Sizes up to MaxConfigSize are accepted. For example, 65536 passes and 65537 fails the read.
void ZuROVUrazev::infoConfigSize(const unsigned char *data, unsigned len, NextPkt &next)
{
    if (len != 4)
        return readChainFailed(next, tr("'Configuration size' packet must contain exactly 4 bytes"));
    const quint32 size = qFromLittleEndian<quint32>(data);
    if (size > MaxConfigSize)
        return readChainFailed(next, tr("'Configuration size' must not exceed 65536 bytes"));
    device.configSize = size;
    setNext(next, CmdMcuInfo, InfoConfigMax);
}

void ZuROVUrazev::infoConfigMax(const unsigned char *data, unsigned len, NextPkt &next)
{
    if (len != 4)
        return readChainFailed(next, tr("'Configuration maximum size' packet must contain exactly 4 bytes"));
    const quint32 maximum = qFromLittleEndian<quint32>(data);
    // The script space is the maximum minus the configuration, held at zero. For example, a
    // maximum of 8192 and a size of 512 give 7680, while a maximum of 256 gives 0.
    device.scriptSpace = maximum > device.configSize ? maximum - device.configSize : 0;
    // One of three steps follows. A non-empty configuration is read in chunks into a zero-filled
    // buffer of its size. Otherwise a script-capable device gets its script status asked.
    // Otherwise the connection ends here.
    if (device.configSize > 0) {
        setProgress(tr("Reading configuration") + QStringLiteral(" %p%"), 0, 0);
        device.config = QByteArray(int(device.configSize), '\0');
        chunkOffset = 0;
        chunkMisses = 0;
        state = CS_GET_CFG;
        setNext(next, CmdMcuCfgRead, 0);
    } else if (device.capabilities & DeviceCapability::Scripts) {
        state = CS_GET_ASM_INFO;
        setNext(next, CmdAsmStatus, 1);
    } else {
        deviceFirstConnected();
        device.scriptSpace = 0;
        next.done = true;
        endChain();
        settingsRead();
    }
}

// Marks the device invalid and ends the chain. The error is reported only while the window still
// exists after setupControls.
void ZuROVUrazev::readChainFailed(NextPkt &next, const QString &detail)
{
    device.state = DS_Invalid;
    endChain();
    QPointer<ZuROVUrazev> self(this);
    setupControls();
    if (self)
        chainStopped(next, detail);
}

// Reads the hint in chunks, asking by offset. For example, a 40-byte reply for offset 0 is stored
// at 0..39, and offset 40 is asked next. An empty reply ends the read, and so does the third reply
// in a row for another offset. The text up to the first NUL is then parsed.
void ZuROVUrazev::processMcuIohint(unsigned short sub, const unsigned char *data, unsigned len, NextPkt &next)
{
    if (state != CS_GET_INFO) {
        processPktBail(CmdMcuIohint, sub);
        return;
    }
    const quint32 offset = chunkOffset;
    bool ended = len == 0;
    if (sub != offset) {
        // A chunk for another offset is not stored; the same one is asked
        // again, a few times at most.
        ended = ++chunkMisses >= MaxChunkMisses;
    } else if (len > 0) {
        chunkMisses = 0;
        const int end = int(offset + len);
        // The buffer only grows. The extra 16 bytes of capacity spare a reallocation for small
        // further chunks.
        if (device.ioHint.size() < end) {
            if (device.ioHint.capacity() < end)
                device.ioHint.reserve(end + 16);
            device.ioHint.resize(end);
        }
        memcpy(device.ioHint.data() + offset, data, len);
        chunkOffset = offset + len;
        // The next offset must fit the 16-bit sub-command.
        ended = chunkOffset > 0xFFFF;
    }
    if (!ended) {
        setNext(next, CmdMcuIohint, quint16(chunkOffset));
        return;
    }
    // Everything after the first NUL is ignored; without a NUL the whole buffer is used.
    const int zero = device.ioHint.indexOf('\0');
    parseGpioMapping(QString::fromLatin1(zero < 0 ? device.ioHint : device.ioHint.left(zero)));
    setNext(next, CmdMcuInfo, InfoConfigSize);
}

// The low 16 bits of the 4-byte reply are the block header, and CfgBlockIO::headerId gives the
// version from it. The block is built by the editor of that version. A different editor type leads
// to wrongEditor, and an unknown version stops the upload.
void ZuROVUrazev::infoConfigVersion(const unsigned char *data, unsigned len, NextPkt &next)
{
    if (len != 4) {
        next.done = true;
        QPointer<ZuROVUrazev> self(this);
        endUpload(true);
        if (self)
            _write_error(tr("'Version' packet must contain exactly 4 bytes"));
        return;
    }
    const quint16 header = quint16(qFromLittleEndian<quint32>(data) & 0xFFFF);
    const int version = CfgBlockIO::headerId(header);
    logInfo(tr("The device uses the configuration version %1").arg(version));
    const quint32 imageBytes = quint32(device.image.size());
    if (version == CFG_V1::ZUC_RFPLCCONFIG_ID) {
        auto *editor = qobject_cast<ZUPLCConfigV1Widget *>(configWidget);
        if (!editor)
            return wrongEditor(next);
        // The fields get defaults first, so the editor's getConfig starts from them.
        CFG_V1::ZUC_RFPLCCONFIG block;
        block.Header = header;
        block.Address = 0;
        block.RFreq = FactoryRFreq;
        block.RFlags = FactoryRFlags;
        block.ASMBin = 0;
        editor->getConfig(block);
        // Set after getConfig, so the image size always wins over anything the editor put there.
        block.ASMBin = imageBytes;
        device.config = block.serialize();
        m_writtenAddress = block.Address;
    } else if (version == CFG_V2::ZUC_RFPLCCONFIG_ID) {
        auto *editor = qobject_cast<ZUPLCConfigV2Widget *>(configWidget);
        if (!editor)
            return wrongEditor(next);
        CFG_V2::ZUC_RFPLCCONFIG block;
        block.Header = header;
        block.Address = 0;
        block.ASMBin = 0;
        editor->getConfig(block);
        block.ASMBin = imageBytes;
        device.config = block.serialize();
        m_writtenAddress = block.Address;
    } else {
        msgTimer.stop();
        next.done = true;
        QPointer<ZuROVUrazev> self(this);
        endUpload(true);
        if (!self)
            return;
        // The upload has stopped: the window goes to the script page and disables the View menu
        // before warning.
        pagesel_clicked(T_Script);
        ui->menuView->setEnabled(false);
        pageWarning(this, tr("Device Configuration"),
                    tr("Cannot configure this device - device config version %1 is unknown").arg(version));
        return;
    }
    if (device.capabilities & DeviceCapability::Scripts) {
        // The device stores the script in 32-bit words.
        const int padded = (device.image.size() + 3) & ~3;
        device.image.append(QByteArray(padded - device.image.size(), '\0'));
        device.imageSize = quint32(padded);
    }
    setProgress(tr("Erasing flash"), 0, 0);
    setNext(next, CmdMcuCfgCtrl, CfgCtrlErase);
}

// Unlike endUpload(true) elsewhere, the device state is kept.
void ZuROVUrazev::wrongEditor(NextPkt &next)
{
    msgTimer.stop();
    next.done = true;
    QPointer<ZuROVUrazev> self(this);
    endUpload(false);
    if (self)
        warnConfigFailure();
}

void ZuROVUrazev::endUpload(bool invalid)
{
    if (invalid)
        device.state = DS_Invalid;
    endChain();
    setupControls();
}

// Only clock sub-commands 0 and 1 are taken. The reply's 4-byte little-endian value is read as
// seconds since the epoch and shown in local time.
void ZuROVUrazev::processMcuTime(unsigned short sub, const unsigned char *data, unsigned len, NextPkt &next)
{
    // Only a clock request of the window's own is answered here: one sent
    // while idle or at the end of the connection chain. A late reply must
    // not end an upload or a read half-way.
    if (sub > 1 || (state != CS_IDLE && state != CS_GET_ASM_INFO)) {
        processPktBail(CmdMcuTime, sub);
        return;
    }
    next.done = true;
    if (len == 4) {
        const QDateTime time = QDateTime::fromSecsSinceEpoch(qFromLittleEndian<quint32>(data)).toLocalTime();
        logInfo(tr("The device clock has been synchronized (time is %1)")
                    .arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    } else {
        logError(tr("Time synchronization failed - the device replied with an invalid packet"));
    }
    // A clock reply at the end of the connection chain ends it; one to a
    // request of its own, made while idle, ends nothing.
    if (chainRuns())
        endChain();
}

void ZuROVUrazev::deviceFirstConnected()
{
    logInfo(tr("Connected to %1").arg(ZUC_ADDRESS::toString(device.address)));
    // The single shot has the window as its context, so it does not fire after the window is gone.
    if (AppSettings::TimeSync.value(settings))
        QTimer::singleShot(1000, this, &ZuROVUrazev::on_actionTime_Sync_triggered);
}
