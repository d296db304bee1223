// The quick reference's library calls name the arguments the compiler
// takes: every call written with its arguments in the reference matches
// the argument count of one of the builtin's overloads.

#include "kolm_gen_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Cuts the reference from the "## Library calls" heading up to the next "## " heading, or to the
// end when none follows. Without the heading it returns an empty string, which the test's count
// assertion then rejects.
std::string librarySection()
{
    std::ifstream in(KOLM_REFERENCE_FILE);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t begin = all.find("## Library calls");
    const size_t end = all.find("\n## ", begin + 1);
    return begin == std::string::npos ? std::string() : all.substr(begin, end - begin);
}

// Walks the table until an entry with null args, which must end it, and answers whether any entry
// has exactly count arguments.
bool takes(const _kolm_builtin_args *overloads, size_t count)
{
    for (; overloads->args; ++overloads)
        if (overloads->count == count)
            return true;
    return false;
}

// The calls written in code spans: `name(a, b[, c])`.
std::vector<std::string> callSpans(const std::string &text)
{
    std::vector<std::string> calls;
    for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open + 1)) {
        const size_t close = text.find('`', open + 1);
        if (close == std::string::npos)
            break;
        const std::string span = text.substr(open + 1, close - open - 1);
        const size_t paren = span.find('(');
        const auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        // Keeps a span only if a nonempty name of letters, digits and underscores comes before the
        // first '(' and the span ends in ')': "f(x)" passes, but "(x)" and "a + f(x)" do not.
        if (paren != std::string::npos && paren > 0 && span.back() == ')' &&
            std::all_of(span.begin(), span.begin() + paren, isNameChar))
            calls.push_back(span);
        // Skipping to the closing backtick keeps it from opening the next span.
        open = close;
    }
    return calls;
}

TEST(QuickReference, LibraryCallsHaveTheArgumentsTheCompilerTakes)
{
    const std::vector<std::string> calls = callSpans(librarySection());
    ASSERT_GE(calls.size(), 6u);
    for (const std::string &call : calls) {
        const size_t paren = call.find('(');
        const std::string args = call.substr(paren + 1, call.size() - paren - 2);
        const _kolm_builtin_args *overloads = KolmGenContext::internalFunctionDescr(call.substr(0, paren));
        ASSERT_NE(overloads, nullptr) << call;
        // `name(...)` takes a variable count.
        if (args == "...")
            continue;
        const size_t optionalAt = args.find('[');
        const std::string required = args.substr(0, optionalAt);
        // The commas before '[' count the required arguments: "a, b[, c]" gives 2, and an overload
        // of 3 is then checked as well. An empty list, as in "f()", gives 0.
        const size_t count = required.empty() ? 0 : std::count(required.begin(), required.end(), ',') + 1;
        EXPECT_TRUE(takes(overloads, count)) << call << ": no overload of " << count << " arguments";
        if (optionalAt != std::string::npos) {
            EXPECT_TRUE(takes(overloads, count + 1)) << call << ": no overload of " << count + 1 << " arguments";
        }
    }
}

} // namespace
