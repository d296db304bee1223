// halvane-kdb in emulator mode with a script that sends messages as fast
// as it runs and a client that reads them slowly: the program paces the
// script by its client, as a device's link paces its script, so the client
// keeps its connection and receives every message, in order.

#include "image_builder.h"
#include "kolm_p.h"
#include "network_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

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

// Undoes the SLIP framing of the bytes received, frame by frame.
class FrameReader
{
public:
    // Feeds bytes; complete frames go to frames.
    void feed(const char *bytes, size_t length, std::vector<std::string> &frames)
    {
        for (size_t i = 0; i < length; ++i) {
            const uint8_t b = uint8_t(bytes[i]);
            if (b == 0xC0) {
                if (!m_frame.empty())
                    frames.push_back(m_frame);
                m_frame.clear();
                m_escaped = false;
            } else if (b == 0xDB) {
                m_escaped = true;
            } else {
                m_frame += char(m_escaped ? (b == 0xDC ? 0xC0 : 0xDB) : b);
                m_escaped = false;
            }
        }
    }

private:
    std::string m_frame;
    bool m_escaped = false;
};

uint32_t messageCounter(const std::string &frame)
{
    return uint32_t(uint8_t(frame[6])) | uint32_t(uint8_t(frame[7])) << 8 | uint32_t(uint8_t(frame[8])) << 16
        | uint32_t(uint8_t(frame[9])) << 24;
}

TEST(PacedClient, SlowReaderKeepsItsConnectionAndGetsEveryMessageInOrder)
{
    NetworkProcess program;
    ASSERT_TRUE(program.start({"-e", "-"}, countingImage()));
    const int fd = program.connection->fd();
    ASSERT_EQ(send(fd, kStartRequest.data(), kStartRequest.size(), MSG_NOSIGNAL), ssize_t(kStartRequest.size()));

    // A few kilobytes every few milliseconds: far slower than the script
    // sends, for longer than the program would wait for a client that does
    // not read at all.
    FrameReader reader;
    uint32_t expected = 0;
    bool closed = false;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(7);
    while (Clock::now() < end && !closed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        char bytes[2048];
        const ssize_t n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            closed = true;
            break;
        }
        if (n < 0)
            continue;
        std::vector<std::string> frames;
        reader.feed(bytes, size_t(n), frames);
        for (const std::string &frame : frames) {
            if (frame.size() != kMessageFrame)
                continue;
            ASSERT_EQ(messageCounter(frame), expected) << "a message was lost or came out of order";
            ++expected;
        }
    }
    EXPECT_FALSE(closed) << "the program dropped its client after " << expected << " messages";
    EXPECT_GT(expected, 1000u);
}

} // namespace
