// The Kolm quick reference that the IDE shows (resources/data/kolm.md) is
// enough to write a first script:
// - every example in it compiles for the emulator's board, at both
//   optimisation levels and without a warning; an example without `main` is
//   the body of a function, as the reference says;
// - every builtin function, the ones the editor's completion offers and the
//   ones the compiler knows, has an entry (a code span that begins with its
//   call, such as `delay(ms)`) and an example that calls or defines it;
// - every register of the emulator board's message block has an entry and
//   an example.
// The lists come from the completion's word list, the compiler's builtin
// table and the board package, so the reference cannot fall behind them.

#include "kolm_board_package.h"
#include "kolm_gen_context.h"
#include "qkolmextendedcompletionmodel.h"
#include "quick_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::string allExamples()
{
    std::string code;
    for (const Example &example : reference().examples)
        code += example.code;
    return code;
}

// --- Every example compiles -------------------------------------------------

using CompileCase = AtLevel<Example>;

class QuickReferenceExample : public ::testing::TestWithParam<CompileCase>
{
};

TEST_P(QuickReferenceExample, CompilesForTheEmulatorBoard)
{
    const CompileCase &c = GetParam();
    ScratchDir dir;
    const DriverRun run = compileExample(c.item, c.level, dir);
    EXPECT_EQ(run.status, 0) << "the example at line " << c.item.line << ":\n" << c.item.code << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos)
        << "the example at line " << c.item.line << ":\n" << c.item.code << run.err;
}

INSTANTIATE_TEST_SUITE_P(QuickReference, QuickReferenceExample,
                         ::testing::ValuesIn(atBothLevels(reference().examples)),
                         [](const ::testing::TestParamInfo<CompileCase> &info) {
                             return "line_" + std::to_string(info.param.item.line) + "_O" +
                                    std::to_string(info.param.level);
                         });

TEST(QuickReference, HasExamples)
{
    EXPECT_GE(reference().examples.size(), 5u);
}

// --- Every builtin function has an entry and an example ---------------------

std::vector<std::string> builtinFunctions()
{
    std::set<std::string> names;
    for (const QString &word : QKolmExtendedCompletionModel::builtins) {
        const std::string name = word.toStdString();
        if (KolmGenContext::internalFunctionDescr(name) || KolmGenContext::specialFunctionDescr(name))
            names.insert(name);
    }
    for (const _kolm_function_descr *entry = g_kolm_internal_funcs; entry->name; ++entry)
        names.insert(entry->name);
    return {names.begin(), names.end()};
}

class QuickReferenceBuiltin : public ::testing::TestWithParam<std::string>
{
};

TEST_P(QuickReferenceBuiltin, HasAnEntryAndAnExample)
{
    const std::string &name = GetParam();
    EXPECT_NE(reference().prose.find("`" + name + "("), std::string::npos) << name << " has no entry";
    EXPECT_TRUE(holdsName(allExamples(), name, '('))
        << name << " is in no example";
}

INSTANTIATE_TEST_SUITE_P(QuickReference, QuickReferenceBuiltin, ::testing::ValuesIn(builtinFunctions()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

TEST(QuickReference, KnowsTheBuiltinsOfTheCompletion)
{
    // The completion offers the builtins and the interrupt functions.
    const std::vector<std::string> names = builtinFunctions();
    for (const char *name : {"delay", "timer", "__enable_irq", "_msg", "memcmp"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// --- Every register of the message block has an entry and an example --------

std::vector<std::string> messageRegisters()
{
    KolmBoardPackageParser package;
    if (!package.parse(kBoardPackage))
        return {};
    return package.registers("MSG");
}

class QuickReferenceMessageRegister : public ::testing::TestWithParam<std::string>
{
};

TEST_P(QuickReferenceMessageRegister, HasAnEntryAndAnExample)
{
    const std::string name = "MSG." + GetParam();
    EXPECT_NE(reference().prose.find("`" + name + "`"), std::string::npos) << name << " has no entry";
    EXPECT_TRUE(holdsName(allExamples(), name))
        << name << " is in no example";
}

INSTANTIATE_TEST_SUITE_P(QuickReference, QuickReferenceMessageRegister, ::testing::ValuesIn(messageRegisters()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

TEST(QuickReference, KnowsTheMessageRegisters)
{
    const std::vector<std::string> names = messageRegisters();
    for (const char *name : {"TX", "RX", "SIZE", "ADDRESS", "PORT", "CAN_SEND"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

} // namespace
