/*
 * Helpers shared by the benchmarks: a script generated to an exact line count, a wall-clock timer
 * around a callable, a median report against a goal, and settings redirected to a temporary
 * folder. useBenchSettings has to run after the application object exists and before the settings
 * are first read, since QSettings::setPath only affects QSettings objects made after it.
 */
#include "script_timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cstdio>

QString generatedScript(int lineCount)
{
    const QStringList header = {
        "#include \"lib.kos\"",
        "#include <delay.kos>",
        "#define LED_PIN 13",
        "",
    };
    const QStringList body = {
        // No block comment: the comment opened on the first line then runs to
        // the end and every line is re-coloured.
        "// Blink the LED %1 times",
        "// and report the count.",
        "var count%1 = 0x%1;",
        "var buffer%1[16];",
        "",
        "blink%1(var times) {",
        "    var i = 0;",
        "    while (i < times) {",
        "        PA0.VALUE = 1; // on",
        "        delay(250);",
        "        PA0.VALUE = 0;",
        "        sleep(017);",
        "        i = i + 1;",
        "    }",
        "    if (times > 10) return sizeof(buffer%1);",
        "    sprintf(buffer%1, \"count %d\", count%1);",
        "    return memcmp(buffer%1, \"x\", 1);",
        "}",
        "",
    };
    QStringList lines = header;
    // Repeats the body, with each %1 turned into the block number, until exactly lineCount lines:
    // for 30, the 4 header lines, all 19 body lines of block 0, then the first 7 of block 1. A
    // count of 4 or less returns the whole header.
    for (int block = 0; lines.size() < lineCount; ++block) {
        for (const QString& line : body) {
            if (lines.size() == lineCount)
                break;
            // The marker %1 is replaced everywhere in the line, while "%d" inside the sprintf
            // string is no marker and stays as it is.
            lines << (line.contains("%1") ? line.arg(block) : line);
        }
    }
    // Joined without a line feed after the last line.
    return lines.join('\n');
}

double timeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

void report(const char* what, std::vector<double> times, double goalMs)
{
    std::sort(times.begin(), times.end());
    // Element size/2 of the sorted times, the upper of the two middle ones for an even count, so
    // times must not be empty.
    const double median = times[times.size() / 2];
    std::printf("%-46s median %8.2f ms  min %8.2f ms  max %8.2f ms  goal < %.0f ms  %s\n", what,
                median, times.front(), times.back(), goalMs, median < goalMs ? "ok" : "SLOW");
}

std::unique_ptr<QTemporaryDir> useBenchSettings()
{
    auto dir = std::make_unique<QTemporaryDir>();
    QCoreApplication::setOrganizationName(QStringLiteral("kolm-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("KolmIDE"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->path());
    QSettings().setValue(QStringLiteral("Updates/Auto"), false);
    return dir;
}
