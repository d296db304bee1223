// Times the IDE's main window on the offscreen platform: from construction
// to the window shown (settings read, pages built, first paint), also with
// a 10,000-line project of the last session to reopen (and until that
// project is open), and 10,000 log lines logged in one burst until the
// panel shows the last one; reports the resident memory the log adds.
#include "ide_resources.h"
#include "kolmprojectwindow.h"
#include "resident_memory.h"
#include "script_timing.h"
#include "zurovurazev.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each measurement is taken five times, and report prints the median, which after sorting is
// element 5/2, the third.
const int runs = 5;
const double shownGoalMs = 1000.0;
const double logGoalMs = 1000.0;

// The time on `clock` when the window first painted: the window is shown.
class FirstPaint : public QObject
{
public:
    // Has to be built after the window it watches, and only sees the Paint events sent to that
    // window itself.
    FirstPaint(QWidget *window, const QElapsedTimer &clock) : m_clock(clock) { window->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // atMs starts at -1, so only the first paint is recorded.
        if (event->type() == QEvent::Paint && atMs < 0)
            atMs = m_clock.nsecsElapsed() / 1e6;
        // Returns false, so the paint still goes on to the window.
        return false;
    }
    double atMs = -1;

private:
    // A reference: the timer must outlive the filter, which holds in main because the clock is
    // declared before it in the same loop body.
    const QElapsedTimer &m_clock;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initIdeResources();
    // Settings of its own, no update check.
    const auto settings = useBenchSettings();

    std::vector<double> shown;
    for (int i = 0; i < runs; ++i) {
        ZuROVUrazev *window = nullptr;
        bool exposed = false;
        // The time covers construction, reading the settings, showing, exposure and one event
        // pass, while deleting the window is left outside it.
        shown.push_back(timeMs([&] {
            window = new ZuROVUrazev;
            window->readSettings();
            window->show();
            exposed = QTest::qWaitForWindowExposed(window);
            QApplication::processEvents();
        }));
        delete window;
        if (!exposed) {
            std::printf("the window was never shown\n");
            return 1;
        }
    }
    report("start to window shown", shown, shownGoalMs);

    // The last session's project: one main script of 10,000 lines.
    QTemporaryDir projectDir;
    {
        // The files close at the end of this block, so both are written out before any window
        // reads them.
        QFile script(projectDir.filePath(QStringLiteral("main.kos")));
        QFile project(projectDir.filePath(QStringLiteral("big.kcpro")));
        if (!script.open(QIODevice::WriteOnly) || !project.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the project\n");
            return 1;
        }
        script.write(generatedScript(10000).toUtf8());
        project.write(R"({"name": "big", "files": [{"name": "main.kos", "path": "", "flags": ["main"]}]})");
    }
    // Goes into the temporary settings from useBenchSettings, and is removed again after the loop.
    QSettings().setValue(QStringLiteral("Editor/LastFile"), projectDir.filePath(QStringLiteral("big.kcpro")));
    std::vector<double> reopenedShown;
    std::vector<double> reopenedOpen;
    for (int i = 0; i < runs; ++i) {
        ZuROVUrazev *window = nullptr;
        // Not wrapped in timeMs: the first paint and the open project are two points on one clock,
        // started before construction.
        QElapsedTimer clock;
        clock.start();
        window = new ZuROVUrazev;
        FirstPaint painted(window, clock);
        window->readSettings();
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            std::printf("the window with the reopened project was never shown\n");
            delete window;
            return 1;
        }
        QApplication::processEvents();
        // Still -1 if no paint reached the window during the wait and the event pass.
        reopenedShown.push_back(painted.atMs);
        auto *page = window->findChild<KolmProjectWindow *>(QStringLiteral("projectPage"));
        // Polls in 5 ms slices until the page holds a project, giving up 10 s after the start;
        // without a page named "projectPage" it does not wait at all.
        while (page && !page->project() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Recorded even when the wait timed out, so a project that never opened shows up as about
        // 10,000 ms.
        reopenedOpen.push_back(clock.nsecsElapsed() / 1e6);
        delete window;
    }
    QSettings().remove(QStringLiteral("Editor/LastFile"));
    report("start to first paint, 10,000-line project reopened", reopenedShown, shownGoalMs);
    report("start to that project open", reopenedOpen, shownGoalMs);

    std::vector<double> logged;
    long addedKb = 0;
    for (int i = 0; i < runs; ++i) {
        // Made without readSettings, unlike the windows above.
        ZuROVUrazev window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::printf("the window was never shown\n");
            return 1;
        }
        auto *log = window.findChild<QTextBrowser *>(QStringLiteral("logBrowser"));
        log->show();
        QApplication::processEvents();
        // Resident memory before the burst; addedKb keeps the largest growth of any run, not the
        // sum.
        const long before = residentKb(getpid());
        logged.push_back(timeMs([&] {
            for (int line = 0; line < ZuROVUrazev::LogLines; ++line)
                window.logInfo(QStringLiteral("line %1: <packet> sent to 0x%2").arg(line).arg(line, 4, 16));
            // The wait ends once the document holds at least LogLines blocks, and the extra pass
            // after it lets the panel paint the last one.
            while (log->document()->blockCount() < ZuROVUrazev::LogLines)
                QApplication::processEvents();
            QApplication::processEvents();
        }));
        addedKb = std::max(addedKb, residentKb(getpid()) - before);
    }
    report("10,000 log lines", logged, logGoalMs);
    std::printf("memory added by 10,000 log lines: %ld KiB\n", addedKb);
    return 0;
}
