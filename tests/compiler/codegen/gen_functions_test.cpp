/*
 * Tests of how KolmGenContext generates function definitions and calls: parameter slots, the bytes
 * written for script, forward and builtin calls, overload choice and mismatch messages, register
 * saving around nested calls, exits, halts and labels. The Calls fixture starts a generator
 * writing into a stringstream and defines functions whose parameters are all of kind N. Each call
 * follows the same order: beginFunctionCall, one push per argument with the last argument first,
 * then functionCall with the argument kinds. declareFunction opens a body that
 * endFunctionImplementation closes, and the tests compare what was written after an offset taken
 * with pos against expected bytes, or decode it.
 */
#include "gen_test_support.h"
#include "kolm_gen_context.h"
#include "kolm_opcodes.h"

#include <gtest/gtest.h>

using namespace kolm_isa;

namespace {

// Kind codes put into the argument-kind vectors given to declareFunction, functionCall and
// checkSignature.
constexpr int N = 11, I = 12, S = 17, A = 26;

class Calls : public ::testing::Test
{
protected:
    void SetUp() override { gen.begin(&out, false, false); }
    void define(const std::string &name, const std::vector<std::string> &params)
    {
        // Every parameter is declared with kind N; the forward flag is false.
        ASSERT_TRUE(gen.declareFunction(name, params, std::vector<int>(params.size(), N), false, &out, error)) << error;
    }
    void end()
    {
        ASSERT_TRUE(gen.endFunctionImplementation(&out, error)) << error;
    }
    // Decodes the written code starting at the given offset.
    std::vector<Decoded> code(uint32_t from) { return decode(out.str(), from); }

    KolmGenContext gen;
    std::stringstream out;
    std::string error;
};

TEST_F(Calls, ParameterSlotsAndDepth)
{
    define("f", {"a", "b"});
    // With two parameters localCount is 4: the parameters take slots from the last one, b at 2 and
    // a at 3, above slots 0 and 1.
    EXPECT_EQ(gen.currentFunction()->locals.at("b"), 2);
    EXPECT_EQ(gen.currentFunction()->locals.at("a"), 3);
    EXPECT_EQ(gen.currentFunction()->localCount, 4);
    end();
    define("main", {});
    // A function without parameters starts with no locals.
    EXPECT_EQ(gen.currentFunction()->localCount, 0);
}

TEST_F(Calls, ScriptCallPushesFrameAndArgumentsLastFirst)
{
    define("f", {"a", "b"});
    end();
    define("main", {});
    const uint32_t start = pos(out);
    ASSERT_TRUE(gen.beginFunctionCall("f", &out, error));
    ASSERT_TRUE(gen.pushFunctionParameter(2, &out)); // b
    ASSERT_TRUE(gen.pushFunctionParameter(1, &out)); // a
    ASSERT_TRUE(gen.functionCall("f", {N, N}, &out, error)) << error;
    // The expected bytes end with le32(36), f's entry, which is the offset at which the other
    // tests find the first function.
    EXPECT_EQ(bytesOf(out, start), cat({{0xE6, 5, 0xE6, 4, 0xE5}, le32(2), {0xE5}, le32(1), {0xE2}, le32(36), {4}}));
    // Once the call is written, the words pushed for it are no longer counted as locals.
    EXPECT_EQ(gen.currentFunction()->localCount, 0);
}

TEST_F(Calls, ForwardCallRecordsFixUpAndBuiltinRewinds)
{
    ASSERT_TRUE(gen.declareFunction("later", {"x"}, {N}, true, &out, error));
    EXPECT_TRUE(gen.functionForwardDeclared("later"));
    define("main", {});
    ASSERT_TRUE(gen.beginFunctionCall("later", &out, error));
    ASSERT_TRUE(gen.pushFunctionParameter(9, &out));
    const uint32_t callAt = pos(out);
    ASSERT_TRUE(gen.functionCall("later", {I}, &out, error)) << error;
    // Since later has no entry yet, the address field is left as 0xFFFFFFFF, to be patched when
    // later is defined.
    EXPECT_EQ(bytesOf(out, callAt), cat({{0xE2}, le32(0xFFFFFFFF), {3}}));

    const uint32_t builtinAt = pos(out);
    ASSERT_TRUE(gen.beginFunctionCall("delay", &out, error));
    ASSERT_TRUE(gen.pushFunctionParameter(100, &out));
    ASSERT_TRUE(gen.functionCall("delay", {N}, &out, error)) << error;
    ASSERT_TRUE(gen.beginFunctionCall("nop", &out, error));
    ASSERT_TRUE(gen.functionCall("nop", {}, &out, error)) << error;
    // The delay call writes its argument push and its own bytes, and the nop call adds a single
    // byte.
    EXPECT_EQ(bytesOf(out, builtinAt), cat({{0xE5}, le32(100), {0x50, 0xE7, 1, 0xFF}}));
}

// A builtin name, the argument kinds passed to it and the opcode the chosen overload must write.
struct BuiltinCase {
    const char *name;
    std::vector<int> kinds;
    uint8_t opcode;
};

class BuiltinMatch : public ::testing::TestWithParam<BuiltinCase> {};

TEST_P(BuiltinMatch, SelectsOverload)
{
    KolmGenContext gen;
    std::stringstream out;
    std::string error;
    ASSERT_TRUE(gen.declareFunction("main", {}, {}, false, &out, error));
    ASSERT_TRUE(gen.beginFunctionCall(GetParam().name, &out, error));
    // One push per argument; their values do not affect the chosen overload.
    for (size_t i = 0; i < GetParam().kinds.size(); ++i)
        ASSERT_TRUE(gen.pushFunctionParameter(0, &out));
    const uint32_t at = pos(out);
    ASSERT_TRUE(gen.functionCall(GetParam().name, GetParam().kinds, &out, error)) << error;
    const size_t n = GetParam().kinds.size();
    // With arguments, the opcode is followed by 0xE7 and the argument count, so memcmp with three
    // arguments expects 0x31, 0xE7, 3; without arguments the opcode stands alone.
    const Bytes expected = n ? Bytes{GetParam().opcode, 0xE7, uint8_t(n)} : Bytes{GetParam().opcode};
    EXPECT_EQ(bytesOf(out, at), expected);
    EXPECT_EQ(gen.currentFunction()->localCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Overloads, BuiltinMatch,
    ::testing::Values(BuiltinCase{"memcmp", {S, S, N}, 0x31}, BuiltinCase{"memcpy", {I, S, I}, 0x30},
                      BuiltinCase{"delay", {I}, 0x50}, BuiltinCase{"contains", {A, N}, 0x36},
                      BuiltinCase{"contains", {A, S, N}, 0x35}, BuiltinCase{"sprintf", {I, S, I}, 0x34},
                      BuiltinCase{"sprintf", {N, S, S, I, N}, 0x34}, BuiltinCase{"timer", {N, I}, 0x52},
                      BuiltinCase{"resume", {}, 0x54}, BuiltinCase{"halt", {}, 0xFE},
                      BuiltinCase{"__disable_irq", {}, 0xF1}, BuiltinCase{"__enable_irq", {}, 0xF2}));

struct MismatchCase {
    const char *name;
    std::vector<int> kinds;
    const char *error;
};

class BuiltinMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(BuiltinMismatch, ReportsNotes)
{
    KolmGenContext gen;
    std::stringstream out;
    std::string error;
    ASSERT_TRUE(gen.declareFunction("main", {}, {}, false, &out, error));
    const uint32_t at = pos(out);
    // A call whose kinds match no signature fails, sets the message and writes no bytes.
    EXPECT_FALSE(gen.functionCall(GetParam().name, GetParam().kinds, &out, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(pos(out), at);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, BuiltinMismatch,
    ::testing::Values(
        MismatchCase{"delay", {S},
                     "none of the builtin function signatures matched for delay; \nnote: candidate signature not "
                     "viable: expected 'immediate value' but argument is of type 'string literal (at 1); "},
        MismatchCase{"stoi", {N},
                     "none of the builtin function signatures matched for stoi; \nnote: candidate signature not "
                     "viable: expected 2 arguments, provided 1; "},
        MismatchCase{"contains", {A, A},
                     "none of the builtin function signatures matched for contains; \nnote: candidate signature not "
                     "viable: expected 3 arguments, provided 2; \nnote: candidate signature not viable: expected 3 "
                     "arguments, provided 2; \nnote: candidate signature not viable: expected 'immediate value' but "
                     "argument is of type 'static_array (at 2); "},
        MismatchCase{"sprintf", {S, S}, "none of the builtin function signatures matched for sprintf"},
        MismatchCase{"sprintf", {N}, "none of the builtin function signatures matched for sprintf"},
        MismatchCase{"_exti", {N},
                     "none of the special function signatures matched; \nnote: candidate signature not viable: "
                     "expected 2 arguments, provided 1; "},
        MismatchCase{"main", {}, "main cannot be called explicitly"},
        MismatchCase{"while", {}, "cannot call while - is a keyword"},
        MismatchCase{"nothing", {}, "implicit declaration of function nothing"}));

TEST_F(Calls, ScriptSignatureMessages)
{
    define("f", {"a", "b"});
    end();
    define("main", {});
    // Too few or too many arguments to a script function give a message that names both counts.
    EXPECT_FALSE(gen.functionCall("f", {N}, &out, error));
    EXPECT_EQ(error, "too few arguments to function 'f'; note: expected 2 arguments, provided 1");
    EXPECT_FALSE(gen.functionCall("f", {N, N, N}, &out, error));
    EXPECT_EQ(error, "too many arguments to function 'f'; note: expected 2 arguments, provided 3");
    EXPECT_FALSE(gen.functionCall("f", {N, S}, &out, error));
    // A kind mismatch gives only the note, with the 1-based position of the argument.
    EXPECT_EQ(error, "\nnote: candidate signature not viable: expected 'immediate value' but argument is of type "
                     "'string literal (at 2)");
    EXPECT_TRUE(gen.checkSignature("f", {I, N}));
    EXPECT_FALSE(gen.checkSignature("f", {N}));
    EXPECT_TRUE(gen.checkSignature("_exti", {N, I}));
    EXPECT_FALSE(gen.checkSignature("_exti", {N, S}));
    // memcpy rejects three N arguments, while the overload test accepts I, S, I.
    EXPECT_FALSE(gen.checkSignature("memcpy", {N, N, N}));
}

TEST_F(Calls, CallContextErrors)
{
    // Outside a function body no call can be started.
    EXPECT_FALSE(gen.beginFunctionCall("delay", &out, error));
    EXPECT_EQ(error, "cannot invoke a function here");
    define("main", {});
    EXPECT_FALSE(gen.beginFunctionCall("main", &out, error));
    EXPECT_EQ(error, "this function is not callable");
    EXPECT_FALSE(gen.beginFunctionCall("unknown", &out, error));
    EXPECT_EQ(error, "implicit declaration of function unknown");
    // A function cannot be declared inside main.
    EXPECT_FALSE(gen.declareFunction("inner", {}, {}, false, &out, error));
    EXPECT_EQ(error, "a function cannot be declared here");
    // None of the refused operations wrote anything: the stream still holds the 36 bytes present
    // before them.
    EXPECT_EQ(out.str().size(), 36u);
}

TEST_F(Calls, SpecialFunctionCallBeforeItsDefinition)
{
    define("main", {});
    ASSERT_TRUE(gen.beginFunctionCall("_msg", &out, error));
    const uint32_t callAt = pos(out);
    ASSERT_TRUE(gen.functionCall("_msg", {}, &out, error)) << error;
    // A call to _msg before its definition gets the same placeholder address as a forward call.
    EXPECT_EQ(bytesOf(out, callAt), cat({{0xE2}, le32(0xFFFFFFFF), {2}}));
}

// The tree's code for f(b + g(c)): f's frame words, b into r1, then the call
// of g saves r1 around it.
void nestedCall(KolmGenContext &gen, std::stringstream &out)
{
    std::string error;
    uint8_t r = 0;
    ASSERT_TRUE(gen.beginFunctionCall("f", &out, error));
    ASSERT_TRUE(gen.pullVariable("b", &out, error));
    // b is copied into a newly acquired register, which must survive the call of g.
    ASSERT_TRUE(gen.aquireRegisterAndCopy(&r, 0, &out));
    ASSERT_TRUE(gen.beginFunctionCall("g", &out, error));
    ASSERT_TRUE(gen.pullVariable("c", &out, error));
    ASSERT_TRUE(gen.pushFunctionRegParameter(0, &out, true));
    ASSERT_TRUE(gen.functionCall("g", {I}, &out, error)) << error;
    gen.write_math(OP_add, r, 0, &out);
    ASSERT_TRUE(gen.pushFunctionRegParameter(r, &out, true));
    // The register is released only after it has been pushed as f's argument.
    gen.releaseRegister(r, &out);
    ASSERT_TRUE(gen.functionCall("f", {N}, &out, error)) << error;
}

// sprintf(buf, fmt, a + f(1), b): the arguments are pushed last first, so b
// is on the stack when f is called with r1 held.
void builtinWithNestedCall(KolmGenContext &gen, std::stringstream &out)
{
    std::string error;
    uint8_t r = 0;
    ASSERT_TRUE(gen.beginFunctionCall("sprintf", &out, error));
    ASSERT_TRUE(gen.pullVariable("b", &out, error));
    ASSERT_TRUE(gen.pushFunctionRegParameter(0, &out, true));
    ASSERT_TRUE(gen.pullVariable("c", &out, error));
    ASSERT_TRUE(gen.aquireRegisterAndCopy(&r, 0, &out));
    ASSERT_TRUE(gen.beginFunctionCall("f", &out, error));
    ASSERT_TRUE(gen.pushFunctionParameter(1, &out));
    ASSERT_TRUE(gen.functionCall("f", {N}, &out, error)) << error;
    gen.write_math(OP_add, r, 0, &out);
    ASSERT_TRUE(gen.pushFunctionRegParameter(r, &out, true));
    gen.releaseRegister(r, &out);
    ASSERT_TRUE(gen.pushFunctionParameter(gen.placeLiteral("\"%d\""), &out));
    ASSERT_TRUE(gen.pullVariable("b", &out, error));
    ASSERT_TRUE(gen.pushFunctionRegParameter(0, &out, true));
    ASSERT_TRUE(gen.functionCall("sprintf", {I, S, N, I}, &out, error)) << error;
}

// A statement to generate, whether it runs in main or in h with one parameter, and the slot offset
// expected for the saved register.
struct SaveCase {
    const char *name;
    void (*statement)(KolmGenContext &, std::stringstream &);
    bool inMain;
    uint8_t wordsBeforeSave; // frame words, locals and pushes below the saved register
};

class SavedRegisterSlot : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SavedRegisterSlot, RestoredFromWhereItWasPushed)
{
    KolmGenContext gen;
    std::stringstream out;
    std::string error;
    // f and g each take one parameter and have an empty body.
    for (const char *name : {"f", "g"}) {
        ASSERT_TRUE(gen.declareFunction(name, {"x"}, {N}, false, &out, error));
        ASSERT_TRUE(gen.endFunctionImplementation(&out, error));
    }
    if (GetParam().inMain)
        ASSERT_TRUE(gen.declareFunction("main", {}, {}, false, &out, error));
    else
        ASSERT_TRUE(gen.declareFunction("h", {"p"}, {N}, false, &out, error));
    // base is the enclosing function's local count before b and c are declared.
    const uint8_t base = gen.currentFunction()->localCount;
    ASSERT_TRUE(gen.declareVariable("b", 0, &out));
    ASSERT_TRUE(gen.declareVariable("c", 0, &out));
    // The statement is generated twice to check that the saved slot and the local count do not
    // drift between statements.
    for (int round = 0; round < 2; ++round) {
        const uint32_t start = pos(out);
        GetParam().statement(gen, out);
        std::vector<Decoded> restores;
        for (const Decoded &d : decode(out.str(), start))
            if (d.opcode == OP_stos && d.operands[0] == REG_EBX)
                restores.push_back(d);
        ASSERT_EQ(restores.size(), 1u);
        EXPECT_EQ(restores[0].operands[1], base + GetParam().wordsBeforeSave) << "round " << round;
        // After each statement only b and c are left as extra locals.
        EXPECT_EQ(gen.currentFunction()->localCount, base + 2) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Statements, SavedRegisterSlot,
                         ::testing::Values(SaveCase{"nested_in_main", nestedCall, true, 4},
                                           SaveCase{"nested_in_function", nestedCall, false, 4},
                                           SaveCase{"sprintf_in_main", builtinWithNestedCall, true, 3},
                                           SaveCase{"sprintf_in_function", builtinWithNestedCall, false, 3}),
                         [](const ::testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

// With every pool register held, a call saves all three and hands them to
// its arguments; after the call each is loaded back from its slot and held
// again.
TEST_F(Calls, SavedRegistersAreFreeForTheArguments)
{
    define("f", {"x"});
    end();
    define("main", {});
    uint8_t held[3] = {};
    // All three pool registers are acquired before the call begins.
    for (uint8_t &r : held)
        ASSERT_TRUE(gen.aquireRegister(&r, &out));
    ASSERT_TRUE(gen.beginFunctionCall("f", &out, error));
    uint8_t r = 0;
    ASSERT_TRUE(gen.aquireRegister(&r, &out));
    // Inside the call the saved registers are free again, so the first acquired is REG_EBX.
    EXPECT_EQ(r, REG_EBX);
    gen.releaseRegister(r, &out);
    ASSERT_TRUE(gen.pushFunctionRegParameter(0, &out, true));
    const uint32_t callAt = pos(out);
    ASSERT_TRUE(gen.functionCall("f", {N}, &out, error)) << error;
    std::vector<std::pair<uint8_t, uint8_t>> reloads;
    for (const Decoded &d : code(callAt))
        if (d.opcode == OP_stos)
            reloads.emplace_back(d.operands[0], d.operands[1]);
    // After the call the three registers are loaded back from slots 0, 1 and 2 in order.
    EXPECT_EQ(reloads, (std::vector<std::pair<uint8_t, uint8_t>>{{REG_EBX, 0}, {REG_ECX, 1}, {REG_EDX, 2}}));
    // All three are held again, so acquiring another one fails.
    EXPECT_FALSE(gen.aquireRegister(&r, &out));
}

TEST_F(Calls, FunctionAddressAndExits)
{
    define("f", {});
    const uint32_t exitJump = pos(out);
    ASSERT_TRUE(gen.functionExit(&out));
    const uint32_t exit = pos(out);
    end();
    // The exit jumps to the offset right after it, where end() then writes 0xE4.
    EXPECT_EQ(bytesOf(out, exitJump), cat({{0xE1, 4}, le32(exit), {0xE4}}));
    define("main", {});
    const uint32_t at = pos(out);
    // pullFunctionAddress writes f's entry, 36; for an unknown name it fails and writes nothing,
    // as the bytes from at show.
    ASSERT_TRUE(gen.pullFunctionAddress("f", &out));
    EXPECT_FALSE(gen.pullFunctionAddress("none", &out));
    end();
    // main's body ends with 0xFE.
    EXPECT_EQ(bytesOf(out, at), cat({{0xE1, 0}, le32(36), {0xFE}}));
    // Once no function is open, functionExit fails.
    EXPECT_FALSE(gen.functionExit(&out));
}

TEST_F(Calls, ReturnInMainAtLevelOneHalts)
{
    gen.optimizeLevel = 1;
    define("main", {});
    ASSERT_TRUE(gen.functionExit(&out));
    end();
    // At level 1, a return in main and the end of main give a single 0xFE at 36.
    EXPECT_EQ(bytesOf(out, 36), (Bytes{0xFE}));
}

TEST_F(Calls, HaltKeptWhenCodeJumpsBehindIt)
{
    gen.optimizeLevel = 1;
    define("main", {});
    ASSERT_TRUE(gen.startIfElse(&out));
    ASSERT_TRUE(gen.functionExit(&out));
    gen.endIfElse(&out);
    end();
    // The second address, 46, is the offset of the second 0xFE, so both halts are kept.
    EXPECT_EQ(bytesOf(out, 36), cat({{0xE3}, le32(45), le32(46), {0xFE, 0xFE}}));
}

TEST_F(Calls, ForwardDeclarationAfterDefinitionKeepsEntry)
{
    define("f", {});
    end();
    ASSERT_TRUE(gen.declareFunction("f", {}, {}, true, &out, error));
    // Declaring f forward after its definition neither marks it forward nor moves its entry from
    // 36.
    EXPECT_FALSE(gen.functionForwardDeclared("f"));
    EXPECT_EQ(gen.function("f")->entry, 36u);
}

TEST_F(Calls, GotoErrorsAtEndOfBody)
{
    define("main", {});
    // A goto to an undeclared label is accepted when it is written; the error appears only when
    // the body ends.
    ASSERT_TRUE(gen.gotoLabel("nowhere", &out, error));
    EXPECT_FALSE(gen.endFunctionImplementation(&out, error));
    EXPECT_EQ(error, "label nowhereis not declared");
    // After that failure the function is still the current one.
    EXPECT_NE(gen.currentFunction(), nullptr);
}

} // namespace
