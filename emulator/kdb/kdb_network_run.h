#ifndef KDB_NETWORK_RUN_H
#define KDB_NETWORK_RUN_H

// Running the machine between network events, shared by the emulator mode
// and the text command server.

#include "kdb_server.h"

#include <cstdint>

// Longest wait of a loop for its client or the listening socket, so a
// signal or an event is never waited for longer.
inline constexpr int KDB_LONG_WAIT_MS = 2000;

// True while the script sleeps at ISR level 0: no instruction runs until
// its wake time or a timer.
bool kdb_script_suspended();

// True while the ROM holds an image and neither SEGV nor HALT is set.
bool kdb_machine_runs();

// True while the client has not taken everything written to it. The
// machine then waits, as a device's script waits for its link: a script
// that sends faster than its client reads is paced by the client instead
// of overflowing the output queue.
bool kdb_output_waits();

// Runs the machine for a slice of a few milliseconds, in batches, stopping
// early on SEGV, HALT, a sleep of the script, output the client has not
// taken or a recorded signal. Does nothing while the machine does not run
// or output waits.
void kdb_run_slice();

// Waits for data from the client (or a signal) up to the given time, then
// reads what came into the consumer: the server's poll with a wait that
// cannot miss a signal. The poll runs after a wait that timed out too, so a
// client that has taken no output for the server's stall time is dropped.
// False when the client is gone.
bool kdb_poll_client(KDBServer::Consumer consumer, int timeoutMs);

// Waits up to KDB_LONG_WAIT_MS for a client (or a signal) and accepts it.
// False when the listening socket fails; *accepted tells whether a client
// came.
bool kdb_wait_client(bool *accepted);

// Milliseconds the loop may wait for its client before the next slice:
// while output waits for the client to take it, which the wait watches,
// KDB_LONG_WAIT_MS or until a client that takes none of it is dropped; 0
// while the machine runs; until the script's wake time or the next timer
// while it sleeps; KDB_LONG_WAIT_MS while it is stopped (running false).
int kdb_wait_ms(bool running);

#endif
