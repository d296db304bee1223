// The emulator bridge against a stand-in script named halvane-kdb beside
// this test: it echoes its arguments on standard output and then runs the
// shell text of KDB_STANDIN, so each case writes exactly the lines it needs.

#include "kolmlocaldebugger.h"
#include "gui_gap_meter.h"
#include "shown_line.h"
#include "spy_texts.h"
#include "temp_settings.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>

#include <csignal>
#include <cstring>

namespace {

constexpr int kWaitMs = 15000;
// Warnings and errors, the network's among them, and no notes.
const QStringList kArguments{"-e", "-l", "warn", "--no-core", "--log-net", "-p", "5542"};
// The longest stall of the thread while the stand-in runs: generous for a
// loaded machine under sanitizers.
constexpr double kStallBoundMs = 1500;
// A character outside the Basic Multilingual Plane, in UTF-8 as printf
// writes it.
const char kEmoji[] = "\\360\\237\\230\\200";
// A line of a few MB on standard error, without a line end.
const char kLongLine[] = "head -c 3000000 /dev/zero | tr '\\000' a >&2";

} // namespace

class LocalDebuggerStandinTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void arguments_data();
    void arguments();
    void routing_data();
    void routing();
    void ownCloseHidesItsEnd_data();
    void ownCloseHidesItsEnd();
    void newStartForgetsOwnCloses();
    void longLineIsCut_data();
    void longLineIsCut();
    void doubleStart();
    void stopEndsIt();
    void stoppedReportIsNoFailure();
    void killedChild();
    void exitCode();
    void stopWithoutStart();
    void destroyedWhileRunning();

private:
    // Runs the stand-in with the row's script to its end, the owner having
    // closed `closes` connections as it started, and compares the output
    // and error lines with the row's; the thread goes on meanwhile.
    void checkLines(int closes);
};

void LocalDebuggerStandinTest::initTestCase()
{
    // The child's bytes are read as UTF-8, as on the systems the IDE runs on.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

void LocalDebuggerStandinTest::init()
{
    qunsetenv("KDB_STANDIN");
}

void LocalDebuggerStandinTest::arguments_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QString>("port");
    QTest::newRow("default") << QVariant() << "5542";
    QTest::newRow("setting") << QVariant(6000) << "6000";
    QTest::newRow("setting as text") << QVariant(QStringLiteral("6001")) << "6001";
    // A port the preferences dialog does not allow starts on the default.
    QTest::newRow("port 0") << QVariant(0) << "5542";
    QTest::newRow("port abc") << QVariant(QStringLiteral("abc")) << "5542";
    QTest::newRow("port 65536") << QVariant(65536) << "5542";
    QTest::newRow("port 65535") << QVariant(65535) << "65535";
}

void LocalDebuggerStandinTest::arguments()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, port);
    TempSettings settings;
    if (setting.isValid())
        QSettings().setValue(KolmLocalDebugger::PortKey, setting);
    KolmLocalDebugger debugger;
    QSignalSpy output(&debugger, &KolmLocalDebugger::output);
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    debugger.start();
    QStringList expected = kArguments;
    expected.last() = port;
    QCOMPARE(debugger.process()->arguments(), expected);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(spyTexts(output), QStringList{expected.join(' ')});
    QCOMPARE(finished.at(0), (QList<QVariant>{true, 0}));
}

void LocalDebuggerStandinTest::routing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("ends");
    QTest::newRow("note split over chunks")
        << "printf 'asm note: emulator' >&2; sleep 0.3; printf ' started\\n' >&2" << QStringList{"emulator started"}
        << QStringList() << QStringList();
    QTest::newRow("hal word removed") << "echo 'asm hal error: pin fault' >&2" << QStringList()
                                      << QStringList{"pin fault"} << QStringList();
    QTest::newRow("net notes dropped") << "echo 'asm net note: any text' >&2" << QStringList() << QStringList() << QStringList();
    QTest::newRow("net warning tells of an end")
        << "echo 'asm net warning: client does not read - dropped' >&2" << QStringList() << QStringList()
        << QStringList{"net warning: client does not read - dropped"};
    // The client closed the connection: told while the owner says nothing
    // of closing it.
    QTest::newRow("end of the stream told") << "echo 'asm net error: client receive error (0)' >&2" << QStringList()
                                            << QStringList() << QStringList{"net error: client receive error (0)"};
    QTest::newRow("net error tells of an end")
        << "echo 'asm net error: client receive error (104)' >&2" << QStringList() << QStringList()
        << QStringList{"net error: client receive error (104)"};
    QTest::newRow("other category kept") << "echo 'asm emu note: x' >&2" << QStringList()
                                         << QStringList{"emu note: x"} << QStringList();
    QTest::newRow("no prefix") << "echo 'Return value: null [crashed]' >&2" << QStringList()
                               << QStringList{"Return value: null [crashed]"} << QStringList();
    QTest::newRow("prefix is case-sensitive") << "echo 'ASM note: q' >&2" << QStringList()
                                              << QStringList{"ASM note: q"} << QStringList();
    QTest::newRow("trimmed before routing") << "echo '  asm warning: w  ' >&2" << QStringList()
                                            << QStringList{"w"} << QStringList();
    QTest::newRow("error word") << "echo 'asm error: e' >&2" << QStringList() << QStringList{"e"} << QStringList();
    QTest::newRow("no severity word") << "echo 'asm sys ready' >&2" << QStringList()
                                      << QStringList{"sys ready"} << QStringList();
    QTest::newRow("blanks") << "printf 'a\\n\\n   \\nb\\n' >&2" << QStringList() << QStringList{"a", "", "b"} << QStringList();
    QTest::newRow("unterminated rest dropped") << "printf 'asm note: gone' >&2" << QStringList() << QStringList() << QStringList();
    QTest::newRow("standard output unrouted") << "printf 'asm error: y\\n  \\n'" << QStringList{"asm error: y", ""}
                                              << QStringList() << QStringList();
}

void LocalDebuggerStandinTest::routing()
{
    checkLines(0);
}

void LocalDebuggerStandinTest::checkLines(int closes)
{
    QFETCH(QString, script);
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, ends);
    TempSettings settings;
    qputenv("KDB_STANDIN", script.toLocal8Bit());
    KolmLocalDebugger debugger;
    QSignalSpy output(&debugger, &KolmLocalDebugger::output);
    QSignalSpy error(&debugger, &KolmLocalDebugger::error);
    QSignalSpy ended(&debugger, &KolmLocalDebugger::connectionEnded);
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    GuiGapMeter meter;
    debugger.start();
    for (int i = 0; i < closes; ++i)
        debugger.ownConnectionClosed();
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(spyTexts(output), QStringList{kArguments.join(' ')} + outputs);
    QCOMPARE(spyTexts(error), errors);
    QCOMPARE(spyTexts(ended), ends);
    QVERIFY2(meter.longestMs() < kStallBoundMs, qPrintable(QString::number(meter.longestMs())));
}

// The owner closed `closes` connections itself: as many ends of
// connections go untold, whatever the error, and no other line.
void LocalDebuggerStandinTest::ownCloseHidesItsEnd_data()
{
    QTest::addColumn<int>("closes");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("ends");
    const QString reset = "echo 'asm net error: client receive error (104)' >&2;";
    const QString stalled = "echo 'asm net warning: client does not read - dropped' >&2;";
    QTest::newRow("connection reset") << 1 << reset << QStringList() << QStringList() << QStringList();
    QTest::newRow("end of the stream") << 1 << "echo 'asm net error: client receive error (0)' >&2"
                                       << QStringList() << QStringList() << QStringList();
    QTest::newRow("broken pipe") << 1 << "echo 'asm net error: client transmit error (32)' >&2" << QStringList()
                                 << QStringList() << QStringList();
    QTest::newRow("the next connection's end is told")
        << 1 << reset + stalled << QStringList() << QStringList()
        << QStringList{"net warning: client does not read - dropped"};
    QTest::newRow("two closes") << 2 << reset + stalled << QStringList() << QStringList() << QStringList();
    QTest::newRow("notes and other categories go as ever")
        << 1 << "echo 'asm net note: written 24 to client' >&2; echo 'asm emu warning: w' >&2;" + reset + reset
        << QStringList() << QStringList{"emu warning: w"} << QStringList{"net error: client receive error (104)"};
}

void LocalDebuggerStandinTest::ownCloseHidesItsEnd()
{
    QFETCH(int, closes);
    checkLines(closes);
}

// Closes the owner told of an emulator that has ended are no closes of the
// next one's connections.
void LocalDebuggerStandinTest::newStartForgetsOwnCloses()
{
    TempSettings settings;
    qputenv("KDB_STANDIN", "exit 0");
    KolmLocalDebugger debugger;
    QSignalSpy ended(&debugger, &KolmLocalDebugger::connectionEnded);
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    debugger.start();
    debugger.ownConnectionClosed();
    QVERIFY(finished.wait(kWaitMs));
    // Nor is a close counted while none runs.
    debugger.ownConnectionClosed();
    qputenv("KDB_STANDIN", "echo 'asm net error: client receive error (104)' >&2");
    debugger.start();
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(spyTexts(ended), QStringList{QStringLiteral("net error: client receive error (104)")});
}

// A child that writes a few MB without a line end: the bridge keeps the
// line's start, the line comes cut once it ends, and the next one whole.
void LocalDebuggerStandinTest::longLineIsCut_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("ends");
    const QString cut = QString(ShownLineChars - lineCutMark().size(), QLatin1Char('a')) + lineCutMark();
    QTest::newRow("error") << QString(kLongLine) + "; echo >&2; echo 'asm error: next' >&2" << QStringList()
                           << QStringList{cut, "next"} << QStringList();
    QTest::newRow("network error")
        << "printf 'asm net error: ' >&2; " + QString(kLongLine) + "; echo >&2" << QStringList() << QStringList()
        << QStringList{"net error: " + cut.mid(int(strlen("asm net error: ")))};
    QTest::newRow("standard output") << "head -c 3000000 /dev/zero | tr '\\000' a; echo; echo next"
                                     << QStringList{cut, "next"} << QStringList() << QStringList();
    QTest::newRow("never ended") << QString(kLongLine) << QStringList() << QStringList() << QStringList();
    // An emoji (two UTF-16 units) across the cut is dropped whole, where
    // the shown line is cut and where the kept start of a line ends.
    QTest::newRow("character across the cut")
        << QStringLiteral("head -c %1 /dev/zero | tr '\\000' a; printf '%2 and the rest\\n'")
               .arg(ShownLineChars - lineCutMark().size() - 1)
               .arg(kEmoji)
        << QStringList{QString(ShownLineChars - lineCutMark().size() - 1, QLatin1Char('a')) + lineCutMark()}
        << QStringList() << QStringList();
    QTest::newRow("character across the kept start")
        << QStringLiteral("printf '          '; head -c %1 /dev/zero | tr '\\000' a; printf '%2 and the rest\\n'")
               .arg(ShownLineChars - 10 - 1)
               .arg(kEmoji)
        << QStringList{QString(ShownLineChars - 10 - 1, QLatin1Char('a')) + lineCutMark()} << QStringList() << QStringList();
}

void LocalDebuggerStandinTest::longLineIsCut()
{
    checkLines(0);
}

void LocalDebuggerStandinTest::doubleStart()
{
    TempSettings settings;
    qputenv("KDB_STANDIN", "exec sleep 60");
    KolmLocalDebugger debugger;
    QSignalSpy error(&debugger, &KolmLocalDebugger::error);
    debugger.start();
    const qint64 pid = debugger.process()->processId();
    debugger.start();
    QCOMPARE(spyTexts(error), QStringList{"cannot start the emulator process - already running"});
    QCOMPARE(debugger.process()->processId(), pid);
}

void LocalDebuggerStandinTest::stopEndsIt()
{
    TempSettings settings;
    qputenv("KDB_STANDIN", "exec sleep 60");
    KolmLocalDebugger debugger;
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    debugger.start();
    QVERIFY(debugger.process()->waitForStarted(kWaitMs));
    debugger.stop(true);
    QCOMPARE(debugger.process()->state(), QProcess::NotRunning);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // Not running any more: a second start is accepted.
    QSignalSpy error(&debugger, &KolmLocalDebugger::error);
    qputenv("KDB_STANDIN", "exit 0");
    debugger.start();
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.at(1), (QList<QVariant>{true, 0}));
    QCOMPARE(error.count(), 0);
}

// What an emulator writes after it was asked to end (its signal warning and
// final report) comes as output; the next start reports failures again.
void LocalDebuggerStandinTest::stoppedReportIsNoFailure()
{
    TempSettings settings;
    qputenv("KDB_STANDIN", "trap 'echo \"asm emu warning: signal(s) 4000 received - abort\" >&2;"
                           " echo \"Return value: null [crashed]\" >&2; exit 0' TERM;"
                           " echo ready; while :; do sleep 0.05; done");
    KolmLocalDebugger debugger;
    QSignalSpy output(&debugger, &KolmLocalDebugger::output);
    QSignalSpy error(&debugger, &KolmLocalDebugger::error);
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    debugger.start();
    QTRY_VERIFY_WITH_TIMEOUT(spyTexts(output).contains(QStringLiteral("ready")), kWaitMs);
    QVERIFY(!debugger.stopping());
    debugger.stop();
    QVERIFY(debugger.stopping());
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(spyTexts(error), QStringList());
    QVERIFY(spyTexts(output).contains(QStringLiteral("Return value: null [crashed]")));
    QVERIFY(spyTexts(output).contains(QStringLiteral("emu warning: signal(s) 4000 received - abort")));
    QCOMPARE(debugger.lastFailure(), QString());

    qputenv("KDB_STANDIN", "echo 'Return value: null [crashed]' >&2");
    debugger.start();
    QVERIFY(!debugger.stopping());
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(spyTexts(error), QStringList{"Return value: null [crashed]"});
    QCOMPARE(debugger.lastFailure(), QStringLiteral("Return value: null [crashed]"));
}

void LocalDebuggerStandinTest::killedChild()
{
    TempSettings settings;
    qputenv("KDB_STANDIN", "exec sleep 60");
    KolmLocalDebugger debugger;
    QSignalSpy error(&debugger, &KolmLocalDebugger::error);
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    debugger.start();
    QVERIFY(debugger.process()->waitForStarted(kWaitMs));
    ::kill(pid_t(debugger.process()->processId()), SIGKILL);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(spyTexts(error), QStringList{"emulator process has crashed"});
    QCOMPARE(finished.at(0), (QList<QVariant>{false, debugger.process()->exitCode()}));
}

void LocalDebuggerStandinTest::exitCode()
{
    TempSettings settings;
    qputenv("KDB_STANDIN", "exit 3");
    KolmLocalDebugger debugger;
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    debugger.start();
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.at(0), (QList<QVariant>{false, 3}));
}

void LocalDebuggerStandinTest::stopWithoutStart()
{
    KolmLocalDebugger debugger;
    QSignalSpy finished(&debugger, &KolmLocalDebugger::finished);
    QSignalSpy error(&debugger, &KolmLocalDebugger::error);
    debugger.stop(true);
    debugger.stop();
    QCOMPARE(finished.count() + error.count(), 0);
}

void LocalDebuggerStandinTest::destroyedWhileRunning()
{
    TempSettings settings;
    qputenv("KDB_STANDIN", "exec sleep 60");
    auto *debugger = new KolmLocalDebugger;
    QSignalSpy finished(debugger, &KolmLocalDebugger::finished);
    QSignalSpy error(debugger, &KolmLocalDebugger::error);
    debugger->start();
    QVERIFY(debugger->process()->waitForStarted(kWaitMs));
    const pid_t pid = pid_t(debugger->process()->processId());
    delete debugger;
    QCOMPARE(finished.count() + error.count(), 0);
    QVERIFY(::kill(pid, 0) != 0);
}

QTEST_GUILESS_MAIN(LocalDebuggerStandinTest)
#include "local_debugger_standin_test.moc"
