// halvane-kdb as a process: return values, exit statuses with their
// messages, version and help texts.

#include "child_process.h"
#include "free_port.h"
#include "kdb_images.h"
#include "kdb_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One local run. When viaStdin is set, the image is fed on standard input with the argument "-";
// otherwise it is written to a file.
struct RunCase {
    const char *name;
    std::string image;
    bool viaStdin;
    std::string report; // last line on standard error
};

class LocalRun : public ::testing::TestWithParam<RunCase> {};

// A run that ends in a crash still exits with 0; only the report line tells the outcomes apart.
// Nothing at all goes to standard output.
TEST_P(LocalRun, ReportsTheReturnValueAndExitsWithZero)
{
    const RunCase &c = GetParam();
    TempDir dir;
    const ChildResult r = c.viaStdin ? runChild(command({"-"}), c.image)
                                     : runChild(command({dir.write("image.kcs", c.image)}));
    // This is checked first so that a hung run fails here rather than with a misleading status.
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(endsWith(r.err, c.report)) << r.err;
    EXPECT_EQ(r.out, "");
}

// 0xFFFFFFFF is reported as 4294967295, so the return value is printed unsigned. A crash puts the
// segmentation fault message just before "null [crashed]".
INSTANTIATE_TEST_SUITE_P(Table, LocalRun, ::testing::Values(
    RunCase{"File", returningImage(42), false, "Return value: 42\n"},
    RunCase{"Stdin", returningImage(42), true, "Return value: 42\n"},
    RunCase{"Unsigned", returningImage(0xFFFFFFFF), false, "Return value: 4294967295\n"},
    RunCase{"Crash", crashingImage(), false,
            "asm error: segmentation fault at 0x00000033\nReturn value: null [crashed]\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LocalRun, NoArgumentReadsStandardInput)
{
    // With no argument at all, the image is read from standard input. Standard error then holds
    // only the return line.
    const ChildResult r = runChild(command({}), returningImage(7));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Return value: 7\n");
}

TEST(LocalRun, VerboseEndsWithTheMachineStackAndRam)
{
    TempDir dir;
    // With the image in a file, the verbose console reads its commands from the empty standard
    // input and quits before the first step. That is why EAX and the return value are 0 and not 5.
    const ChildResult r = runChild(command({"--verbose", dir.write("image.kcs", returningImage(5))}));
    EXPECT_EQ(r.status, 0);
    // 43 is the size of the image returningImage builds.
    EXPECT_NE(r.err.find("Input file size 43 bytes\n"), std::string::npos) << r.err;
    const size_t report = r.err.find("EOF / HLT\nContext:\n%EAX\t0\t%EBX\t0\n");
    ASSERT_NE(report, std::string::npos) << r.err;
    // These searches start at the final report, so they match its Flags, Stack and RAM sections
    // and not anything printed earlier.
    EXPECT_NE(r.err.find("Flags:\n\tError:\t0\n\tSEGV:\tclear", report), std::string::npos);
    EXPECT_NE(r.err.find("Stack:\n 0x00000000", report), std::string::npos);
    EXPECT_NE(r.err.find("RAM:\n 0x00  0x00", report), std::string::npos);
    EXPECT_TRUE(endsWith(r.err, "Return value: 0\n"));
}

TEST(LocalRun, VerboseWithTheImageOnStandardInputRunsWithoutTheConsole)
{
    // Standard input holds only the image: no console can read commands
    // there, so the script runs to its end and returns its own value.
    const ChildResult r = runChild(command({"--verbose", "-"}), returningImage(6));
    EXPECT_EQ(r.status, 0);
    // rfind(…, 0) == 0 tests that standard error starts with this text. "Reading from stdin" has
    // no line break before the report.
    EXPECT_EQ(r.err.rfind("Reading from stdinEOF / HLT\nContext:\n%EAX\t6\t", 0), 0u) << r.err;
    EXPECT_EQ(r.out.rfind("Executing code:\n", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find(">>>>STEP"), std::string::npos) << r.out;
    EXPECT_TRUE(endsWith(r.err, "Return value: 6\n"));
}

// ---------------------------------------------------------------- exit statuses

struct ExitCase {
    // These fields describe one failing or edge-case invocation. Exit statuses seen in the table
    // are: 1 for a command line error, 2 for unreadable input, 3 for input under 36 bytes, 4 for
    // an unwritable output, and 5 for failed initialization.
    const char *name;
    std::vector<std::string> args; // "@image" is replaced by the image's path
    std::string image;
    std::string input;             // standard input
    int status;
    std::string message;           // last line on standard error; "@" the image's path
};

class ExitStatus : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitStatus, EndsWithItsMessage)
{
    const ExitCase &c = GetParam();
    TempDir dir;
    const std::string image = dir.write("image.kcs", c.image);
    std::vector<std::string> args;
    for (const std::string &a : c.args)
        args.push_back(a == "@image" ? image : a.rfind("@dir", 0) == 0 ? dir.path("") + a.substr(std::min<size_t>(5, a.size())) : a);
    std::string message = c.message;
    // Only the first '@' in the message is replaced.
    if (size_t at = message.find('@'); at != std::string::npos)
        message.replace(at, 1, dir.path(""));
    // c.input becomes standard input, which matters for the "-" and "-d" cases that read the image
    // from there.
    const ChildResult r = runChild(command(args), c.input);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(endsWith(r.err, message)) << r.err;
}

std::string badMagicImage()
{
    std::string image = returningImage(1);
    // The third byte is zeroed, so the header fails the check that the table expects to end in
    // status 5.
    image[2] = '\x00';
    return image;
}

// A header-only image runs, crashes and exits with 0. In clustered flags such as "-dq", the bad
// letter is named on its own. With "-djx" and empty standard input, the short input is reported
// with status 3 ahead of the option conflict.
INSTANTIATE_TEST_SUITE_P(Table, ExitStatus, ::testing::Values(
    ExitCase{"Missing", {"@dir/none.kcs"}, "", "", 2, "Input file @none.kcs is not readable\n"},
    ExitCase{"Directory", {"@dir"}, "", "", 2, "Input file @ is not readable\n"},
    ExitCase{"Short", {"@image"}, std::string(35, 'x'), "", 3, "File is invalid - at least 36 bytes expected\n"},
    ExitCase{"ShortStdin", {"-"}, "", std::string(35, 'x'), 3, "Input is invalid - at least 36 bytes expected\n"},
    ExitCase{"EmptyStdinDisassembler", {"-d"}, "", "", 3, "Input is invalid - at least 36 bytes expected\n"},
    ExitCase{"HeaderOnly", {"@image"}, ImageBuilder().build(), "", 0, "Return value: null [crashed]\n"},
    ExitCase{"Unwritable", {"-o", "@dir/no/such/file", "@image"}, returningImage(1), "", 4,
             "Cannot write to @no/such/file\n"},
    ExitCase{"BadMagic", {"@image"}, badMagicImage(), "", 5, "Initialization failed with code 3\n"},
    ExitCase{"UnknownLong", {"--bogus", "@image"}, "", "", 1, "Unknown option 'bogus'.\n"},
    ExitCase{"UnknownShort", {"-dq"}, "", "", 1, "Unknown option 'q'.\n"},
    ExitCase{"MissingLong", {"@image", "--output"}, "", "", 1, "Missing value after '--output'.\n"},
    ExitCase{"MissingShort", {"@image", "-l"}, "", "", 1, "Missing value after '-l'.\n"},
    ExitCase{"Unexpected", {"--verbose=1"}, "", "", 1, "Unexpected value after '--verbose'.\n"},
    ExitCase{"JsonAndXml", {"-d", "-j", "-x", "@image"}, returningImage(1), "", 1,
             "JSON and XML options are mutually exclusive\n"},
    ExitCase{"JsonAndXmlNoInput", {"-djx"}, "", "", 3, "Input is invalid - at least 36 bytes expected\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExitStatus, CommandLineErrorIsTheOnlyOutput)
{
    // "--port" without a value fails in option parsing. Nothing is written to standard output, and
    // standard error holds only the reason.
    const ChildResult r = runChild(command({"--port"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Missing value after '--port'.\n");
    EXPECT_EQ(r.out, "");
}

// A network mode on a port that another socket listens on ends at once:
// the reason on standard error and its own exit status, no return value.
class PortTaken : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(PortTaken, SaysSoAndEndsWithStatusSeven)
{
    TempDir dir;
    int port = 0;
    // The holder socket is bound to a free loopback port and listens on it until the run is over,
    // so the program's own listen on that port must fail.
    const int holder = boundLoopbackSocket(&port);
    ASSERT_NE(port, 0);
    ASSERT_EQ(listen(holder, 1), 0);
    std::vector<std::string> args{"-p", std::to_string(port)};
    for (const std::string &a : GetParam())
        args.push_back(a == "@image" ? dir.write("image.kcs", returningImage(1)) : a);
    const ChildResult r = runChild(command(args));
    close(holder);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 7);
    // The reason is followed by the system's error text for the port being in use.
    EXPECT_EQ(r.err, "cannot listen on port " + std::to_string(port) + ": Address already in use\n");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Modes, PortTaken, ::testing::Values(
    std::vector<std::string>{"-e"},
    std::vector<std::string>{"-g", "@image"}),
    [](const auto &info) { return std::string(info.index == 0 ? "Emulator" : "TextServer"); });

// ---------------------------------------------------------------- option forms

// The output option in each of its forms sends the verbose start of a run
// to the file; a value that begins with "-" is still a value.
class OutputOption : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(OutputOption, WritesTheRunToTheFile)
{
    TempDir dir;
    std::vector<std::string> args{"--verbose", dir.write("image.kcs", returningImage(3))};
    for (const std::string &a : GetParam())
        args.push_back(a == "@out" ? dir.path("-out.txt") : a == "-o@out" ? "-o" + dir.path("-out.txt")
                       : a == "--output=@out" ? "--output=" + dir.path("-out.txt") : a);
    const ChildResult r = runChild(command(args));
    EXPECT_EQ(r.status, 0);
    const std::string written = TempDir::read(dir.path("-out.txt"));
    // The file must start with the verbose "Executing code:" header and the context that follows
    // it. Only the start is compared.
    EXPECT_EQ(written.rfind("Executing code:\nmain\texti\tmsg\n24\t0\t0\nsegv\tack\tbss\n0\t0\t0\nContext:\n", 0), 0u)
        << written;
    // Standard input is empty: the console quits before the first step.
    EXPECT_TRUE(endsWith(r.err, "Return value: 0\n"));
}

INSTANTIATE_TEST_SUITE_P(Forms, OutputOption, ::testing::Values(
    std::vector<std::string>{"--output=@out"},
    std::vector<std::string>{"--output", "@out"},
    std::vector<std::string>{"-o", "@out"},
    std::vector<std::string>{"-o@out"}));

// A cluster of flags ends in an option that takes the next argument.
TEST(OutputOption, ClusteredFlagsAndValue)
{
    TempDir dir;
    const std::string listing = dir.path("listing.txt");
    // In "-dxo", d and x are flags and o takes the next argument as its value. The disassembler
    // run leaves standard error empty, with no return line.
    const ChildResult r = runChild(command({"-dxo", listing, dir.write("image.kcs", returningImage(3))}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::exists(listing));
}

TEST(OutputOption, DashSendsOutputAndLogToStandardOutput)
{
    TempDir dir;
    // With "-" as the output, the run's error messages go to standard output. The return value
    // line still goes to standard error.
    const ChildResult r = runChild(command({"-o", "-", dir.write("image.kcs", crashingImage())}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "asm error: division by zero\nasm error: segmentation fault at 0x00000033\n");
    EXPECT_EQ(r.err, "Return value: null [crashed]\n");
}

// ---------------------------------------------------------------- texts

const char kVersionLine[] = "halvane-kdb 0.5.0 (c) the Kolm developers\n";

TEST(Texts, Version)
{
    // The short and long forms print the same line to standard output and exit with 0.
    for (const char *option : {"--version", "-v"}) {
        const ChildResult r = runChild(command({option}));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, kVersionLine);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Texts, Help)
{
    // --help is printed and the program exits with 0. The unknown option after it is not reported,
    // and -d before it changes nothing in the text.
    const ChildResult r = runChild(command({"-d", "--help", "--bogus"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(kVersionLine) + "Usage: " + kProgram + " [options]\n"
        "Kolm Debugger (halvane).\nOptions:\n"
        " -v, --version      \tDisplays version information.\n"
        " -h, --help         \tDisplays help on commandline options.\n"
        " -d, --disassembler \tRun in disassembler mode.\n"
        " -j, --json         \tFormat disassembler output as a JSON document\n"
        " -x, --xml          \tFormat disassembler output as a XML document\n"
        " -o, --output <file>\tPrint program output to <file> instead of stderr\n"
        " -g, --server       \tRun in gdbserver mode\n"
        " -e, --emulator     \tRun in emulator mode\n"
        " -p, --port <port>  \tServer/emulator port (default: 5542)\n"
        " -l, --level <level>\tLog verbosity level (error*/warn/info)\n"
        " --no-core          \tDo not log core-specific messages\n"
        " --log-hal          \tLog hal specific messages\n"
        " --log-emu          \tLog emulator specific messages\n"
        " --log-net          \tLog network specific messages\n"
        " --verbose          \tVerbose output.\n"
        "\nHome page: https://kolm.dev\n");
}

} // namespace
