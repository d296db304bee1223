// The quick reference's examples give what their text says. An example
// states what `main` returns in a comment on its `return` line (`// 4 + 6
// + 10 + 14 = 34`): the one number after the comment's last "=", or its
// only number, with a remark in brackets (`(in C 40)`) left out. Each
// message it sends is stated in a comment `sends "abc"`.
// The table below holds the same statements: each row is checked against
// the text, and the example is run on halvane-kdb at both optimisation
// levels. Every example is in the table or in the list of those that state
// nothing, so a new example cannot go unchecked.
//
// The return value is the one a local run reports ("Return value: N"). A
// local run shows nothing of the messages a script sends; the text server
// mode (-g) writes each to its client as a "p" line, so the messages are
// read from there.

#include "child_process.h"
#include "kdb_program.h"
#include "network_process.h"
#include "quick_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What an example's text says it gives.
struct Stated {
    std::string example; // its name, from the heading above it
    std::optional<uint32_t> returns;
    std::vector<std::string> sends; // the messages, in order
};

void PrintTo(const Stated &stated, std::ostream *out)
{
    *out << '"' << stated.example << '"';
}

const std::vector<Stated> kStated = {
    {"Declarations", 34, {}},
    {"Byte buffers", 1284, {}},
    {"Byte buffers (2)", 1751, {}},
    {"Byte buffers (3)", 9, {}},
    {"Statements", 20, {}},
    {"Operators", 22, {}},
    {"Memory", std::nullopt, {"abc"}},
    {"Text and numbers", 4, {"BEEF is 48879, ok%"}},
    {"Arrays", 3, {}},
};

// The examples that state no result: they wait for messages without end,
// wait a minute (Time and timers), or say nothing of what they give.
const std::vector<std::string> kStateNothing = {
    "First scripts", "First scripts (2)", "Time and timers", "The machine",
    "Messages",      "Peripherals",       "Interrupt functions", "Preprocessor",
};

const Example *findExample(const std::string &name)
{
    for (const Example &example : reference().examples)
        if (example.name == name)
            return &example;
    return nullptr;
}

// The result a comment states: the number after its last "=", or, without
// "=", its only number. A bracket adds a remark ("(in C 40)") and is not
// read. None when that part holds no number or more than one.
std::optional<uint32_t> statedResult(const std::string &comment)
{
    const std::string text = comment.substr(0, comment.find('('));
    const size_t equals = text.rfind('=');
    const std::string result = equals == std::string::npos ? text : text.substr(equals + 1);
    const std::regex number("[0-9]+");
    const auto first = std::sregex_iterator(result.begin(), result.end(), number);
    if (std::distance(first, std::sregex_iterator()) != 1 || first->length() > 10)
        return std::nullopt;
    const unsigned long long value = std::stoull(first->str());
    if (value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

// Whether a `return` line of the code states the value in its comment.
bool statesReturn(const std::string &code, uint32_t value)
{
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);) {
        const size_t comment = line.find("//");
        if (comment != std::string::npos && holdsName(line.substr(0, comment), "return") &&
            statedResult(line.substr(comment + 2)) == value)
            return true;
    }
    return false;
}

// A test name from an example's name: "Byte buffers (2)" is Byte_buffers_2.
std::string identifier(const std::string &name)
{
    std::string id;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            id += c;
        else if (!id.empty() && id.back() != '_')
            id += '_';
    }
    if (!id.empty() && id.back() == '_')
        id.pop_back();
    return id;
}

TEST(QuickReference, EveryExampleStatesItsResultOrIsListedAsStatingNone)
{
    for (const Example &example : reference().examples) {
        const auto stated = std::count_if(kStated.begin(), kStated.end(),
                                          [&](const Stated &s) { return s.example == example.name; });
        const auto nothing = std::count(kStateNothing.begin(), kStateNothing.end(), example.name);
        EXPECT_EQ(stated + nothing, 1) << "the example \"" << example.name << "\" at line " << example.line;
    }
    for (const std::string &name : kStateNothing)
        EXPECT_NE(findExample(name), nullptr) << "no example \"" << name << "\"";
}

// A comment and the result it states.
struct StatedComment {
    const char *comment; // after the "//"
    std::optional<uint32_t> result;
};

void PrintTo(const StatedComment &row, std::ostream *out)
{
    *out << '"' << row.comment << '"';
}

class QuickReferenceComment : public ::testing::TestWithParam<StatedComment>
{
};

// One number is the stated result; the sums before it and the remark on C
// in brackets are not, so a text that states C's result is caught.
TEST_P(QuickReferenceComment, StatesOneResult)
{
    EXPECT_EQ(statedResult(GetParam().comment), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(QuickReference, QuickReferenceComment,
                         ::testing::Values(StatedComment{" 4 + 6 + 10 + 14 = 34", 34},
                                           StatedComment{" 1234 + '2' = 1284", 1284},
                                           StatedComment{" 9", 9},
                                           StatedComment{" 0 + 20 = 20 (in C 40)", 20},
                                           StatedComment{" 2 * 10 + 2 = 22 (in C 20)", 22},
                                           StatedComment{" 0 + 20 = 40 (in C 40)", 40},
                                           StatedComment{" 2 * 10 + 0 = 20 (in C 22)", 20},
                                           StatedComment{" 20 (in C 40)", 20},
                                           StatedComment{" a = b", std::nullopt},
                                           StatedComment{" 4 or 5", std::nullopt},
                                           StatedComment{" x = 4 or 5", std::nullopt},
                                           StatedComment{" 99999999999", std::nullopt},
                                           StatedComment{" nothing", std::nullopt}));

class QuickReferenceStatement : public ::testing::TestWithParam<Stated>
{
};

TEST_P(QuickReferenceStatement, IsInTheText)
{
    const Stated &s = GetParam();
    const Example *example = findExample(s.example);
    ASSERT_NE(example, nullptr) << "no example \"" << s.example << "\"";
    if (s.returns) {
        EXPECT_TRUE(statesReturn(example->code, *s.returns))
            << "no return line states " << *s.returns << ":\n" << example->code;
    }
    for (const std::string &message : s.sends)
        EXPECT_NE(example->code.find("sends \"" + message + "\""), std::string::npos)
            << "the example does not state that it sends \"" << message << "\":\n" << example->code;
}

INSTANTIATE_TEST_SUITE_P(QuickReference, QuickReferenceStatement, ::testing::ValuesIn(kStated),
                         [](const ::testing::TestParamInfo<Stated> &info) {
                             return identifier(info.param.example);
                         });

// The messages the script sends, up to the final line of the text server.
// Its "p" lines write LF as CR; the stated messages hold no line break.
struct Sent {
    std::vector<std::string> messages;
    bool ended = false; // the script ran to its end
};

Sent sentMessages(const std::string &image)
{
    Sent sent;
    NetworkProcess server;
    if (!server.start({"-g", image}))
        return sent;
    for (std::string line = server.connection->line(); !line.empty(); line = server.connection->line()) {
        if (line[0] == 'p')
            sent.messages.push_back(line.substr(1, line.size() - 2));
        if (line[0] == 'Q') {
            sent.ended = server.child->wait(10000).status == 0;
            break;
        }
    }
    return sent;
}

using RunCase = AtLevel<Stated>;

void PrintTo(const RunCase &c, std::ostream *out)
{
    *out << '"' << c.item.example << "\" at -O" << c.level;
}

class QuickReferenceResult : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(QuickReferenceResult, IsTheStatedOne)
{
    const RunCase &c = GetParam();
    const Example *example = findExample(c.item.example);
    ASSERT_NE(example, nullptr) << "no example \"" << c.item.example << "\"";
    ScratchDir dir;
    const DriverRun build = compileExample(*example, c.level, dir);
    ASSERT_EQ(build.status, 0) << build.err;
    const std::string image = dir.path("example.kcs");
    if (c.item.returns) {
        const ChildResult run = runChild({kProgram, image});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(endsWith(run.err, "Return value: " + std::to_string(*c.item.returns) + "\n")) << run.err;
    }
    if (!c.item.sends.empty()) {
        const Sent sent = sentMessages(image);
        EXPECT_TRUE(sent.ended);
        EXPECT_EQ(sent.messages, c.item.sends);
    }
}

INSTANTIATE_TEST_SUITE_P(QuickReference, QuickReferenceResult, ::testing::ValuesIn(atBothLevels(kStated)),
                         [](const ::testing::TestParamInfo<RunCase> &info) {
                             return identifier(info.param.item.example) + "_O" +
                                    std::to_string(info.param.level);
                         });

} // namespace
