/*
 * Drives one update of a USB HID bootloader. flash tries the bulk path first and falls back to
 * output reports, and eeprom_erase erases the storage. Both write paths erase the application
 * area, write every block after the first, then set the address back to 0 and write the first
 * block, and they watch each step through status reads. A path that stops the operation calls
 * conclude or concludeAborted before returning. flash_bulk returning false means nothing was
 * concluded yet, and the caller carries on.
 */
#include "hiddfu_usb_worker.h"

#include "dfu_status.h"
#include "hidproxy.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int CommandReport = 1;
constexpr int DataReport = 2;
// Report bytes before the image data, after the report ID.
constexpr int DataOffset = 7;
// Seven header bytes plus a 56-byte block fill the 63-byte report exactly, so a full block leaves
// no padding.
constexpr int ReportSize = 63;

constexpr uint8_t SetAddress = 0x01;
constexpr uint8_t EraseApplication = 0x02;
constexpr uint8_t EraseStorage = 0x10;

} // namespace

hiddfu_usb_worker::hiddfu_usb_worker(QObject *parent)
    : hiddfu_worker(parent)
{
}

void hiddfu_usb_worker::flash(void *vhandle, QByteArray image)
{
    auto *device = static_cast<HIDProxy *>(vhandle);
    // The flag may still be set from an earlier operation; if it were not cleared, the first abort
    // check would end this one.
    clearAbort();
    // Nothing to write would still erase the application and leave 56
    // zero bytes at its start.
    if (image.isEmpty())
        return conclude(CommunicationError, QStringLiteral("empty image"));
    // True means the bulk path concluded the operation. False covers a device without the bulk
    // interface, a failed bulk send, or a bootloader error inside the bulk loop, and each of these
    // falls through to the report mode.
    if (flash_bulk(device, image))
        return;
    // A bulk transfer that hung kept an abort waiting: it is honoured
    // before the report mode erases again.
    if (abortArrived())
        return concludeAborted();
    // A null device also ends up here: sendCommand refuses it, so erase concludes
    // CommunicationError with "erase".
    flashReports(device, image);
}

void hiddfu_usb_worker::flashReports(HIDProxy *device, const QByteArray &image)
{
    const qint64 imageSize = image.size();
    // The image size is the erase argument; an abort while erasing ends without a result on this
    // path.
    if (!erase(device, EraseApplication, uint32_t(imageSize), "erase", false, false))
        return;
    DFUStatus status;
    log(QStringLiteral("flashing"));
    emit progress(0);
    QByteArray report(ReportSize, '\0');
    qint64 written = 0;
    // An image of at most 56 bytes has only the first block, which is written below.
    if (imageSize > ReportBlock) {
        if (!sendCommand(device, SetAddress, ReportBlock))
            return conclude(CommunicationError, QStringLiteral("set address"));
        if (!verifyAddressSet(device, status, ReportBlock, VerifyMs))
            return;
        // Tracks where the bootloader's address must stand after each block. It grows by a whole
        // block even for a short last one, because the zero-padded report is written in full: for
        // a 130-byte image, the blocks at 56 and 112 expect 112 and 168.
        unsigned int expected = ReportBlock;
        for (qint64 offset = ReportBlock; offset < imageSize; offset += ReportBlock) {
            if (aborted())
                return concludeAborted();
            const qint64 count = std::min<qint64>(ReportBlock, imageSize - offset);
            fillReport(report, image, offset, count);
            if (!device->sendPacket(report, DataReport))
                return conclude(CommunicationError, QStringLiteral("data transfer"));
            expected += ReportBlock;
            // The percent passed is the share written before this block, used only if the
            // bootloader reports an error on it.
            if (!verifyBlockWritten(device, status, expected, percent(written, imageSize)))
                return;
            written += count;
            emit progress(percent(written, imageSize));
        }
    }

    if (!sendCommand(device, SetAddress, 0))
        return conclude(CommunicationError, QStringLiteral("set address"));
    if (!verifyAddressSet(device, status, 0, VerifyMs))
        return;
    fillReport(report, image, 0, std::min<qint64>(ReportBlock, imageSize));
    if (!device->sendPacket(report, DataReport))
        return conclude(CommunicationError, QStringLiteral("data transfer"));
    // written leaves out the first block, so progress stays below 100 until that block is
    // confirmed: for 130 bytes it stands at 57 before this step.
    if (!verifyBlockWritten(device, status, ReportBlock, percent(written, imageSize)))
        return;
    emit progress(100);
    conclude(Done);
}

bool hiddfu_usb_worker::flash_bulk(HIDProxy *device, const QByteArray &image)
{
    const unsigned int imageSize = unsigned(image.size());
    // Bulk mode needs exactly two interfaces, with interface 1 of vendor class 0xFF; otherwise
    // nothing was sent and the report mode takes over.
    if (!device || device->interfaceCount() != 2 || device->interfaceClass(BulkInterface).deviceClass != 0xFF)
        return false;
    // Concludes and yields true, so return end(...) both ends the operation and tells flash not to
    // fall back.
    const auto end = [this](Result code, const QVariant &param = QVariant()) {
        conclude(code, param);
        return true;
    };
    // An abort while the bulk mode erases is a failed status read.
    if (!erase(device, EraseApplication, imageSize, "erase", true, false))
        return true;
    DFUStatus status;
    const auto read = [device](DFUStatus *s) { return getStatus(device, s); };
    log(QStringLiteral("flashing"));
    emit progress(0);
    qint64 written = 0;
    bool first = true;
    // Waits for a block to be written: true when it was; otherwise the
    // operation ended (returned in `over`) or the bootloader reported an
    // error code.
    const auto blockWritten = [&](bool *over) {
        *over = false;
        // No busy ticks here, because progress while writing is given in percent.
        switch (awaitIdle(read, status, DFUStatus::Writing, PollMs, false)) {
        case Wait::Idle:
            return true;
        case Wait::Aborted:
        case Wait::StatusFailed:
            *over = end(CommunicationError, QStringLiteral("get status"));
            return false;
        // over stays false, so the caller decides: inside the loop the error is logged and the
        // report mode runs, while on the first block the operation ends as FlashingError.
        case Wait::BootloaderError:
            return false;
        }
        return false;
    };

    if (imageSize > unsigned(BulkBlock)) {
        if (!sendCommand(device, SetAddress, BulkBlock))
            return end(CommunicationError, QStringLiteral("set address"));
        // Only that the bootloader still answers counts here.
        if (!getStatus(device, &status))
            return end(CommunicationError, QStringLiteral("get status"));
        for (qint64 offset = BulkBlock; offset < qint64(imageSize); offset += BulkBlock) {
            if (aborted()) {
                concludeAborted();
                return true;
            }
            // The last block is shorter and is sent unpadded, which is why the address after the
            // loop must equal the image size.
            const QByteArray block = image.mid(int(offset), BulkBlock);
            // On a failed send the whole image is written again through reports, starting with a
            // new erase.
            if (!device->rawSend(BulkInterface, block, BulkTimeoutMs))
                return bulkFailed(first);
            // Once one block has gone through, a later failure is logged as a transfer error
            // rather than as missing bulk support.
            first = false;
            bool over = false;
            if (!blockWritten(&over)) {
                if (over)
                    return true;
                // Returning false without concluding lets flash rewrite the image in report mode.
                log(flashingError(percent(written, imageSize), status.error));
                return false;
            }
            written += block.size();
            emit progress(percent(written, imageSize));
        }
        // The bulk blocks carry no address: a bootloader that lost a block
        // or restarted on the way shows it only in where it stopped.
        if (status.address != imageSize)
            return end(CommunicationError, QStringLiteral("set address"));
    }

    if (!sendCommand(device, SetAddress, 0))
        return end(CommunicationError, QStringLiteral("set address"));
    // An image of at most 512 bytes is sent whole in this single transfer.
    const unsigned int firstBlock = std::min<unsigned int>(BulkBlock, imageSize);
    if (!device->rawSend(BulkInterface, image.left(int(firstBlock)), BulkTimeoutMs))
        return bulkFailed(first);
    bool over = false;
    if (!blockWritten(&over))
        return over || end(FlashingError, flashingError(percent(written, imageSize), status.error));
    // After the first block the address must sit at its end: 512, or the image size when that is
    // smaller.
    if (status.address != firstBlock)
        return end(CommunicationError, QStringLiteral("set address"));
    emit progress(100);
    return end(Done);
}

bool hiddfu_usb_worker::bulkFailed(bool first)
{
    // first is true only while no bulk block has gone through, which is taken as the device
    // lacking bulk support.
    if (first)
        log(tr("Bulk interface not supported - fallback to the slower one"));
    else
        log(QStringLiteral("data bulk transfer"));
    return false;
}

void hiddfu_usb_worker::eeprom_erase(void *handle)
{
    // The storage erase is sent with argument 0, and a bootloader error is named in its
    // EraseFailed result.
    if (erase(static_cast<HIDProxy *>(handle), EraseStorage, 0, "erase storage", false, true))
        conclude(Done, QStringLiteral("SPI flash erased"));
}

bool hiddfu_usb_worker::erase(HIDProxy *device, uint8_t command, uint32_t argument, const char *step,
                              bool abortIsFailure, bool nameError)
{
    // A null device or a failed report ends the operation, with `step` as the failed step.
    if (!sendCommand(device, command, argument)) {
        conclude(CommunicationError, QString::fromLatin1(step));
        return false;
    }
    log(QStringLiteral("Erasing..."));
    DFUStatus status;
    const auto read = [device](DFUStatus *s) { return getStatus(device, s); };
    // Ticks BusyTick after every 100 ms pause, with no bound on the total time.
    switch (awaitIdle(read, status, DFUStatus::Erasing, EraseStepMs, true)) {
    case Wait::Idle:
        return true;
    case Wait::Aborted:
        if (!abortIsFailure) {
            concludeAborted();
            return false;
        }
        // In bulk mode an abort is reported as a failed status read, the same as a real read
        // failure.
        Q_FALLTHROUGH();
    case Wait::StatusFailed:
        conclude(CommunicationError, QStringLiteral("get status"));
        return false;
    case Wait::BootloaderError:
        conclude(EraseFailed,
                 nameError ? QVariant(QStringLiteral("internal error %1").arg(dfu_error_string(status.error)))
                           : QVariant());
        return false;
    }
    return false;
}

bool hiddfu_usb_worker::verifyAddressSet(HIDProxy *device, DFUStatus &status, unsigned int expected, int timeoutMs)
{
    const Check check = pollAddress(device, status, expected, timeoutMs);
    if (check == Check::Set)
        return true;
    // A bootloader error while the address is checked also ends as a failed "set address".
    endCheck(check);
    return false;
}

bool hiddfu_usb_worker::verifyBlockWritten(HIDProxy *device, DFUStatus &status, unsigned int expected,
                                           int donePercent)
{
    const Check check = pollAddress(device, status, expected, VerifyMs);
    if (check == Check::Set)
        return true;
    // After a data block the bootloader's own error code is shown, instead of a plain set-address
    // failure.
    if (check == Check::BootloaderError)
        conclude(FlashingError, flashingError(donePercent, status.error));
    else
        endCheck(check);
    return false;
}

void hiddfu_usb_worker::endCheck(Check check)
{
    switch (check) {
    case Check::Aborted:
        return concludeAborted();
    case Check::StatusFailed:
        return conclude(CommunicationError, QStringLiteral("get status"));
    case Check::Set:
    case Check::BootloaderError:
    case Check::TimedOut:
        return conclude(CommunicationError, QStringLiteral("set address"));
    }
}

hiddfu_usb_worker::Check hiddfu_usb_worker::pollAddress(HIDProxy *device, DFUStatus &status, unsigned int expected,
                                                        int timeoutMs)
{
    // Rounds up: 1000 ms in 50 ms steps gives 20 status reads, each followed by a pause, about one
    // second in all; a zero or negative timeout reads nothing and times out.
    const int polls = (timeoutMs + PollMs - 1) / PollMs;
    if (polls <= 0)
        return Check::TimedOut;
    // The abort flag is checked before the first read and after each pause, never between a read
    // and its verdict.
    if (aborted())
        return Check::Aborted;
    for (int count = 0;;) {
        if (!getStatus(device, &status))
            return Check::StatusFailed;
        if (status.error != 0)
            return Check::BootloaderError;
        // The address only counts once neither the erasing nor the writing flag is set.
        if (!(status.flags & (DFUStatus::Erasing | DFUStatus::Writing)) && status.address == expected)
            return Check::Set;
        HIDProxy::qSleep(PollMs);
        if (++count >= polls)
            return Check::TimedOut;
        if (aborted())
            return Check::Aborted;
    }
}

void hiddfu_usb_worker::fillReport(QByteArray &report, const QByteArray &image, qint64 pos, qint64 count)
{
    // A short block must not carry the bytes of the block before it.
    report.fill('\0');
    // Bytes 0 to 6 stay zero, and a full 56-byte block fills bytes 7 to 62.
    report.replace(DataOffset, int(count), image.constData() + pos, int(count));
}

bool hiddfu_usb_worker::sendCommand(HIDProxy *device, uint8_t code, uint32_t argument)
{
    if (!device)
        return false;
    // Five bytes: the code, then the argument in little-endian order, so SetAddress 56 goes out as
    // 01 38 00 00 00.
    char command[5] = {char(code)};
    qToLittleEndian<quint32>(argument, command + 1);
    return device->sendPacket(command, sizeof command, CommandReport);
}
