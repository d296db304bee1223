// Times the shown project page opening a generated 100,000-line (or
// LINES-line) script whose lines all end in a line feed, and the same script with mixed line
// ends: a line feed first and CRLF after it, and every other line ending in
// a lone carriage return, the others in CRLF. Each open runs until the page has painted. The
// goal: a script of mixed ends opens in at most twice the time of the
// all-line-feed one; the ratio of the medians is printed for each.
//
// usage: open_ends_bench [LINES]
#include "bench_project.h"
#include "kolmprojectwindow.h"
#include "script_timing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int runs = 5;
const double goalRatio = 2.0;

// The script with the line end of each line given by its number.
template<typename EndOf>
QByteArray withEnds(const QByteArray& script, EndOf endOf)
{
    const QList<QByteArray> lines = script.split('\n');
    QByteArray out;
    for (int line = 0; line < lines.size(); ++line) {
        out += lines[line];
        if (line + 1 < lines.size())
            out += endOf(line);
    }
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lineCount = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const auto settings = useBenchSettings();

    QTemporaryDir dir;
    KolmProjectWindow page;
    if (!openBenchProject(dir.path(), "var main()\n{\n    return 1;\n}\n", page))
        return 1;
    if (!showBenchPage(page))
        return 1;
    auto* editor = page.findChild<QTextEdit*>(QStringLiteral("codeEditor"));
    if (!editor)
        return 1;

    const QByteArray script = benchProjectScript(lineCount);
    struct Script {
        const char* name;
        QString path;
        std::vector<double> times;
    };
    std::vector<Script> scripts{{"all line feeds", QDir(dir.path()).filePath("lf.kos"), {}},
                                {"a line feed, then CRLF", QDir(dir.path()).filePath("crlf.kos"), {}},
                                {"every other line a lone CR", QDir(dir.path()).filePath("cr.kos"), {}}};
    if (!writeFile(scripts[0].path, script)
        || !writeFile(scripts[1].path, withEnds(script, [](int line) { return line == 0 ? "\n" : "\r\n"; }))
        || !writeFile(scripts[2].path, withEnds(script, [](int line) { return line % 2 ? "\r" : "\r\n"; })))
        return 1;

    // Taking turns, so that a busy moment of the machine falls on all alike.
    for (int run = 0; run < runs; ++run) {
        for (Script& each : scripts) {
            each.times.push_back(timeMs([&] {
                page.open(each.path);
                QApplication::processEvents();
            }));
            if (editor->document()->blockCount() < lineCount) {
                std::printf("%s did not open whole\n", each.name);
                return 1;
            }
        }
    }

    const double lineFeeds = median(scripts[0].times);
    std::printf("%d lines, %d runs each\n", lineCount, runs);
    for (const Script& each : scripts)
        report(each.name, each.times, goalRatio * lineFeeds);
    for (std::size_t i = 1; i < scripts.size(); ++i) {
        const double ratio = median(scripts[i].times) / lineFeeds;
        std::printf("%-46s ratio %5.2f to all line feeds  goal <= %.0f  %s\n", scripts[i].name, ratio, goalRatio,
                    ratio <= goalRatio ? "ok" : "SLOW");
    }
    return 0;
}
