#include "kdb_network_run.h"

#include "flash.h"
#include "kolm_hal.h"
#include "kolm_p.h"
#include "signalhandler.h"

#include <algorithm>
#include <chrono>

namespace {

// A slice leaves the network and the signals unserved at most this long.
constexpr auto kSliceTime = std::chrono::milliseconds(3);

} // namespace

bool kdb_script_suspended()
{
    return KOLM_VM.ctx.ISR == 0 && (KOLM_VM.flags & KOLM_FLAG_SUSP);
}

bool kdb_machine_runs()
{
    return kolm_rom_size() > 0 && !(KOLM_VM.flags & KOLM_FLAG_STOPPED);
}

bool kdb_output_waits()
{
    return gdbserver.queuedCount() > 0;
}

void kdb_run_slice()
{
    if (!kdb_machine_runs() || kdb_output_waits())
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + kSliceTime;
    SignalHandler &signals = SignalHandler::instance();
    do {
        // The first batch of a sleeping script checks its wake time.
        asm_debugger_run(KOLM_BATCH_SIZE);
        if ((KOLM_VM.flags & KOLM_FLAG_STOPPED) || kdb_script_suspended() || kdb_output_waits())
            return;
    } while (!signals.hasSignals() && Clock::now() < end);
}

int kdb_wait_ms(bool running)
{
    if (kdb_output_waits())
        return std::min(KDB_LONG_WAIT_MS, gdbserver.msUntilStalled());
    if (!running)
        return KDB_LONG_WAIT_MS;
    if (kdb_script_suspended())
        return int(std::min<uint64_t>(kolm_hal_ms_until_event(), KDB_LONG_WAIT_MS));
    return 0;
}

bool kdb_poll_client(KDBServer::Consumer consumer, int timeoutMs)
{
    if (!gdbserver.connected())
        return false;
    // Queued output goes out as soon as the client has room for it. A
    // signal is taken on the next pass.
    if (timeoutMs > 0 &&
        SignalHandler::instance().waitReady(gdbserver.clientSocket(), gdbserver.queuedCount() > 0, timeoutMs) ==
            SignalHandler::WaitResult::Signal)
        return true;
    // The server's poll follows a wait that timed out as well: a client
    // that takes none of its output has nothing to wake the wait, and the
    // poll is where it is dropped once it has taken nothing for the
    // server's stall time.
    return gdbserver.poll(consumer, 0);
}

bool kdb_wait_client(bool *accepted)
{
    *accepted = false;
    if (gdbserver.listenSocket() < 0)
        return gdbserver.wait(0);
    const SignalHandler::WaitResult waited =
        SignalHandler::instance().waitReadable(gdbserver.listenSocket(), KDB_LONG_WAIT_MS);
    if (waited != SignalHandler::WaitResult::Ready && waited != SignalHandler::WaitResult::Error)
        return true;
    const bool ok = gdbserver.wait(0);
    *accepted = gdbserver.connected();
    return ok;
}
