/*
 * Splits the client's byte stream into command lines kept in the single gdb_text_cmd: each call
 * takes either a run of leading LF bytes, or the command letter and then argument bytes with CR
 * pairs translated, until the line's LF makes the command pending. While a command is pending, no
 * input is taken until it is executed or cleared.
 */
#include "kdb_text_command.h"

KdbTextCommand gdb_text_cmd;

namespace {

constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;

void store(KdbTextCommand &c, uint8_t byte)
{
    if (c.length < KdbTextCommand::kArgumentMax)
        c.argument[c.length++] = char(byte);
}

int skipLineFeeds(const uint8_t *data, int from, int length)
{
    while (from < length && data[from] == kLf)
        ++from;
    return from;
}

} // namespace

int gdb_text_cmd_process(const uint8_t *data, int length)
{
    KdbTextCommand &c = gdb_text_cmd;
    if (length <= 0 || c.pending)
        return 0;
    int used = 0;
    if (!c.reading) {
        used = skipLineFeeds(data, 0, length);
        if (used > 0)
            return used;
        c.letter = data[0];
        c.length = 0;
        c.reading = true;
        used = 1;
    }
    while (used < length) {
        const uint8_t byte = data[used];
        if (byte == kLf) {
            c.argument[c.length] = char(kLf);
            c.argument[c.length + 1] = 0;
            c.reading = false;
            c.pending = true;
            return skipLineFeeds(data, used + 1, length);
        }
        if (byte != kCr) {
            store(c, byte);
            ++used;
            continue;
        }
        // A CR that is the last byte is left unused, so the next call sees it together with the
        // byte that decides its meaning.
        if (used + 1 == length)
            break;
        const uint8_t next = data[used + 1];
        if (next == kLf) {
            ++used; // a CR at the line's end is dropped
            continue;
        }
        if (next != kCr)
            store(c, kLf);
        store(c, next);
        used += 2;
    }
    return used;
}
