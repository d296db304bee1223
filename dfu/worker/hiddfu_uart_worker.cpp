/*
 * Drives the bootloader over the serial link, on the worker thread. A flash erases the application
 * area, writes the image block by block starting from the second block, then sets the address back
 * to 0 and writes the first block last. After each write it polls the status until the busy flag
 * clears and checks that the bootloader's address has moved to the block's end. A storage erase
 * sends its own command and reuses the erase wait. Each failure ends the operation through
 * conclude() with an error kind and the name of the failing step.
 */
#include "hiddfu_uart_worker.h"

#include "dfu_status.h"
#include "hidproxy.h"
#include "uartcommunicator.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>

namespace {

const QByteArray EraseApplication = QByteArrayLiteral("\x01\x02");
const QByteArray EraseStorage = QByteArrayLiteral("\x01\x10");
constexpr char SetAddressPrefix[] = "\x01\x01";
constexpr char WriteCommand = 0x02;

} // namespace

hiddfu_uart_worker::hiddfu_uart_worker(QObject *parent)
    : hiddfu_worker(parent)
{
}

void hiddfu_uart_worker::flash(void *vhandle, QByteArray image)
{
    m_link = static_cast<UARTCommunicator *>(vhandle);
    // Clears any earlier abort request, so that it cannot stop this flash before it starts.
    clearAbort();
    const qint64 total = image.size();
    if (!m_link || !m_link->send(EraseApplication))
        return conclude(CommunicationError, QStringLiteral("erase"));
    log(QStringLiteral("Erasing..."));
    if (!eraseDone())
        return;

    log(QStringLiteral("flashing"));
    emit progress(0);
    qint64 sent = 0;
    // For an image of 2.5 blocks, the loop sends a full block at offset Block and half a block at
    // 2·Block, leaving sent at 1.5 blocks; block 0 then completes the image.
    if (total > Block) {
        if (!setAddress(Block))
            return;
        for (qint64 offset = Block; offset < total; offset += Block) {
            if (aborted())
                return concludeAborted();
            const qint64 count = std::min<qint64>(Block, total - offset);
            // The expected address is the end of this block, and the percentage written before it
            // is the figure that goes into a flashing error.
            if (!sendBlock(image.mid(int(offset), int(count))) || !blockWritten(offset + count, percent(sent, total)))
                return;
            sent += count;
            emit progress(percent(sent, total));
        }
    }

    if (!setAddress(0))
        return;
    // Block 0 of an empty image still goes out, as the bare write command.
    const qint64 count = std::min<qint64>(Block, total);
    // Block 0 ends at count, so the bootloader's address must read count once it has been written.
    if (!sendBlock(image.left(int(count))) || !blockWritten(count, percent(sent, total)))
        return;
    emit progress(100);
    conclude(Done);
}

void hiddfu_uart_worker::eeprom_erase(void *handle)
{
    m_link = static_cast<UARTCommunicator *>(handle);
    if (!m_link || !m_link->send(EraseStorage))
        return conclude(CommunicationError, QStringLiteral("eeprom_erase"));
    log(QStringLiteral("Erasing eeprom..."));
    if (eraseDone())
        conclude(Done, QStringLiteral("SPI flash erased"));
}

void hiddfu_uart_worker::releaseHandle()
{
    // Without an application object there is no main thread to return the link to; it is dropped
    // either way.
    if (m_link && QCoreApplication::instance())
        m_link->moveToThread(QCoreApplication::instance()->thread());
    m_link = nullptr;
}

bool hiddfu_uart_worker::eraseDone()
{
    // Waits EraseStartMs before the first status poll.
    HIDProxy::qSleep(EraseStartMs);
    DFUStatus status;
    return waitWhileBusy(DFUStatus::Erasing, EraseStepMs, 0, status);
}

bool hiddfu_uart_worker::blockWritten(qint64 end, int donePercent)
{
    DFUStatus status;
    if (!waitWhileBusy(DFUStatus::Writing, WriteStepMs, donePercent, status))
        return false;
    // A write frame spoiled on the line is dropped without a word, and a
    // bootloader that restarted writes from 0: either shows in the address.
    if (status.address != end) {
        // For example, a bootloader that restarted after the block ending at 2·Block reports an
        // address near 0, not 2·Block.
        conclude(CommunicationError, QStringLiteral("set address"));
        return false;
    }
    return true;
}

bool hiddfu_uart_worker::waitWhileBusy(uint8_t busyFlag, int pauseMs, int donePercent, DFUStatus &status)
{
    const bool erasing = busyFlag == DFUStatus::Erasing;
    switch (awaitIdle([this](DFUStatus *s) { return readStatus(s); }, status, busyFlag, pauseMs, erasing)) {
    case Wait::Idle:
        return true;
    // An aborted wait is reported in the same way as a failed status read.
    case Wait::Aborted:
    case Wait::StatusFailed:
        conclude(CommunicationError, QStringLiteral("get status"));
        return false;
    case Wait::BootloaderError:
        // A bootloader error while erasing carries no detail; a write error reports the percentage
        // done and the bootloader's error code.
        if (erasing)
            conclude(EraseFailed);
        else
            conclude(FlashingError, flashingError(donePercent, status.error));
        return false;
    }
    return false;
}

bool hiddfu_uart_worker::setAddress(uint32_t address)
{
    QByteArray command(SetAddressPrefix, 2);
    command.resize(6);
    // The frame is the two prefix bytes followed by the address as 32 bits, little-endian: address
    // 0x100 gives 00 01 00 00 after the prefix.
    qToLittleEndian<quint32>(address, command.data() + 2);
    if (!m_link->send(command)) {
        conclude(CommunicationError, QStringLiteral("set address"));
        return false;
    }
    DFUStatus status;
    // The bootloader's status must echo the address just set before any block follows.
    if (!readStatus(&status) || status.address != address) {
        conclude(CommunicationError, QStringLiteral("get status / set address"));
        return false;
    }
    return true;
}

bool hiddfu_uart_worker::sendBlock(const QByteArray &block)
{
    // A write frame is the single WriteCommand byte followed directly by the block's data.
    if (!m_link->send(QByteArray(1, WriteCommand) + block)) {
        conclude(CommunicationError, QStringLiteral("data bulk transfer"));
        return false;
    }
    return true;
}

bool hiddfu_uart_worker::readStatus(DFUStatus *status)
{
    return getUStatus(m_link, status);
}
