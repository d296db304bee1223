#include "kdb_emulator_mode.h"

#include "emu_link.h"
#include "kdb_network_run.h"
#include "kdb_server.h"
#include "kolm_dbg.h"
#include "kolm_hal.h"
#include "kolm_p.h"
#include "signalhandler.h"

namespace {

constexpr uint32_t kWarning = KOLM_LOG_EMU | KOLM_LOG_WARNING;

} // namespace

bool kdb_emulator_mode(int port)
{
    emu_link_init();
    kolm_hal_set_pc_tx(asm_pc_tx);
    if (!gdbserver.start(port))
        return false;
    for (;;) {
        if (const uint32_t signals = SignalHandler::instance().getSignals()) {
            asm_debug(kWarning, "signal(s) %x received - abort", signals);
            return true;
        }
        if (!gdbserver.connected()) {
            // A client that connects finds a halted machine.
            KOLM_VM.flags |= KOLM_FLAG_HALT;
            bool accepted = false;
            if (!kdb_wait_client(&accepted)) {
                KOLM_VM.flags |= KOLM_FLAG_SEGV;
                return true;
            }
            if (accepted)
                emu_link_reset();
            continue;
        }
        // A stopped machine, or one whose output the client has not
        // taken yet, waits for the client; a sleeping script for the
        // client, its wake time or the next timer; a running one only looks
        // at the network between slices.
        if (kdb_poll_client(emu_cmd_process, kdb_wait_ms(kdb_machine_runs())))
            kdb_run_slice();
    }
}
