#ifndef KDB_TEXT_COMMAND_H
#define KDB_TEXT_COMMAND_H

// Line splitting of the text command server. A line is a command letter and
// its argument text up to LF; in the argument CR CR stands for CR, CR and
// any other byte for LF and that byte, and a CR at the line's end is
// dropped. The argument holds at most 1023 bytes; the rest is discarded.
// A line is taken as its bytes arrive, so a line of any length is read
// through the server's fixed receive buffer and answered at its LF.

#include <cstdint>

struct KdbTextCommand {
    static constexpr int kArgumentMax = 1023;
    int letter = 0;
    bool pending = false;
    // The letter is taken and the argument is read up to the line's LF.
    bool reading = false;
    int length = 0;
    // The argument, then LF and a NUL (not counted in length).
    char argument[kArgumentMax + 2] = {};

    // Forgets the pending command and a line half read.
    void clear()
    {
        pending = false;
        reading = false;
        length = 0;
    }
};

// The one pending command of the server.
extern KdbTextCommand gdb_text_cmd;

// Takes bytes of at most one line into gdb_text_cmd and returns how many it
// used: leading LF bytes alone; else the bytes of the line read so far, all
// but a final CR whose meaning the next byte gives (0 when that CR is all
// there is). At the line's LF the command becomes pending, and the LF bytes
// after it are used too. Takes nothing while a command is pending.
int gdb_text_cmd_process(const uint8_t *data, int length);

#endif
