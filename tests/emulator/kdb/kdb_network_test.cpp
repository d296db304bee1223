// halvane-kdb's network modes as a process: signals, port errors and the
// text command server, spoken to over plain loopback sockets.

#include "kdb_images.h"
#include "kdb_program.h"
#include "network_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// SIGTERM arrives while the emulator is waiting, and the program still ends normally. The checks
// are that the status is 0, a warning line about the signal was written, and standard error ends
// with a return value of 0.
TEST(EmulatorMode, TerminateSignalEndsWithStatusZero)
{
    NetworkProcess emulator;
    // The warn level and --log-emu are both requested so that the emulator's "emu warning" line
    // reaches standard error, where the second check looks for it.
    ASSERT_TRUE(emulator.start({"-e", "-l", "warn", "--log-emu"}));
    emulator.child->signal(SIGTERM);
    const ChildResult r = emulator.child->wait(10000);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("emu warning: signal(s) 4 received - abort\n"), std::string::npos) << r.err;
    EXPECT_TRUE(endsWith(r.err, "Return value: 0\n")) << r.err;
}

// One malformed port argument. The port text is passed as it stands, including the empty string,
// and message is the complete expected standard error.
struct PortCase {
    const char *name;
    const char *mode;
    const char *port;
    std::string message;
};

class BadPort : public ::testing::TestWithParam<PortCase> {};

// Both network modes reject a bad port before doing anything else. Standard error holds only the
// reason, with no return value line, and the status is 6.
TEST_P(BadPort, EndsWithStatusSix)
{
    const PortCase &c = GetParam();
    TempDir dir;
    // An image path is passed in both modes, so only the port can be what the program rejects.
    const ChildResult r = runChild({kProgram, c.mode, "-p", c.port, dir.write("image.kcs", returningImage(1))});
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.err, c.message);
}

// A sign is accepted as part of an integer: "-1" fails the range check, not the integer check.
// 70000 is above 65535, the largest TCP port.
INSTANTIATE_TEST_SUITE_P(Table, BadPort, ::testing::Values(
    PortCase{"Word", "-e", "abc", "invalid port abc - is not an integer\n"},
    PortCase{"Empty", "-g", "", "invalid port  - is not an integer\n"},
    PortCase{"TooLarge", "-e", "70000", "invalid port 70000 - out of range\n"},
    PortCase{"Negative", "-g", "-1", "invalid port -1 - out of range\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// The text command server on an image with all interrupt routines, paused
// after main's first instruction (EAX = 5), in its endless loop.
class TextServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "-" makes the server read the image from standard input. Restart and then one step leave
        // the machine paused where the class comment says.
        ASSERT_TRUE(server.start({"-g", "-"}, interruptImage().bytes));
        ASSERT_EQ(text("R\n", 'R'), "R\n");
        ASSERT_EQ(text("S\n", 'S'), "S\n");
    }

    // Every answer ends with a line holding only its command letter, as the expected answers show.
    // command reads up to and including that line, so earlier lines such as "e…" errors come back
    // with it.
    std::string text(const std::string &line, char letter) { return server.connection->command(line, letter); }

    // The RAM bytes from offset, as the "m" dump shows them.
    std::string ram(size_t offset, size_t count)
    {
        // The dump is "m" followed by "0xHH," for each byte, so byte i starts at 1 + 5*i. For
        // example, byte 2 is substr(11, 4). stoul in base 16 accepts the "0x" prefix.
        const std::string dump = text("m\n", 'm');
        std::string bytes;
        for (size_t i = offset; i < offset + count; ++i)
            bytes += char(std::stoul(dump.substr(1 + 5 * i, 4), nullptr, 16));
        return bytes;
    }

    // Lets the script run until its message routine has returned.
    void runAWhile()
    {
        // P lets the machine run for about 50 ms, and C pauses it again, so the later reads see a
        // stopped machine.
        text("P\n", 'P');
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text("C\n", 'C');
    }

    NetworkProcess server;
};

// answer is the full expected text. Its second-to-last character is the letter of its closing
// line.
struct TextCase {
    const char *name;
    std::string line;
    std::string answer;
};

class TextCommands : public TextServer, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextCommands, Answer)
{
    const TextCase &c = GetParam();
    // For "einvalid format\nA\n" the letter waited for is 'A', which skips the error line.
    EXPECT_EQ(text(c.line, c.answer[c.answer.size() - 2]), c.answer);
}

const std::string k58(58, 'x');

// Messages of 58 bytes are accepted and 59 are too long. An argument after C is ignored, an
// unknown letter is echoed back, and empty lines before a command are skipped.
INSTANTIATE_TEST_SUITE_P(Table, TextCommands, ::testing::Values(
    TextCase{"Pause", "C\n", "C\n"},
    TextCase{"PauseWithArgument", "Cfoo\n", "C\n"},
    TextCase{"Acknowledge", "A1\n", "A\n"},
    TextCase{"AcknowledgeBadFormat", "Afoo\n", "einvalid format\nA\n"},
    TextCase{"External", "E1f,1\n", "E\n"},
    TextCase{"ExternalBadFormat", "Ezz\n", "einvalid format\nE\n"},
    TextCase{"ExternalWithoutArgument", "E\n", "einvalid format\nE\n"},
    TextCase{"Message58", "M" + k58 + "\n", "M\n"},
    TextCase{"Message59", "M" + k58 + "y\n", "emessage too long\nM\n"},
    TextCase{"UnknownLetter", "z\n", "z\n"},
    TextCase{"LeadingLineFeeds", "\n\n\nC\n\n", "C\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextServer, RestartAndStepMoveTheInstructionPointer)
{
    EXPECT_EQ(text("R\n", 'R'), "R\n");
    // Each register in the "r" answer is "0x" plus 8 digits plus a separator, 11 characters in
    // all. Offset 1 + 4*11 = 45 therefore selects the fifth value, which the test name calls the
    // instruction pointer.
    EXPECT_EQ(text("r\n", 'r').substr(45, 10), "0x00000024");
    EXPECT_EQ(text("S\n", 'S'), "S\n");
    // One step moves it from 0x24 to 0x2a, six bytes on.
    EXPECT_EQ(text("r\n", 'r').substr(45, 10), "0x0000002a");
}

// The answer to "r" while the machine is paused after main's first
// instruction.
const std::string kPausedRegisters =
    "r0x00000005,0x00000000,0x00000000,0x00000000,0x0000002a,0x00000000,0x00000000\nr\n";

TEST_F(TextServer, RegistersWithAndWithoutArgument)
{
    for (const char *line : {"r\n", "rx\n"})
        EXPECT_EQ(text(line, 'r'), kPausedRegisters);
}

struct LongLineCase {
    const char *name;
    size_t payload; // argument bytes after the letter
};

class TextLongLines : public TextServer, public ::testing::WithParamInterface<LongLineCase> {};

// A line longer than the argument, or than the server's receive buffer, is
// answered from its first 1,023 argument bytes; the rest of it is dropped
// and the client stays connected for the next line.
TEST_P(TextLongLines, AnsweredAndTheConnectionKept)
{
    // Even 1023 bytes are far over the message limit. The unchanged "r" answer that follows shows
    // that the rest of the line did not leak into a next command.
    EXPECT_EQ(text("M" + std::string(GetParam().payload, 'x') + "\n", 'M'), "emessage too long\nM\n");
    EXPECT_EQ(text("r\n", 'r'), kPausedRegisters);
}

// The lengths sit on either side of 1024 and of 4096, plus one far beyond both.
INSTANTIATE_TEST_SUITE_P(Table, TextLongLines, ::testing::Values(
    LongLineCase{"Argument1023", 1023},
    LongLineCase{"Argument1024", 1024},
    LongLineCase{"Argument4095", 4095},
    LongLineCase{"Argument4096", 4096},
    LongLineCase{"Argument100000", 100000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextServer, EmptyStackIsAnEmptyLine)
{
    // An empty stack line is just "s\n", which looks exactly like the closing line. command
    // therefore stops at it, and the real closing line is read next.
    EXPECT_EQ(text("s\n", 's'), "s\n");
    EXPECT_EQ(server.connection->line(), "s\n");
}

TEST_F(TextServer, RamDumpHas256Bytes)
{
    const std::string dump = text("m\n", 'm');
    // "m" + 256 × "0xHH," + "\n" + "m\n" = 1 + 1280 + 1 + 2 = 1284 characters.
    EXPECT_EQ(dump.size(), 1 + 256 * 5 + 1 + 2u);
    EXPECT_EQ(dump.substr(0, 11), "m0x00,0x00,");
}

struct EscapeCase {
    const char *name;
    std::string argument;
    std::string delivered;
};

class TextEscapes : public TextServer, public ::testing::WithParamInterface<EscapeCase> {};

// The message reaches the script's routine, which copies its size and
// first bytes to RAM.
TEST_P(TextEscapes, MessageBytesReachTheScript)
{
    const EscapeCase &c = GetParam();
    ASSERT_EQ(text("M" + c.argument + "\n", 'M'), "M\n");
    runAWhile();
    // The cast keeps a count byte of 128 or more from comparing as a negative char.
    EXPECT_EQ(uint8_t(ram(0, 1)[0]), c.delivered.size());
    // On the way in, CR stands for LF, CR CR for a single CR, and a final lone CR is dropped. For
    // example, "ab\rc" arrives as the 4 bytes "ab\nc".
    EXPECT_EQ(ram(12, c.delivered.size()), c.delivered);
}

INSTANTIATE_TEST_SUITE_P(Table, TextEscapes, ::testing::Values(
    EscapeCase{"Plain", "abc", "abc"},
    EscapeCase{"CrIsLineFeed", "ab\rc", "ab\nc"},
    EscapeCase{"CrCrIsCr", "a\r\r", "a\r"},
    EscapeCase{"FinalCrDropped", "ab\r", "ab"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextServer, TwoCommandsInOneSegmentAreBothCarriedOut)
{
    // Both lines arrive in one send. command returns at C's closing line, and P's answer is still
    // waiting on the socket.
    EXPECT_EQ(text("C\nP\n", 'C'), "C\n");
    EXPECT_EQ(server.connection->line(), "P\n");
}

TEST_F(TextServer, ExitEndsWithTheFinalLine)
{
    EXPECT_EQ(text("X\n", 'X'), "X\n");
    // The line starting with Q comes after X's answer and before the process ends, and the run
    // still exits with status 0.
    EXPECT_EQ(server.connection->line(), "Q0x5,0x256\n");
    const ChildResult r = server.child->wait(10000);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(endsWith(r.err, "Return value: null [crashed]\n")) << r.err;
}

TEST(TextServerMessages, ScriptMessageIsOneEscapedLine)
{
    const std::string sent = "a\nb\rc";
    // The image pushes the size, the data address and the same register constant that the
    // paced-client test sends to, then calls mcp and halts. This uses no R or S, because the text
    // server starts the script once the client connects.
    const std::string image = ImageBuilder()
                                  .ins(OP_spvi, {uint32_t(sent.size())})
                                  .ins(OP_spvi, {KOLM_ADDR_DATA})
                                  .ins(OP_spvi, {0x4130000C})
                                  .ins(OP_mcp)
                                  .ins(OP_halt)
                                  .data(sent)
                                  .build();
    NetworkProcess server;
    ASSERT_TRUE(server.start({"-g", "-"}, image));
    // Outgoing, LF is written as CR and CR as CR CR, and the line starts with "p": "a\nb\rc"
    // becomes "pa\rb\r\rc\n".
    EXPECT_EQ(server.connection->line(), "pa\rb\r\rc\n");
    EXPECT_EQ(server.connection->line(), "Q0x" + std::to_string(sent.size()) + ",0x2048\n");
    EXPECT_EQ(server.child->wait(10000).status, 0);
}

} // namespace
