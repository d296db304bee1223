/*
 * Answers the link's management and board requests for the emulated device. A management request
 * is a command byte, a little-endian 16-bit sub-code and data; a board request is an operation
 * byte, a 32-bit address and data. Each handler first echoes its header into the reply and then
 * appends the fields the request asks for. These come from fixed device data, the configuration
 * block, the ROM, the VM state or peripherals through kolm_hal. Script control and reset requests
 * also change the ROM and VM flags that the interpreter runs on.
 */
#include "emu_commands.h"

#include "emu_link.h"
#include "flash.h"
#include "kolm_dbg.h"
#include "kolm_hal.h"
#include "kolm_p.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

constexpr uint32_t kInfo = KOLM_LOG_EMU | KOLM_LOG_INFO;
constexpr uint32_t kWarning = KOLM_LOG_EMU | KOLM_LOG_WARNING;

// Data bytes a reply can carry after its header and sub-code or address.
constexpr uint32_t kManagementData = 55;
constexpr uint32_t kBoardData = 53;

constexpr char kIdentity[] = "EMU-PLC (Nov 24 2020) 0.1o";
// CMD_PINS serves this list in windows of kManagementData bytes, starting at the sub-code offset.
constexpr char kPinList[] = "PA0/IO1;PA1/IO2;PA2/IO3;PA3/IO4;PA4/IO5";

// Wire values of the management command byte.
enum Command : uint8_t {
    CMD_INFO = 1,
    CMD_PINS = 2,
    CMD_CONFIG_READ = 3,
    CMD_CONFIG_WRITE = 4,
    CMD_FIVE = 5,
    CMD_RESET = 6,
    CMD_CLOCK = 7,
    CMD_SIXTEEN = 16,
    CMD_SCRIPT_STATUS = 32,
    CMD_SCRIPT_READ = 33,
    CMD_SCRIPT_WRITE = 34,
    CMD_SCRIPT_CONTROL = 35,
    CMD_VM_INFO = 36,
    CMD_REGISTERS = 37,
    CMD_RAM_READ = 38,
};

enum Operation : uint8_t {
    OP_GET = 0,
    OP_SET = 1,
    OP_READ = 2,
    OP_WRITE = 3,
    OP_WRITE_ECHO = 4,
};

// Little-endian read: bytes 0x34 0x12 give 0x1234.
uint16_t le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Up to max bytes of an area of size bytes from offset; none past its end.
void append_from(EmuReply &reply, const uint8_t *area, uint32_t size, uint32_t offset, uint32_t max)
{
    // Example: the 39-byte pin list with offset 30 and max 55 yields 9 bytes, and with offset 39
    // it yields none.
    if (offset >= size)
        return;
    reply.bytes(area + offset, std::min(size - offset, max));
}

void device_information(uint16_t sub, EmuReply &reply)
{
    // Each sub-code appends one field; an unknown one leaves the reply as the bare echoed header.
    switch (sub) {
    case 0: reply.u16(kolm_hal_own_address()); break;
    case 1: reply.u32(8); break;
    case 2: reply.u32(0x20000); break;
    case 3: reply.u32(0x704); break;
    case 4: reply.bytes(kIdentity, sizeof kIdentity - 1); break;
    case 5: reply.u32(emu_config_header() | 0x50000u); break;
    case 6: {
        // The other 13 bytes are zero from the initialiser, so this field is always 16 bytes.
        uint8_t version[16] = {'E', 'M', 'U'};
        reply.bytes(version, sizeof version);
        break;
    }
    case 7: reply.u8('d'); break;
    default: break;
    }
}

// Clears the timers and the whole flags word and prepares the machine from
// the ROM: nothing of an earlier run, a fault least of all, stays. A failing
// image leaves it faulted and halted.
void reinitialise()
{
    kolm_hal_clear_timers();
    KOLM_VM.flags = 0;
    // The || stops before kolm_vm_init when the ROM is empty.
    if (kolm_rom_size() == 0 || kolm_vm_init() != 0)
        KOLM_VM.flags |= KOLM_FLAG_SEGV | KOLM_FLAG_HALT;
}

void script_control(uint16_t sub)
{
    // Sub 0 reinitialises and stays halted, 1 reinitialises and lets it run, 2 sets HALT, 3 clears
    // it without reinitialising, and 4 steps.
    switch (sub) {
    case 0:
        reinitialise();
        KOLM_VM.flags |= KOLM_FLAG_HALT;
        break;
    case 1: reinitialise(); break;
    case 2: KOLM_VM.flags |= KOLM_FLAG_HALT; break;
    case 3: KOLM_VM.flags &= ~KOLM_FLAG_HALT; break;
    case 4:
        // A step needs an image and a machine that has not faulted.
        if (kolm_rom_size() > 0 && !(KOLM_VM.flags & KOLM_FLAG_SEGV))
            asm_debugger_step();
        break;
    default: break;
    }
}

void vm_information(uint16_t sub, EmuReply &reply)
{
    switch (sub) {
    // The flags word, then three constant words.
    case 0:
        reply.u32(KOLM_VM.flags);
        reply.u32(128);
        reply.u32(256);
        reply.u32(7);
        break;
    case 1: {
        uint32_t table[6];
        kolm_vm_table(table);
        for (uint32_t entry : table)
            reply.u32(entry);
        break;
    }
    case 2: reply.u32(KOLM_VM.ctx.ISR); break;
    default: break;
    }
}

} // namespace

// The command byte and sub-code are read unconditionally, so the payload must hold at least three
// bytes. The echo of both always starts the reply, even for an unknown command.
void emu_management_command(const uint8_t *payload, uint32_t length, EmuReply &reply)
{
    const uint8_t command = payload[0];
    const uint16_t sub = le16(payload + 1);
    const uint8_t *data = payload + 3;
    const uint32_t dataLength = length - 3;
    asm_debug(kInfo, "request %02x:%04x", command, sub);
    reply.u8(command);
    reply.u16(sub);
    switch (command) {
    case CMD_INFO: device_information(sub, reply); break;
    case CMD_PINS:
        // The sub-code is a byte offset, so a client pages through the list.
        append_from(reply, reinterpret_cast<const uint8_t *>(kPinList), sizeof kPinList - 1, sub, kManagementData);
        break;
    case CMD_CONFIG_READ: {
        uint8_t block[EMU_CONFIG_SIZE];
        emu_config_get(block);
        reply.bytes(block, sizeof block);
        break;
    }
    case CMD_CONFIG_WRITE:
        // Only a whole block at sub 0 is taken; otherwise the reply is just the echo.
        if (sub == 0 && dataLength == EMU_CONFIG_SIZE)
            emu_config_set(data);
        break;
    case CMD_FIVE: reply.u32(0); break;
    case CMD_RESET:
        // Sub 0 calls emu_config_new_address and erases the ROM, and sub 3 calls the factory reset
        // and erases it; any other sub-code does nothing.
        if (sub == 0) {
            emu_config_new_address();
            kolm_rom_erase();
        } else if (sub == 3) {
            emu_config_factory_reset();
            kolm_rom_erase();
        }
        break;
    case CMD_CLOCK:
        if (sub <= 1)
            reply.u32(uint32_t(std::time(nullptr)));
        break;
    case CMD_SIXTEEN:
        if (sub == 0) {
            const uint8_t bytes[3] = {0xFF, 0xFF, 0x00};
            reply.bytes(bytes, sizeof bytes);
        }
        break;
    case CMD_SCRIPT_STATUS:
        if (sub == 0)
            reply.u32(KOLM_VM.flags);
        else if (sub == 1)
            reply.u32(kolm_rom_size());
        break;
    case CMD_SCRIPT_READ: {
        const uint32_t size = kolm_rom_size();
        // The sub-code is a ROM offset: with a size of 100, sub 80 returns 20 bytes, and sub 100
        // or more returns none.
        if (sub < size)
            reply.bytes(kolm_rom_get(sub, std::min(size - sub, kManagementData)), std::min(size - sub, kManagementData));
        break;
    }
    case CMD_SCRIPT_WRITE:
        // The offset is 16 bits: the ROM never grows past 64 KB and a chunk.
        kolm_rom_write(sub, data, dataLength);
        // The reply carries 0 whatever kolm_rom_write did.
        reply.u32(0);
        break;
    case CMD_SCRIPT_CONTROL: script_control(sub); break;
    case CMD_VM_INFO: vm_information(sub, reply); break;
    case CMD_REGISTERS:
        for (uint32_t i = KOLM_W_EAX; i <= KOLM_W_ESP; ++i)
            reply.u32(kolm_vm_word(i));
        break;
    case CMD_RAM_READ: append_from(reply, KOLM_VM.ctx.RAM, KOLM_RAM_SIZE, sub, kManagementData); break;
    default: break;
    }
}

void emu_board_operation(const uint8_t *payload, uint32_t length, EmuReply &reply)
{
    // The payload must hold at least five bytes: the operation and the little-endian address.
    const uint8_t operation = payload[0];
    const uint32_t address = emu_le32(payload + 1);
    const uint8_t *data = payload + 5;
    const uint32_t dataLength = length - 5;
    reply.u8(operation);
    reply.u32(address);
    switch (operation) {
    case OP_GET: reply.u32(kolm_hal_periph_get(address, nullptr)); break;
    case OP_SET:
        if (dataLength == 4)
            reply.u32(kolm_hal_periph_set(address, emu_le32(data), nullptr));
        break;
    case OP_READ: {
        // The read goes straight into the reply's free tail; grow keeps at most kBoardData of the
        // count it reports.
        const uint32_t n = kolm_hal_periph_read(address, reply.tail(), kBoardData, nullptr);
        reply.grow(std::min(n, kBoardData));
        break;
    }
    case OP_WRITE:
    case OP_WRITE_ECHO: {
        // Refused, like an operation outside the table: an empty reply.
        if (dataLength > kBoardData) {
            asm_debug(kWarning, "board write too long");
            break;
        }
        // The data is first placed in the reply's tail, so the peripheral writes from there and
        // OP_WRITE_ECHO can keep those bytes as its echo just by growing the reply. memmove
        // tolerates the two areas overlapping.
        uint8_t *area = reply.tail();
        std::memmove(area, data, dataLength);
        const uint32_t result = kolm_hal_periph_write(address, area, dataLength, nullptr);
        // OP_WRITE answers with the count, written over the copied bytes; OP_WRITE_ECHO keeps as
        // many written bytes as the count, capped at the data length.
        if (operation == OP_WRITE)
            reply.u32(result);
        else
            reply.grow(std::min(result, dataLength));
        break;
    }
    default: break;
    }
}
