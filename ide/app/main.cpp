// kolmide: the IDE and the firmware updater, in turns.

#include "app_runner.h"
#include "file_size_signal.h"
#include "libhid_main.h"
#include "restart_loop.h"

int main(int argc, char **argv)
{
    // A save past the file size limit is refused and said so, in the IDE
    // and in the firmware updater alike.
    ignoreFileSizeSignal();
    return runRestartLoop(
        [&](QString &transport, QString &product) {
            PassArguments args(argc, argv);
            return app_runner(args.count(), args.values(), transport, product);
        },
        [&](const QString &transport, const QString &product) {
            PassArguments args(argc, argv);
            return libhid_main(args.count(), args.values(), transport, product);
        });
}
