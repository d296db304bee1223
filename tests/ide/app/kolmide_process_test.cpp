// kolmide as a process, and its passes driven from inside: the command
// line, the reset question and the language setting, a second instance
// handing over to the first, the six pages, a restart that keeps the
// window settings, a start from a settings file with values no
// preferences dialog would write, and a run past a lowered file size limit.
// Each case runs with settings of its own in a temporary XDG_CONFIG_HOME.

#include "child_process.h"
#include "file_size_limit.h"
#include "free_port.h"
#include "run_turn.h"

#include <QDataStream>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

const int WaitMs = 60000;
// The bound for kolmide and its emulator to end after a signal: they end
// within a few seconds; the bound leaves room for a loaded machine and a
// sanitizer build.
const int ShutdownMs = 30000;
// Room for the settings kolmide starts with (some 150 bytes), not for those
// it writes when its window closes (some 1,000 bytes).
const rlim_t SettingsLimit = 512;

// True once the process has ended (a zombie waiting for its reaper has).
bool processGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t state = line.rfind(") ");
    return state != std::string::npos && state + 2 < line.size() && line[state + 2] == 'Z';
}

// True when a server can listen on the port, as the next emulator does.
bool portFree(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = loopbackAddress(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && listen(s, 1) == 0;
    close(s);
    return free;
}

// No display and no platform plug-in named for the life of the object, as
// over ssh; the variables are restored after.
class WithoutDisplay {
public:
    WithoutDisplay()
    {
        for (const char *name : Names) {
            m_saved << (qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
            m_set << qEnvironmentVariableIsSet(name);
            qunsetenv(name);
        }
    }
    ~WithoutDisplay()
    {
        for (int i = 0; i < int(std::size(Names)); ++i)
            if (m_set.at(i))
                qputenv(Names[i], m_saved.at(i));
    }
    WithoutDisplay(const WithoutDisplay &) = delete;
    WithoutDisplay &operator=(const WithoutDisplay &) = delete;

private:
    static constexpr const char *Names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    QList<QByteArray> m_saved;
    QList<bool> m_set;
};

// Window geometry as the toolkit saves it (format 3.0): frame, normal
// geometry, screen, maximised, full screen, the screen's width, geometry.
// The offscreen platform's screen is 800 pixels wide; the toolkit refuses
// data from a screen of another width by itself.
QByteArray savedGeometry(const QRect &rect)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << rect << rect << qint32(0) << quint8(0)
           << quint8(0) << qint32(800) << rect;
    return bytes;
}

std::vector<std::string> stdStrings(const QStringList &list)
{
    std::vector<std::string> strings;
    for (const QString &s : list)
        strings.push_back(s.toStdString());
    return strings;
}

} // namespace

class KolmideProcessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void version_data();
    void version();
    void help_data();
    void help();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void language_data();
    void language();
    void secondInstanceHandsOver();
    void pages();
    void restartKeepsWindowSettings_data();
    void restartKeepsWindowSettings();
    void signalEndsEmulator_data();
    void signalEndsEmulator();
    void startsWithHostileSettings_data();
    void startsWithHostileSettings();
    void writesPastFileSizeLimit();

private:
    ChildResult runDriver(const QByteArray &name, std::vector<std::string> args = {});
    // The settings file of the IDE under the temporary configuration.
    QString settingsFile() const { return m_config->filePath(QStringLiteral("kolm.dev/KolmIDE.conf")); }

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<RunTurn> m_turn;
};

// The single-instance guard is one per machine: a kolmide of another run of
// this test (a second ctest run, say) would take our instances' hand-over.
// The runs take turns on a lock file, as the tests of one ctest run do.
void KolmideProcessTest::initTestCase()
{
    m_turn = std::make_unique<RunTurn>(QDir::temp().filePath(QStringLiteral("kolmide_process_test.lock")));
    QVERIFY(m_turn->held());
}

void KolmideProcessTest::cleanupTestCase()
{
    m_turn.reset();
}

void KolmideProcessTest::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
    qputenv("LC_ALL", "de_DE.UTF-8");
    // No update check leaves the machine.
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Updates/Auto"), false);
    settings.setValue(QStringLiteral("Updates/Url"), QStringLiteral("file:///nonexistent/releases.json"));
}

ChildResult KolmideProcessTest::runDriver(const QByteArray &name, std::vector<std::string> args)
{
    qputenv("KOLM_PASS_CASE", name);
    args.insert(args.begin(), KOLM_PASS_DRIVER);
    ChildProcess driver(args);
    return driver.wait(WaitMs);
}

namespace {

// The rows of the tests of options that answer without a window.
void addDisplayRows()
{
    QTest::addColumn<bool>("display");
    QTest::newRow("offscreen platform") << true;
    QTest::newRow("no display") << false;
}

ChildResult runWithOption(const char *option)
{
    QFETCH(bool, display);
    std::unique_ptr<WithoutDisplay> without;
    if (!display)
        without = std::make_unique<WithoutDisplay>();
    ChildProcess kolmide({KOLMIDE_PROGRAM, option});
    return kolmide.wait(WaitMs);
}

} // namespace

void KolmideProcessTest::version_data()
{
    addDisplayRows();
}

void KolmideProcessTest::version()
{
    const ChildResult r = runWithOption("--version");
    QCOMPARE(r.status, 0);
    QCOMPARE(QString::fromStdString(r.out), QStringLiteral("KolmIDE 0.2.1\n"));
}

void KolmideProcessTest::help_data()
{
    addDisplayRows();
}

void KolmideProcessTest::help()
{
    const ChildResult r = runWithOption("--help");
    QCOMPARE(r.status, 0);
    const QString out = QString::fromStdString(r.out);
    QVERIFY(out.contains(QStringLiteral("Halvane Kolm Integrated Development Environment.")));
    const QStringList expected{"--force-dark", "Force the application to use the dark theme.", "--reset",
                               "Reset all settings to their default value.", "-l, --lang <lang>",
                               "Set UI language to <lang>.", "-d, --dfu", "Run in DFU mode."};
    int at = 0;
    for (const QString &line : expected) {
        const int found = out.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(line));
        at = found;
    }
}

// Every option the parser knows and every error it reports is answered
// without a display, also beside the toolkit's own options, which the
// parser never sees.
void KolmideProcessTest::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help-all") << QStringList{"--help-all"} << 0
                                << QStringList{"Halvane Kolm Integrated Development Environment.", "--help-all",
                                               "-l, --lang <lang>", "--platform", "--qwindowgeometry"}
                                << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 1 << QStringList()
                                    << "KolmIDE: Unknown option 'bogus'.";
    QTest::newRow("unknown short options") << QStringList{"-xy"} << 1 << QStringList()
                                           << "KolmIDE: Unknown options: x, y.";
    QTest::newRow("missing value") << QStringList{"--lang"} << 1 << QStringList()
                                   << "KolmIDE: Missing value after '--lang'.";
    QTest::newRow("value not expected") << QStringList{"--reset=yes"} << 1 << QStringList()
                                        << "KolmIDE: Unexpected value after '--reset'.";
    QTest::newRow("error beside a toolkit option")
        << QStringList{"-platform", "offscreen", "--bogus"} << 1 << QStringList() << "KolmIDE: Unknown option 'bogus'.";
    QTest::newRow("version beside toolkit options")
        << QStringList{"--style", "fusion", "-reverse", "-stylesheet=a.qss", "-nograb", "--version"} << 0
        << QStringList{"KolmIDE 0.2.1\n"} << QString();
}

void KolmideProcessTest::answersWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    args.prepend(QStringLiteral(KOLMIDE_PROGRAM));
    ChildResult r;
    {
        WithoutDisplay without;
        ChildProcess kolmide(stdStrings(args));
        r = kolmide.wait(WaitMs);
    }
    const QString output = QString::fromStdString(r.out);
    const QString errors = QString::fromStdString(r.err);
    QVERIFY2(!r.timedOut, qPrintable(errors));
    QTEST(r.status, "status");
    for (const QString &text : out)
        QVERIFY2(output.contains(text), qPrintable(output + errors));
    if (!err.isEmpty())
        QVERIFY2(errors.contains(err + QLatin1Char('\n')), qPrintable(errors));
}

void KolmideProcessTest::language_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first start: system locale") << QByteArray("lang") << QStringList() << QString() << "de_DE";
    QTest::newRow("key present kept") << QByteArray("lang") << QStringList() << "fr" << "fr";
    QTest::newRow("empty key kept") << QByteArray("lang") << QStringList() << "" << "";
    QTest::newRow("lang option") << QByteArray("lang") << QStringList{"--lang", "xx_YY"} << "fr" << "xx_YY";
    QTest::newRow("l and dfu") << QByteArray("lang") << QStringList{"-l", "ru", "-d"} << QString() << "ru";
    QTest::newRow("reset No keeps lang") << QByteArray("reset-no") << QStringList{"--reset", "--lang", "xx_YY"}
                                         << "fr" << "xx_YY";
    QTest::newRow("reset Yes: system locale") << QByteArray("reset-yes")
                                              << QStringList{"--reset", "--lang", "xx_YY"} << "fr" << "de_DE";
}

void KolmideProcessTest::language()
{
    QFETCH(QByteArray, name);
    QFETCH(QStringList, args);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Marker"), 1);
        if (!stored.isNull())
            settings.setValue(QStringLiteral("UI/Language"), stored);
    }
    const ChildResult r = runDriver(name, stdStrings(args));
    QCOMPARE(r.status, 0);
    const QString out = QString::fromStdString(r.out);
    QVERIFY2(out.contains(QStringLiteral("lang: %1\n").arg(expected)), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("unanswered: 0")), qPrintable(out));
    // Yes cleared everything else.
    QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).contains(QStringLiteral("Marker")),
             name != "reset-yes");
}

void KolmideProcessTest::secondInstanceHandsOver()
{
    qputenv("KOLM_KOLMIDE", KOLMIDE_PROGRAM);
    const ChildResult r = runDriver("show");
    QCOMPARE(r.status, 0);
    const QString out = QString::fromStdString(r.out);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("second: exit (\\d+) in (\\d+) ms")).match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    // It ended by itself (the driver's bound is 30 s), without a window;
    // how fast is the benchmark's business, not a test's.
    QCOMPARE(m.captured(1).toInt(), 0);
    QVERIFY2(m.captured(2).toInt() < 30000, qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("message: show\n")), qPrintable(out));
}

void KolmideProcessTest::pages()
{
    QVERIFY(QDir().mkpath(QStringLiteral(KOLM_SCREENSHOT_DIR)));
    qputenv("KOLM_PICTURE_DIR", KOLM_SCREENSHOT_DIR);
    const ChildResult r = runDriver("pages");
    QCOMPARE(r.status, 0);
    QVERIFY2(QString::fromStdString(r.out).contains(QStringLiteral("pictures: 6")), r.out.c_str());
    const QImage reference(QStringLiteral(KOLM_SCREENSHOT_DIR "/kolmide_page_5.png"));
    QVERIFY(!reference.isNull());
    QVERIFY(reference.width() > 600);
}

void KolmideProcessTest::restartKeepsWindowSettings_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("lang") << QStringList{"--lang", "aa"};
    // The platform comes from the command line alone. The toolkit takes its
    // own options out of the first pass's arguments; the second pass still
    // has them.
    QTest::newRow("platform option") << QStringList{"-platform", "offscreen", "--lang", "aa"};
}

void KolmideProcessTest::restartKeepsWindowSettings()
{
    QFETCH(QStringList, args);
    std::unique_ptr<WithoutDisplay> without;
    if (args.contains(QStringLiteral("-platform")))
        without = std::make_unique<WithoutDisplay>();
    const ChildResult r = runDriver("restart", stdStrings(args));
    without.reset();
    QCOMPARE(r.status, 0);
    const QString out = QString::fromStdString(r.out);
    QVERIFY2(out.contains(QStringLiteral("pass 1 ends: 254\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("size: 800x600\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("autostart: 1\n")), qPrintable(out));
    // The second pass parsed nothing: the option's "aa" is not stored again.
    QVERIFY2(out.contains(QStringLiteral("lang: bb\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("pass 2 ends: 0\n")), qPrintable(out));
}

void KolmideProcessTest::signalEndsEmulator_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
    // Killed, kolmide cannot stop its emulator: the emulator ends with it.
    QTest::newRow("SIGKILL") << SIGKILL;
}

void KolmideProcessTest::signalEndsEmulator()
{
    QFETCH(int, signal);
    const int port = freePort();
    QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("RemoteTCP/EMUPort"), port);
    qputenv("KOLM_PASS_CASE", "emulator");
    ChildProcess kolmide({KOLM_PASS_DRIVER});
    QVERIFY2(kolmide.waitForOutput("emulator: ", WaitMs), kolmide.output().c_str());
    const size_t at = kolmide.output().find("emulator: ");
    QVERIFY(kolmide.waitForOutput("\n", WaitMs, at));
    const pid_t emulator = pid_t(std::stol(kolmide.output().substr(at + 10)));
    QVERIFY(emulator > 0);
    // A failed case leaves no emulator behind.
    const std::unique_ptr<const pid_t, void (*)(const pid_t *)> reap(&emulator, [](const pid_t *pid) {
        if (!processGone(*pid))
            kill(*pid, SIGKILL);
    });
    QVERIFY(!processGone(emulator));
    QVERIFY(!portFree(port));

    const auto start = std::chrono::steady_clock::now();
    kolmide.signal(signal);
    const ChildResult r = kolmide.wait(ShutdownMs);
    QVERIFY2(!r.timedOut, r.err.c_str());
    if (signal != SIGKILL)
        QCOMPARE(r.status, 0);
    const auto left = [&] {
        return ShutdownMs
            - int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                      .count());
    };
    while (!processGone(emulator) && left() > 0)
        QTest::qWait(10);
    QVERIFY(processGone(emulator));
    QVERIFY(portFree(port));
}

void KolmideProcessTest::startsWithHostileSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tab width 2147483647") << "Editor/TabWidth" << QVariant("2147483647") << "tab width: 4";
    QTest::newRow("tab width -3") << "Editor/TabWidth" << QVariant("-3") << "tab width: 4";
    QTest::newRow("tab width 1e9") << "Editor/TabWidth" << QVariant("1e9") << "tab width: 4";
    QTest::newRow("tab width 1000000000") << "Editor/TabWidth" << QVariant("1000000000") << "tab width: 4";
    QTest::newRow("font size 2") << "Editor/FontSize" << QVariant("2") << "";
    QTest::newRow("font size 100000") << "Editor/FontSize" << QVariant("100000") << "";
    QTest::newRow("emulator port 0") << "RemoteTCP/EMUPort" << QVariant("0") << "emulator: 127.0.0.1:5542";
    QTest::newRow("emulator port abc") << "RemoteTCP/EMUPort" << QVariant("abc") << "emulator: 127.0.0.1:5542";
    QTest::newRow("geometry 999999x999999")
        << "Geometry" << QVariant(savedGeometry(QRect(0, 0, 999999, 999999))) << "";
    QTest::newRow("geometry at a negative place")
        << "Geometry" << QVariant(savedGeometry(QRect(-999999, -999999, 700, 500))) << "";
    QTest::newRow("geometry of negative size")
        << "Geometry" << QVariant(savedGeometry(QRect(QPoint(10, 10), QSize(-500, -400)))) << "";
}

// kolmide starts and uses values in the ranges of the preferences dialog,
// its window inside the screen.
void KolmideProcessTest::startsWithHostileSettings()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QSettings(settingsFile(), QSettings::IniFormat).setValue(key, value);
    const ChildResult r = runDriver("settings");
    QCOMPARE(r.status, 0);
    const QString out = QString::fromStdString(r.out);
    QVERIFY2(out.contains(expected + QLatin1Char('\n')), qPrintable(out));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("tab width: (\\d+)\nfont size: (-?\\d+)\nemulator: 127.0.0.1:(\\d+)\n"
                                          "window: \\d+x\\d+ fits: (\\d)\n"))
            .match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    QVERIFY2(m.captured(1).toInt() <= 99, qPrintable(out));
    QVERIFY2(m.captured(2).toInt() >= 5 && m.captured(2).toInt() <= 1000, qPrintable(out));
    QVERIFY2(m.captured(3).toInt() >= 1 && m.captured(3).toInt() <= 65535, qPrintable(out));
    QVERIFY2(m.captured(4) == QLatin1String("1"), qPrintable(out));
}

// kolmide under a file size limit below the settings it writes on its way
// out: that write fails with "File too large", and kolmide still ends as
// asked instead of dying by SIGXFSZ. An ignored signal would pass on to the
// child, so the test keeps the signal's default: kolmide ignores it from
// its own start.
void KolmideProcessTest::writesPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_DFL);
    std::unique_ptr<ChildProcess> kolmide;
    {
        const FileSizeLimit limit(SettingsLimit);
        QVERIFY(limit.active());
        kolmide = std::make_unique<ChildProcess>(std::vector<std::string>{KOLMIDE_PROGRAM});
    }
    QVERIFY2(kolmide->waitForSignalHandlers(WaitMs), kolmide->output().c_str());
    kolmide->signal(SIGTERM);
    const ChildResult r = kolmide->wait(ShutdownMs);
    QVERIFY2(!r.timedOut, r.err.c_str());
    // -1: ended by a signal.
    QVERIFY2(r.status == 0, r.err.c_str());
}

QTEST_GUILESS_MAIN(KolmideProcessTest)
#include "kolmide_process_test.moc"
