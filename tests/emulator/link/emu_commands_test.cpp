// The device command answers of the emulator link, called directly.

#include "emu_commands.h"
#include "emu_link.h"
#include "kolm_slip.h"
#include "vm_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::string;
using namespace kolm_isa;

// Packs v as four bytes, least significant first: u32(0x20000) gives "\0\0\x02\0", the form every
// multi-byte reply value is compared in.
Bytes u32(uint32_t v)
{
    return Bytes{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

class EmuCommands : public VmFixture, public ::testing::Test
{
protected:
    // Each test starts from an empty ROM and a fixed configuration block.
    EmuCommands()
    {
        kolm_rom_erase();
        // Bytes 2 and 3 hold the own address little-endian, so this block makes it 0x1234; the
        // reply header check in command() and the OwnAddress case rely on that.
        const uint8_t config[EMU_CONFIG_SIZE] = {0x92, 0x84, 0x34, 0x12, 0, 0, 0, 0};
        emu_config_set(config);
    }

    // The reply data after the echoed command and sub-code.
    Bytes command(uint8_t cmd, uint16_t sub, const Bytes &data = {})
    {
        // Request layout: one command byte, the sub-code as two little-endian bytes, then any
        // data.
        const Bytes payload = Bytes{char(cmd), char(sub), char(sub >> 8)} + data;
        EmuReply reply;
        reply.begin(EMU_PORT_MANAGEMENT, kolm_hal_own_address());
        emu_management_command(reinterpret_cast<const uint8_t *>(payload.data()), uint32_t(payload.size()), reply);
        const Bytes bytes(reinterpret_cast<const char *>(reply.data()), reply.length());
        // Every management reply starts with six header bytes carrying 0x1234 twice, then echoes
        // the command and sub-code; only what follows those nine bytes is returned.
        EXPECT_EQ(bytes.substr(0, 9), Bytes("\x00\x21\x34\x12\x34\x12", 6) + payload.substr(0, 3));
        return bytes.substr(9);
    }

    Bytes board(uint8_t operation, uint32_t address, const Bytes &data = {})
    {
        const Bytes payload = Bytes(1, char(operation)) + u32(address) + data;
        EmuReply reply;
        reply.begin(EMU_PORT_BOARD, kolm_hal_own_address());
        emu_board_operation(reinterpret_cast<const uint8_t *>(payload.data()), uint32_t(payload.size()), reply);
        // The first 11 bytes of a board reply are dropped unchecked and the rest returned.
        return Bytes(reinterpret_cast<const char *>(reply.data()), reply.length()).substr(11);
    }

    Bytes config()
    {
        // Reads back the stored configuration block, so tests can see whether a write took effect.
        uint8_t block[EMU_CONFIG_SIZE];
        emu_config_get(block);
        return Bytes(reinterpret_cast<const char *>(block), sizeof block);
    }
};

struct AnswerCase {
    const char *name;
    uint8_t command;
    uint16_t sub;
    Bytes reply;
};

class ConstantAnswers : public EmuCommands, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConstantAnswers, Reply)
{
    // Each case sends only the command and sub-code, with no data, and compares the whole reply
    // body.
    const AnswerCase &c = GetParam();
    EXPECT_EQ(command(c.command, c.sub), c.reply);
}

// 39 characters long, so sub-code 10 returns the list from its eleventh character and sub-code 39,
// its end, returns nothing.
const Bytes kPins = "PA0/IO1;PA1/IO2;PA2/IO3;PA3/IO4;PA4/IO5";

INSTANTIATE_TEST_SUITE_P(Table, ConstantAnswers, ::testing::Values(
    AnswerCase{"OwnAddress", 1, 0, "\x34\x12"},
    AnswerCase{"Info2", 1, 2, u32(0x20000)},
    AnswerCase{"HeaderWord", 1, 5, u32(0x58492)},
    AnswerCase{"PinList", 2, 0, kPins},
    AnswerCase{"PinListFrom10", 2, 10, kPins.substr(10)},
    AnswerCase{"PinListPastItsEnd", 2, 39, ""},
    AnswerCase{"Configuration", 3, 7, Bytes("\x92\x84\x34\x12\0\0\0\0", 8)},
    AnswerCase{"Five", 5, 0, u32(0)},
    AnswerCase{"Sixteen", 16, 0, Bytes("\xFF\xFF\x00", 3)},
    AnswerCase{"SixteenOther", 16, 1, ""},
    AnswerCase{"ImageSizeEmpty", 32, 1, u32(0)},
    AnswerCase{"VmSizes", 36, 0, u32(0) + u32(128) + u32(256) + u32(7)},
    AnswerCase{"IsrLevel", 36, 2, u32(0)},
    AnswerCase{"Unknown", 99, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct RangeCase {
    const char *name;
    uint8_t command;
    uint16_t offset;
    size_t size;
};

class ReadRanges : public EmuCommands, public ::testing::WithParamInterface<RangeCase> {};

// ROM of 100 bytes, RAM of 768.
TEST_P(ReadRanges, Size)
{
    const RangeCase &c = GetParam();
    // With 100 bytes in ROM, a read at offset 0 returns 55 bytes while one at 60 returns the 40
    // that are left; reads at or past the end of ROM (100) or RAM (768) return nothing.
    kolm_rom_write(0, std::string(100, 'r').data(), 100);
    EXPECT_EQ(command(c.command, c.offset).size(), c.size);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadRanges, ::testing::Values(
    RangeCase{"RomStart", 33, 0, 55},
    RangeCase{"RomTail", 33, 60, 40},
    RangeCase{"RomEnd", 33, 100, 0},
    RangeCase{"RamTail", 38, 760, 8},
    RangeCase{"RamEnd", 38, 768, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EmuCommands, ConfigurationWriteNeedsAWholeBlock)
{
    // Bytes 2 and 3 of this block set the own address to 0x4321, checked after the one accepted
    // write.
    const Bytes block("\x92\x04\x21\x43\x10\0\0\0", 8);
    // Seven bytes are one short of a block, and sub-code 1 below is refused even with all eight;
    // neither changes the stored block.
    EXPECT_EQ(command(4, 0, block.substr(0, 7)), "");
    EXPECT_EQ(config(), Bytes("\x92\x84\x34\x12\0\0\0\0", 8));
    EXPECT_EQ(command(4, 1, block), "");
    EXPECT_EQ(config(), Bytes("\x92\x84\x34\x12\0\0\0\0", 8));
    EXPECT_EQ(command(4, 0, block), "");
    EXPECT_EQ(config(), block);
    EXPECT_EQ(kolm_hal_own_address(), 0x4321);
}

TEST_F(EmuCommands, FactoryResetKeepsAddressAndBit15)
{
    // A block differing from the default in its first two bytes and in byte 4, plus ROM content,
    // so the reset's effect on both is visible.
    const uint8_t custom[EMU_CONFIG_SIZE] = {0xFF, 0xFF, 0x34, 0x12, 9, 0, 0, 0};
    emu_config_set(custom);
    kolm_rom_write(0, "abc", 3);
    EXPECT_EQ(command(6, 3), "");
    EXPECT_EQ(config(), Bytes("\x92\x84\x34\x12\0\0\0\0", 8));
    EXPECT_EQ(kolm_rom_size(), 0u);
}

TEST_F(EmuCommands, ScriptWriteStoresAtTheOffset)
{
    // Writing three bytes at offset 10 makes the ROM 10 + 3 = 13 bytes long, which command 32 with
    // sub-code 1 then reports.
    EXPECT_EQ(command(34, 10, "xyz"), u32(0));
    EXPECT_EQ(kolm_rom_size(), 13u);
    EXPECT_EQ(command(33, 10), "xyz");
    EXPECT_EQ(command(32, 1), u32(13));
}

struct MessageCase {
    const char *name;
    uint32_t isr;
    size_t length;
    const char *warning; // null: delivered
};

class ScriptMessages : public EmuCommands, public ::testing::WithParamInterface<MessageCase> {};

// A port-0 packet in a frame with its checksum.
TEST_P(ScriptMessages, DeliveredOrDropped)
{
    const MessageCase &c = GetParam();
    // ISR 1 lets the message through; 2 and 4 make it lost whatever its length.
    KOLM_VM.ctx.ISR = c.isr;
    // Header of port 0, a byte 2 and four 0xFF bytes, then the body: 58 body bytes are delivered,
    // 59 dropped as too long.
    Bytes frame = Bytes("\x00\x02\xFF\xFF\xFF\xFF", 6) + Bytes(c.length, 'm');
    // The checksum covers the header and body and is appended last, as emu_cmd_received expects of
    // a whole frame.
    frame += char(slip_crc8(reinterpret_cast<const uint8_t *>(frame.data()), uint32_t(frame.size())));
    emu_cmd_received(reinterpret_cast<const uint8_t *>(frame.data()), uint32_t(frame.size()));
    if (c.warning) {
        EXPECT_TRUE(logged(c.warning)) << log.str();
        EXPECT_FALSE(logged("sending to the kolm script"));
    } else {
        EXPECT_TRUE(logged("sending to the kolm script: from 0x1234 mmm")) << log.str();
        // The peripheral at this address reports the delivered body's length.
        EXPECT_EQ(kolm_hal_periph_get(0x41300010, nullptr), c.length);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptMessages, ::testing::Values(
    MessageCase{"Longest", 1, 58, nullptr},
    MessageCase{"TooLong", 0, 59, "message too long - drop"},
    MessageCase{"InsideMessageRoutine", 2, 3, "cannot interrupt - message lost"},
    MessageCase{"InsideAcknowledge", 4, 3, "cannot interrupt - message lost"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EmuCommands, StepNeedsAnImageAndNoFault)
{
    // Without an image, step (sub-code 4) leaves EIP where it was.
    KOLM_VM.ctx.EIP = 36;
    EXPECT_EQ(command(35, 4), "");
    EXPECT_EQ(KOLM_VM.ctx.EIP, 36u);
    ASSERT_EQ(load(ImageBuilder().ins(OP_sto, {REG_EAX, 3}).ins(OP_halt)), 0u);
    // A SEGV flag blocks the step, so EAX stays 0; with only HALT set the step runs the store and
    // EAX becomes 3.
    KOLM_VM.flags = KOLM_FLAG_SEGV;
    EXPECT_EQ(command(35, 4), "");
    EXPECT_EQ(KOLM_VM.ctx.EAX, 0u);
    KOLM_VM.flags = KOLM_FLAG_HALT;
    EXPECT_EQ(command(35, 4), "");
    EXPECT_EQ(KOLM_VM.ctx.EAX, 3u);
}

TEST_F(EmuCommands, StartOfABadImageFaultsAndHalts)
{
    // Forty bytes that do not form an image: start (sub-code 1) marks the machine stopped.
    kolm_rom_write(0, std::string(40, 'x').data(), 40);
    EXPECT_EQ(command(35, 1), "");
    EXPECT_EQ(KOLM_VM.flags & KOLM_FLAG_STOPPED, KOLM_FLAG_STOPPED);
}

struct ControlCase {
    const char *name;
    uint16_t sub;
    uint32_t flags;
};

class ControlAfterAFault : public EmuCommands, public ::testing::WithParamInterface<ControlCase> {};

// A run that overflowed its stack, then stop or start: the machine is
// prepared afresh from the image in the ROM, with no fault kept, and runs
// its first instruction again.
TEST_P(ControlAfterAFault, PreparesACleanMachine)
{
    ImageBuilder image;
    const uint32_t loop = image.here();
    // The loop jumps back to itself after each spvr on ESP, so a run ends in a stack overflow
    // fault.
    image.ins(OP_spvr, {REG_ESP}).ins(OP_sto, {REG_EIP, loop});
    ASSERT_EQ(load(image), 0u);
    ASSERT_EQ(kolm_vm_run(), KOLM_STEP_SEGV);
    ASSERT_EQ(KOLM_VM.flags & KOLM_FLAG_ERROR_MASK, KOLM_ERROR_STACK_OVERFLOW);

    EXPECT_EQ(command(35, GetParam().sub), "");
    EXPECT_EQ(KOLM_VM.flags, GetParam().flags);
    // Stop or start puts EIP back at the first instruction and ESP at 0; one step then raises ESP
    // to 1, proving the machine runs again.
    EXPECT_EQ(KOLM_VM.ctx.EIP, loop);
    EXPECT_EQ(KOLM_VM.ctx.ESP, 0u);
    EXPECT_EQ(command(35, 4), "");
    EXPECT_EQ(KOLM_VM.ctx.ESP, 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, ControlAfterAFault, ::testing::Values(
    ControlCase{"Stop", 0, KOLM_FLAG_HALT},
    ControlCase{"Start", 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

class BoardWrites : public EmuCommands, public ::testing::WithParamInterface<uint8_t> {};

// A refused write reads as no reply data, like an operation outside the
// table, never as a result.
TEST_P(BoardWrites, LongerThanTheReplyAreaIsRefusedWithAnEmptyReply)
{
    // 54 data bytes exceed the board reply area for both write operations 3 and 4.
    EXPECT_EQ(board(GetParam(), 0x41200000, std::string(54, 'x')), "");
    EXPECT_TRUE(logged("board write too long"));
}

INSTANTIATE_TEST_SUITE_P(Table, BoardWrites, ::testing::Values(uint8_t(3), uint8_t(4)),
                         [](const auto &info) { return "Operation" + std::to_string(info.param); });

TEST_F(EmuCommands, BoardReadOfTheClock)
{
    // A clock read answers with 19 bytes after the dropped header.
    EXPECT_EQ(board(2, 0x4100001C).size(), 19u);
}
} // namespace
