// The line preprocessor: conditional directives decide which lines reach
// the scanner; #define, #undef and #include lines are checked, recorded and
// passed on in a plain form. Every line that does not reach the scanner is
// recorded in the line mapping.

#include "lexer.h"

#include "console_printer.h"
#include "kolm_gen_context.h"
#include "preprocessor_directives.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kolm {

namespace {

// Lines enter through preprocess_stream, which resets all per-file state and hands each non-empty
// line to processInputLine. That function sends lines starting with # to processMacro and writes
// or drops all others according to linesActive. Conditional directives go to processConditional,
// which keeps a stack of groups in conditionals; each #if, #elif or #else adds a branch with its
// own active flag. #define, #undef and #include go to processPassedOn. Every line is either
// written by writeLine or dropped by dropLine, and these two build replace_ops from runs of
// dropped lines. input_line is the 0-based index of the current line, and output_line is the count
// of lines written so far.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The directive without a trailing // comment (outside quotes), blanks and
// carriage return.
std::string stripTail(const std::string &directive)
{
    // Scans once: inside quotes a backslash skips the next byte, so an escaped quote does not end
    // the string, and the first // outside quotes marks the cut. For `#include "a//b" // note` the
    // result is `#include "a//b"`.
    bool quoted = false;
    size_t end = directive.size();
    for (size_t i = 0; i < directive.size(); ++i) {
        const char c = directive[i];
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '/' && i + 1 < directive.size() && directive[i + 1] == '/') {
            end = i;
            break;
        }
    }
    // Trailing spaces, tabs, CR, VT and FF are trimmed back from the cut point, never past the
    // start.
    while (end > 0 && (directive[end - 1] == ' ' || directive[end - 1] == '\t' || directive[end - 1] == '\r' ||
                       directive[end - 1] == '\v' || directive[end - 1] == '\f'))
        --end;
    return directive.substr(0, end);
}

} // namespace

// A branch is active only when the group's enclosing region is active, it is an #else or its
// condition holds, and no earlier branch of the group was taken; #if 0, #elif 1, #elif 1, #else
// gives inactive, active, inactive, inactive. Always returns true.
bool PreprocessorConditional::startBranch(int line, int outputLine, bool condition, bool isElse)
{
    const bool active = enclosing_active && (isElse || condition) && !taken;
    if (active)
        taken = true;
    branches.push_back({line, outputLine, active});
    return true;
}

bool Compiler::preprocess_stream(std::istream &in, std::ostream &out, const std::string &name)
{
    // The defines map is not cleared here, while local defines, open groups and the line mapping
    // start empty for each stream.
    file_name = name;
    replace_ops.clear();
    local_defines.clear();
    conditionals.clear();
    input_line = 0;
    output_line = 0;
    removed_count = 0;
    output_bytes = 0;

    std::string line;
    // The size limit is checked before each line, so reading stops as soon as the written bytes no
    // longer fit.
    while (sourceFits() && std::getline(in, line)) {
        // Many editors start a UTF-8 file with a byte-order mark; it marks
        // the encoding and is no text of the source. Anywhere else the
        // bytes stay and the scanner refuses them.
        if (input_line == 0 && line.compare(0, sizeof(kByteOrderMark) - 1, kByteOrderMark) == 0)
            line.erase(0, sizeof(kByteOrderMark) - 1);
        // An empty line is written even inside an inactive region, so it never starts or extends a
        // run of removed lines.
        if (line.empty())
            writeLine(line, out);
        else if (!processInputLine(line, out))
            return false;
        ++input_line;
    }
    // Reaching here with sourceFits false means the loop stopped on size, not at end of input.
    if (!sourceFits())
        return preprocessorError("%s:%d: source too large after includes\n");
    // A stream that fails part-way (an I/O error, memory running out for a
    // line) is no shorter source.
    if (in.bad())
        return readError(std::strerror(EIO));
    // An open group reports the line of its opening directive, taken from the first branch of the
    // innermost group and made 1-based.
    if (!conditionals.empty()) {
        console_output("kcc", "error", CONSOLE_RED, "%s:%d: unterminated #if\n", file_name.c_str(),
                       conditionals.back().branches.front().line + 1);
        error_flag = true;
        return false;
    }
    // The written byte count is passed on only when the whole stream succeeded.
    if (context)
        context->countSource(output_bytes);
    return true;
}

bool Compiler::sourceFits() const
{
    // Without a context there is no limit.
    return !context || context->sourceFits(1, output_bytes);
}

bool Compiler::readError(const std::string &reason)
{
    console_output("kcc", "error", CONSOLE_RED, "Cannot read %s: %s\n", file_name.c_str(), reason.c_str());
    error_flag = true;
    return false;
}

bool Compiler::processInputLine(const std::string &line, std::ostream &out)
{
    // Only spaces and tabs may come before the #, and the directive is passed on from the #
    // onward.
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '#')
        return processMacro(line.substr(first), out);
    if (linesActive())
        writeLine(line, out);
    else
        dropLine();
    return true;
}

bool Compiler::processMacro(const std::string &directive, std::ostream &out)
{
    const std::string text = stripTail(directive);
    std::string word;
    // A directive with no readable word is an error in an active region but is dropped silently in
    // an inactive one.
    if (!directive::word(text, &word)) {
        if (!linesActive()) {
            dropLine();
            return true;
        }
        return preprocessorError("%s:%d: invalid preprocessor directive %s\n", text);
    }
    // Conditional directives are dropped from the output but are still handled inside inactive
    // regions, because the nesting must be tracked there too.
    if (word == "if" || word == "ifdef" || word == "ifndef" || word == "elif" || word == "else" ||
        word == "endif") {
        dropLine();
        return processConditional(word, text);
    }
    // Any other directive inside an inactive region is dropped without being checked.
    if (!linesActive()) {
        dropLine();
        return true;
    }
    return processPassedOn(word, text, out);
}

bool Compiler::processConditional(const std::string &word, const std::string &directive)
{
    // Inside an inactive region only the nesting counts.
    const bool enclosing = word == "if" || word == "ifdef" || word == "ifndef"
                               ? linesActive()
                               : conditionals.empty() || conditionals.back().enclosing_active;
    if (word == "else" || word == "endif") {
        // Extra text after #else or #endif is an error only where the enclosing region is active.
        if (enclosing && !directive::bare(directive, word.c_str()))
            return preprocessorError("%s:%d: invalid preprocessor directive %s\n", directive);
        return word == "else" ? processMacroElse() : processMacroEndif();
    }
    bool condition = false;
    // Conditions are not evaluated in inactive regions, so an unknown form or bad value there
    // raises no error and condition stays false.
    if (enclosing) {
        bool matched = false;
        if (!evaluateCondition(directive, &matched, &condition))
            return false;
        if (!matched)
            return preprocessorError("%s:%d: invalid preprocessor directive %s\n", directive);
    }
    if (word == "elif")
        return processMacroElif(condition);
    return processMacroIf(condition, enclosing);
}

// Tries the forms in a fixed order: ifdef-style, defined(...) possibly negated, a single value,
// then a comparison. It returns false only after reporting an error, and sets matched false when
// no form fits.
bool Compiler::evaluateCondition(const std::string &text, bool *matched, bool *condition)
{
    *matched = true;
    bool positive = false;
    bool negated = false;
    std::string name, left, op, right;
    if (directive::ifdef(text, &positive, &name)) {
        *condition = isDefined(name) == positive;
        return true;
    }
    if (directive::ifDefined(text, &negated, &name)) {
        *condition = isDefined(name) != negated;
        return true;
    }
    // A single value holds when non-zero, e.g. #if DEBUG with DEBUG defined as 2.
    if (directive::ifValue(text, &left)) {
        int value = 0;
        if (!getDefineValue(left, &value))
            return false;
        *condition = value != 0;
        return true;
    }
    if (directive::ifCompare(text, &left, &op, &right)) {
        int a = 0;
        int b = 0;
        if (!getDefineValue(left, &a) || !getDefineValue(right, &b))
            return false;
        // Both sides are compared as ints; #if LEVEL >= 3 with LEVEL defined as 0x10 compares 16
        // >= 3 and holds.
        if (op == "==")
            *condition = a == b;
        else if (op == "!=")
            *condition = a != b;
        else if (op == "<")
            *condition = a < b;
        else if (op == ">")
            *condition = a > b;
        else if (op == "<=")
            *condition = a <= b;
        else if (op == ">=")
            *condition = a >= b;
        else
            return preprocessorError("%s:%d: token \"%s\" is not valid in preprocessor expressions\n", op);
        return true;
    }
    *matched = false;
    return true;
}

// Each accepted directive is rewritten in one normal form, so the stripped comment and spacing
// never reach the scanner. A keyword whose arguments fail its parser falls through to the error.
bool Compiler::processPassedOn(const std::string &word, const std::string &text, std::ostream &out)
{
    std::string name, value;
    bool system = false;
    if (word == "define" && directive::define(text, &name, &value)) {
        if (!directive::defineValue(value))
            return preprocessorError("%s:%d: invalid define value %s\n", value);
        local_defines.emplace(name, value);
        // A define with no value is written as #define NAME alone.
        writeLine("#define " + name + (value.empty() ? "" : " " + value), out);
        return true;
    }
    if (word == "undef" && directive::undef(text, &name)) {
        // The name leaves both maps that isDefined consults.
        local_defines.erase(name);
        defines.erase(name);
        writeLine("#undef " + name, out);
        return true;
    }
    if (word == "include" && directive::include(text, &name, &system)) {
        writeLine(system ? "#include <" + name + ">" : "#include \"" + name + "\"", out);
        return true;
    }
    return preprocessorError("%s:%d: invalid preprocessor directive %s\n", text);
}

// Opens a new innermost group; the enclosing state fixed here is read again by #elif, #else and
// #endif.
bool Compiler::processMacroIf(bool condition, bool enclosingActive)
{
    PreprocessorConditional group;
    group.enclosing_active = enclosingActive;
    conditionals.push_back(group);
    return conditionals.back().startBranch(input_line, output_line, condition, false);
}

bool Compiler::processMacroElif(bool condition)
{
    if (conditionals.empty())
        return preprocessorError("%s:%d: #elif without #if\n");
    // Once #else is seen, any further #elif or #else in the group is refused.
    if (conditionals.back().else_seen)
        return preprocessorError("%s:%d: #elif after #else\n");
    return conditionals.back().startBranch(input_line, output_line, condition, false);
}

bool Compiler::processMacroElse()
{
    if (conditionals.empty())
        return preprocessorError("%s:%d: #else without #if\n");
    if (conditionals.back().else_seen)
        return preprocessorError("%s:%d: #else after another #else\n");
    conditionals.back().else_seen = true;
    // The else branch passes isElse, so only the taken flag and the enclosing state decide it.
    return conditionals.back().startBranch(input_line, output_line, false, true);
}

bool Compiler::processMacroEndif()
{
    if (conditionals.empty())
        return preprocessorError("%s:%d #endif without #if\n");
    // After the pop, the enclosing group's last branch decides linesActive again.
    conditionals.pop_back();
    return true;
}

// Looks the token up in defines first, then in local_defines, keeping the first hit. The text
// found, or the token itself, is parsed by strtoll in base 0, so 10, 0x10 and 010 read as 10, 16
// and 8.
bool Compiler::getDefineValue(const std::string &token, int *value)
{
    const std::string *defined = nullptr;
    for (const auto *map : {&defines, &local_defines}) {
        const auto found = map->find(token);
        if (!defined && found != map->end())
            defined = &found->second;
    }
    const bool isDefine = defined != nullptr;
    const std::string text = isDefine ? *defined : token;
    const char *begin = text.c_str();
    char *end = nullptr;
    errno = 0;
    const long long number = std::strtoll(begin, &end, 0);
    // A define whose value is empty, not a number or outside int range is an error. A token that
    // is neither a define nor a parsable number, such as an undefined name, counts as 0.
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        if (isDefine)
            return preprocessorError("%s:%d: token \"%s\" is not valid in preprocessor expressions\n", text);
        *value = 0;
        return true;
    }
    *value = int(number);
    return true;
}

bool Compiler::isDefined(const std::string &name) const
{
    return defines.count(name) != 0 || local_defines.count(name) != 0;
}

bool Compiler::linesActive() const
{
    // startBranch already folds the enclosing state into each branch, so the innermost group's
    // last branch alone decides.
    return conditionals.empty() || conditionals.back().branches.back().active;
}

void Compiler::writeLine(const std::string &text, std::ostream &out)
{
    // output_line is raised first, so it is the 1-based number of the line being written.
    ++output_line;
    output_bytes += text.size() + 1;
    if (removed_count > 0) {
        replace_ops.push_back({removed_from, output_line, removed_count, 0});
        removed_count = 0;
    }
    out << text << '\n';
}

void Compiler::dropLine()
{
    // removed_from is 1-based: the current 0-based input_line plus one.
    if (removed_count == 0)
        removed_from = input_line + 1;
    ++removed_count;
}

bool Compiler::preprocessorError(const char *format, const std::string &argument)
{
    // The file name and 1-based line fill the first two specifiers and the quoted argument the
    // third; a format with fewer specifiers leaves the extra arguments unused.
    console_output("kcc", "error", CONSOLE_RED, format, file_name.c_str(), input_line + 1,
                   console_quote(argument).c_str());
    error_flag = true;
    return false;
}

} // namespace kolm
