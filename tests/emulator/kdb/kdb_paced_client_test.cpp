// halvane-kdb in its network modes with a script that sends messages as
// fast as it runs: the program paces the script by its client, as a
// device's link paces its script, so a client that reads slowly keeps its
// connection and receives every message, in order; a client that takes
// nothing is dropped after a few seconds, and the next client is served.

#include "image_builder.h"
#include "kolm_p.h"
#include "network_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kolm_isa;
using Clock = std::chrono::steady_clock;

// The script's message register (MSG.TX) and the RAM word it sends.
constexpr uint32_t kMessageSend = 0x4130000C;
constexpr uint32_t kCounter = KOLM_ADDR_RAM;

// main sends its counter, 0, 1, 2 and so on, as a 4-byte message, for
// ever. The library call leaves its arguments on the stack: they are
// pushed once, last to first.
std::string countingImage()
{
    ImageBuilder image;
    image.ins(OP_spvi, {4}).ins(OP_spvi, {kCounter}).ins(OP_spvi, {kMessageSend});
    const uint32_t loop = image.here();
    image.ins(OP_rwup, {REG_ECX, kCounter}).ins(OP_mcp).ins(OP_addv, {REG_ECX, 1}).ins(OP_jmp, {loop, loop});
    return image.bss(4).build();
}

// The start command (35/1), framed with its checksum.
const std::string kStartRequest("\xC0\x00\x12\xFF\xFF\xFF\xFF\x23\x01\x00\x32\xC0", 12);

// Packet header, 4-byte message and checksum: the frame of one message.
constexpr size_t kMessageFrame = 6 + 4 + 1;

// The counter's bytes, as the script sends them.
std::string counterBytes(uint32_t counter)
{
    return std::string{char(counter), char(counter >> 8), char(counter >> 16), char(counter >> 24)};
}

uint32_t counterOf(const std::string &bytes)
{
    return uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 | uint32_t(uint8_t(bytes[2])) << 16 |
        uint32_t(uint8_t(bytes[3])) << 24;
}

// Checks the script's messages in the bytes a client receives: counters in
// steps of one, each once, in order. In the emulator mode each comes in a
// SLIP frame; in the text server mode as a line "p", the bytes with LF
// written as CR and CR as CR CR, and LF.
class MessageCheck
{
public:
    // first: the counter of the first message; any when not given (a
    // script that ran for an earlier client).
    MessageCheck(bool text, std::optional<uint32_t> first) : m_text(text), m_expected(first) {}

    // False once a message was lost or came out of order.
    bool feed(const char *bytes, size_t length)
    {
        for (size_t i = 0; i < length && m_inOrder; ++i)
            m_text ? takeLineByte(bytes[i]) : takeFrameByte(uint8_t(bytes[i]));
        return m_inOrder;
    }

    uint32_t messages() const { return m_messages; }
    bool inOrder() const { return m_inOrder; }

private:
    void takeFrameByte(uint8_t b)
    {
        if (b == 0xC0) {
            // Other frames are the replies to requests.
            if (m_unit.size() == kMessageFrame) {
                const std::string counter = m_unit.substr(6, 4);
                take(counter, counterOf(counter));
            }
            m_unit.clear();
            m_escaped = false;
        } else if (b == 0xDB) {
            m_escaped = true;
        } else {
            m_unit += char(m_escaped ? (b == 0xDC ? 0xC0 : 0xDB) : b);
            m_escaped = false;
        }
    }

    void takeLineByte(char b)
    {
        m_unit += b;
        if (b != '\n')
            return;
        // A line names its counter only when none of its bytes was escaped.
        const bool plain = m_unit.size() == 6 && m_unit[0] == 'p' && m_unit.find('\r') == std::string::npos;
        take(m_unit, plain ? std::optional<uint32_t>(counterOf(m_unit.substr(1, 4))) : std::nullopt);
        m_unit.clear();
    }

    // The message of the counter as the client receives it, without its
    // frame.
    std::string unitOf(uint32_t counter) const
    {
        if (!m_text)
            return counterBytes(counter);
        std::string line = "p";
        for (char c : counterBytes(counter))
            line += c == '\n' ? std::string("\r") : c == '\r' ? std::string("\r\r") : std::string(1, c);
        return line + "\n";
    }

    // One message; named: the counter it names, when it can be read. Until
    // the first counter is known, messages that name none are skipped.
    void take(const std::string &unit, std::optional<uint32_t> named)
    {
        if (!m_expected)
            m_expected = named;
        if (!m_expected)
            return;
        m_inOrder = unit == unitOf(*m_expected);
        ++*m_expected;
        ++m_messages;
    }

    bool m_text;
    std::optional<uint32_t> m_expected;
    std::string m_unit;
    bool m_escaped = false;
    uint32_t m_messages = 0;
    bool m_inOrder = true;
};

// Reads a few kilobytes every few milliseconds, far slower than the script
// sends, until the time is up, the connection ends, a message is out of
// order or enough came. True when the connection ended.
bool readSlowly(const Connection &client, MessageCheck &check, std::chrono::seconds time, uint32_t enough)
{
    const Clock::time_point end = Clock::now() + time;
    while (Clock::now() < end && check.messages() < enough) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        char bytes[2048];
        const ssize_t n = recv(client.fd(), bytes, sizeof bytes, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            return true;
        if (n > 0 && !check.feed(bytes, size_t(n)))
            return false;
    }
    return false;
}

// Whether the program has ended the connection: the client reads what is
// left and then meets its end within the time.
bool ended(const Connection &client, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{client.fd(), POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
            return false;
        char bytes[4096];
        if (recv(client.fd(), bytes, sizeof bytes, 0) <= 0)
            return true;
    }
}

enum class Reader { Slow, Silent };

struct PacedCase {
    const char *name;
    std::vector<std::string> args;
    bool text;
    Reader reader;
};

void PrintTo(const PacedCase &c, std::ostream *out)
{
    *out << c.name;
}

// The script runs: in the emulator mode on the start command, in the text
// server mode as soon as a client connects.
void startScript(const Connection &client, const PacedCase &c)
{
    if (!c.text) {
        ASSERT_EQ(send(client.fd(), kStartRequest.data(), kStartRequest.size(), MSG_NOSIGNAL),
                  ssize_t(kStartRequest.size()));
    }
}

// The program drops a client that has left its output waiting for five
// seconds; the deadline leaves room for a loaded machine and for the few
// bytes the system lets through now and then, which start the five
// seconds anew.
constexpr std::chrono::seconds kDropDeadline(30);
// As small a receive buffer as the system allows: the client that takes
// nothing fills it at once.
constexpr int kSmallReceiveBuffer = 1024;

class PacedClient : public ::testing::TestWithParam<PacedCase> {};

TEST_P(PacedClient, ReaderGetsEveryMessageInOrderAndSilentClientMakesWayForTheNext)
{
    const PacedCase &c = GetParam();
    NetworkProcess program;
    if (c.reader == Reader::Silent)
        program.receiveBuffer = kSmallReceiveBuffer;
    ASSERT_TRUE(program.start(c.args, countingImage()));
    startScript(*program.connection, c);
    if (c.reader == Reader::Slow) {
        // Longer than the program waits for a client that takes nothing.
        MessageCheck check(c.text, 0);
        const bool closed = readSlowly(*program.connection, check, std::chrono::seconds(7), UINT32_MAX);
        EXPECT_TRUE(check.inOrder()) << "a message was lost or came out of order after " << check.messages();
        EXPECT_FALSE(closed) << "the program dropped its client after " << check.messages() << " messages";
        EXPECT_GT(check.messages(), 1000u);
        return;
    }

    // The first client takes nothing; the next one, with the system's
    // buffers, waits behind it, and once the first is dropped it is served
    // at its own pace.
    program.receiveBuffer = 0;
    std::unique_ptr<Connection> next = program.connect();
    ASSERT_TRUE(next);
    startScript(*next, c);
    MessageCheck check(c.text, std::nullopt);
    const bool closed = readSlowly(*next, check, kDropDeadline, 1000);
    EXPECT_GE(check.messages(), 1000u) << "the next client was not served within " << kDropDeadline.count() << " s";
    EXPECT_TRUE(check.inOrder()) << "a message was lost or came out of order after " << check.messages();
    EXPECT_FALSE(closed) << "the program dropped the next client after " << check.messages() << " messages";
    EXPECT_TRUE(ended(*program.connection, 10000)) << "the client that takes nothing still has its connection";
}

INSTANTIATE_TEST_SUITE_P(Modes, PacedClient, ::testing::Values(
    PacedCase{"EmulatorSlowReader", {"-e", "-"}, false, Reader::Slow},
    PacedCase{"EmulatorSilentClient", {"-e", "-"}, false, Reader::Silent},
    PacedCase{"TextServerSlowReader", {"-g", "-"}, true, Reader::Slow},
    PacedCase{"TextServerSilentClient", {"-g", "-"}, true, Reader::Silent}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
