// The text server's line splitting, fed as the server feeds it: bytes
// arrive in pieces into a bounded buffer, the splitter takes what it can,
// and each command it completes is carried out before the next is taken.

#include "kdb_server.h"
#include "kdb_text_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The commands split from the bytes, as "letter:argument", when they arrive
// in pieces of at most `piece` bytes. Between pieces the splitter leaves no
// more than a final CR buffered, so a line of any length passes through
// the server's fixed receive buffer.
std::vector<std::string> split(const std::string &bytes, size_t piece)
{
    gdb_text_cmd = KdbTextCommand{};
    std::vector<std::string> commands;
    std::string buffered;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        buffered += bytes.substr(at, piece);
        EXPECT_LE(buffered.size(), size_t(KDBServer::kReceiveBufferSize));
        for (;;) {
            const int used =
                gdb_text_cmd_process(reinterpret_cast<const uint8_t *>(buffered.data()), int(buffered.size()));
            buffered.erase(0, size_t(used));
            if (gdb_text_cmd.pending) {
                const std::string argument(gdb_text_cmd.argument, size_t(gdb_text_cmd.length));
                EXPECT_EQ(gdb_text_cmd.argument[gdb_text_cmd.length], '\n');
                commands.push_back(char(gdb_text_cmd.letter) + (":" + argument));
                gdb_text_cmd.pending = false;
                gdb_text_cmd.length = 0;
            } else if (used == 0) {
                break;
            }
        }
        EXPECT_LE(buffered.size(), 1u) << "after byte " << at + piece;
    }
    return commands;
}

struct SplitCase {
    const char *name;
    std::string bytes;
    std::vector<std::string> commands;
};

class TextLineSplit : public ::testing::TestWithParam<std::tuple<SplitCase, size_t>> {};

TEST_P(TextLineSplit, TakesEachLineWhateverItsPieces)
{
    const SplitCase &c = std::get<0>(GetParam());
    EXPECT_EQ(split(c.bytes, std::get<1>(GetParam())), c.commands);
}

const std::string k1023(1023, 'a');

INSTANTIATE_TEST_SUITE_P(Table, TextLineSplit, ::testing::Combine(::testing::Values(
    SplitCase{"Plain", "Mabc\n", {"M:abc"}},
    SplitCase{"CrIsLineFeed", "Mab\rc\n", {"M:ab\nc"}},
    SplitCase{"CrCrIsCr", "Ma\r\r\n", {"M:a\r"}},
    SplitCase{"FinalCrDropped", "Mab\r\n", {"M:ab"}},
    SplitCase{"LeadingAndTrailingLineFeeds", "\n\nC\n\nP\n", {"C:", "P:"}},
    SplitCase{"ArgumentOf1023Kept", "M" + k1023 + "\nr\n", {"M:" + k1023, "r:"}},
    SplitCase{"RestOfALongLineDiscarded", "M" + k1023 + std::string(100000, 'X') + "\nr\n", {"M:" + k1023, "r:"}},
    SplitCase{"EscapedLongLine", "M" + std::string(5000, '\r') + "\nr\n", {"M:" + std::string(1023, '\r'), "r:"}}),
    ::testing::Values(size_t(1), size_t(7), size_t(KDBServer::kReceiveBufferSize))),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_pieces" + std::to_string(std::get<1>(info.param));
    });

} // namespace
