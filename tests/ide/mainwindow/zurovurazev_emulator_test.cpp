// The main window with its own local emulator end to end: Connect starts
// halvane-kdb on a free port and reads the emulator's controller; Upload
// writes a script that runs and sends a message, at once or on Launch; a
// reconnection finds it; the stored image reads back; Start Debugging
// writes, disassembles and stops it, and the debug actions step, interrupt
// and continue it with the debugger page following; a session whose machine
// faulted or returned gives the controls back for an edited script, debugged
// anew or uploaded and launched; closing the window
// stops the emulator behind a dialog that keeps the window from input. An
// upload that gives the controller a new address writes the whole script and
// the next connection finds the controller there; a factory reset ends the
// connection without a time-out, and Connect finds the controller at its new
// address; an emulator the window ends leaves no error line.

#include "zurovurazev.h"

#include "caught_warnings.h"
#include "emulator_entry.h"
#include "emulator_link.h"
#include "free_port.h"
#include "ide_resources.h"
#include "kolmlocaldebugger.h"
#include "kolmprojectwindow.h"
#include "log_colour.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "qmaterialfont.h"
#include "qregistertablemodel.h"
#include "temp_settings.h"
#include "ui_zurovurazev.h"
#include "zu16addressedit.h"
#include "zuasmdebugger.h"
#include "zuc_address.h"
#include "zuhal_packet.h"
#include "zuhal_tcp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QSettings>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QtEndian>

#include <memory>

namespace {

// Steps through a few lines of main.
const QByteArray SteppingScript = "var main()\n"
                                  "{\n"
                                  "    var a, b;\n"
                                  "    a = 1;\n"
                                  "    b = a + 2;\n"
                                  "    a = b * 3;\n"
                                  "    for (;;) { }\n"
                                  "}\n";

// The address of the endless loop's jump in the script's image.
constexpr unsigned LoopAddress = 0x5B;

// Generous bounds for a loaded machine: the emulator, the disassembler and
// the window run under sanitizers beside other builds.
constexpr int StartMs = 30000;
constexpr int RefreshMs = 30000;

// A script that sends "hello" to the computer and runs on.
const QByteArray GreetingScript = "var main()\n"
                                  "{\n"
                                  "    memcpy(&MSG.TX, \"hello\", 5);\n"
                                  "    for (;;) { }\n"
                                  "}\n";

// A script that ends: main returns 7.
const QByteArray EndingScript = "var main()\n"
                                "{\n"
                                "    var a;\n"
                                "    a = 6;\n"
                                "    return a + 1;\n"
                                "}\n";

// A script that returns `result` from main.
QByteArray returningScript(int result)
{
    return "var main()\n"
           "{\n"
           "    var a;\n"
           "    a = " + QByteArray::number(result) + ";\n"
           "    return a;\n"
           "}\n";
}

// A script that sends "edited" to the computer and runs on.
const QByteArray EditedGreetingScript = "var main()\n"
                                        "{\n"
                                        "    memcpy(&MSG.TX, \"edited\", 6);\n"
                                        "    for (;;) { }\n"
                                        "}\n";

// A script that sends "hello" to the computer and ends.
const QByteArray GreetAndEndScript = "var main()\n"
                                     "{\n"
                                     "    memcpy(&MSG.TX, \"hello\", 5);\n"
                                     "    return 1;\n"
                                     "}\n";

// A division by zero in main's second line.
const QByteArray DivisionByZeroScript = "var z;\n"
                                        "var main()\n"
                                        "{\n"
                                        "    var a = 7;\n"
                                        "    var b = a / z;\n"
                                        "    return b;\n"
                                        "}\n";

// A read through an address that is neither RAM, nor data, nor code.
const QByteArray OutOfRangeReadScript = "var main()\n"
                                        "{\n"
                                        "    var p = 0x30000000;\n"
                                        "    var b = *p;\n"
                                        "    return b;\n"
                                        "}\n";

// A call of a function with more arguments than the stack holds: the
// pushes of its one line overflow the stack before the call is made.
QByteArray overflowScript()
{
    QByteArrayList parameters, arguments;
    for (int i = 0; i < 130; ++i) {
        parameters << "var p" + QByteArray::number(i);
        arguments << QByteArray::number(i);
    }
    return "var f(" + parameters.join(", ") + ")\n{\n    return 0;\n}\n"
           "var main()\n{\n    return f(" + arguments.join(", ") + ");\n}\n";
}

// The object names, without "action", of the enabled ones of `actions`.
QStringList enabledNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *action : actions)
        if (action->isEnabled())
            names << action->objectName().mid(int(qstrlen("action")));
    return names;
}

// Whether any text of the editor carries a background: the page's marker
// of the current source location.
bool sourceMarked(const QTextEdit *editor)
{
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().background().style() != Qt::NoBrush)
                return true;
    return false;
}

// Whether a row of the disassembly carries the current instruction's mark.
bool asmMarked(const QAbstractItemModel *model)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data(Qt::BackgroundRole).isValid())
            return true;
    return false;
}

} // namespace

class ZuROVUrazevEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectReadsController();
    void uploadAndRun_data();
    void uploadAndRun();
    void uploadWithNewAddress();
    void factoryResetThenConnect();
    void debugSession();
    void startAtTheEntry();
    void interruptEndsEndlessNext();
    void stepStopsAtScriptEnd();
    void nextOverAFaultEnds_data();
    void nextOverAFaultEnds();
    void startDebuggingAfterACrash();
    void newSessionAfterTheEnd_data();
    void newSessionAfterTheEnd();
    void uploadAfterTheEnd_data();
    void uploadAfterTheEnd();
    void launchAfterTheEnd();
    void disconnectDuringTheNewSession();
    void closeShowsShutdownDialog();

private:
    // Connect with the emulator's entry, until the connection chain rests.
    void connectEmulator();
    void disconnect();
    // The project with `script` on the emulator's board package, built
    // with debug information.
    void openProject(const QByteArray &script);
    // The script image the emulator holds, read over a link of the test's
    // own (the window lets the emulator go first); *address is the
    // emulator's address.
    void readRom(QByteArray *rom, quint16 *address);
    // Starts debugging and waits for the debugger's first stop.
    void startDebugging();
    // Next, line by line, until the machine can take no more steps.
    void nextToTheEnd();
    // Connects, opens `script` and debugs it to its end by nextToTheEnd.
    void debugToTheEnd(const QByteArray &script);
    // The names, without "action", of the enabled debug actions (Restart,
    // Step, Next, Continue, Interrupt) and script actions (Upload, Launch,
    // Start Debugging).
    QStringList debugActionsOn() const;
    QStringList scriptActionsOn() const;
    // Replaces the main file's text in the editor, saves and builds it.
    void editAndBuild(const QByteArray &script);
    // Waits until no refresh runs and the debug actions are back.
    bool waitIdle(int timeoutMs = RefreshMs);
    // The instruction pointer as the page's register view shows it.
    QString eip() const;
    // The error code's text and the Segv row of the page's flags tree.
    QStringList flagsShown() const;
    // How often the device answered a request, "23/4" for a step.
    int repliesSeen(const QString &request) const { return m_replies.count(request); }
    QString logText();

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ProjectFolder> m_folder;
    QPointer<ZuROVUrazev> m_window;
    QStringList m_replies;
    int m_port = 0;
};

void ZuROVUrazevEmulatorTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevEmulatorTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_settings->set(QStringLiteral("Updates/Auto"), false);
    m_settings->set(QStringLiteral("Updates/Url"), QStringLiteral("file:///nonexistent/kolm/releases.json"));
    m_port = freePort();
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), m_port);
    m_window = new ZuROVUrazev;
    m_replies.clear();
    m_window->m_mcReplyObserver = [this](const ZuHalPacket &packet) {
        const QByteArray d = packet.data();
        m_replies << QStringLiteral("%1/%2").arg(quint8(d[0]), 0, 16).arg(qFromLittleEndian<quint16>(d.constData() + 1));
    };
}

void ZuROVUrazevEmulatorTest::cleanup()
{
    if (m_window) {
        m_window->close();
        delete m_window.data();
    }
    m_folder.reset();
    m_settings.reset();
}

void ZuROVUrazevEmulatorTest::connectEmulator()
{
    QString picked;
    ModalDriver modal;
    modal.passOver(isProgressDialog);
    modal.then(pickEmulatorEntry(&picked));
    m_window->ui->actionConnect->trigger();
    QCOMPARE(picked, QStringLiteral("127.0.0.1:%1").arg(m_port));
    QVERIFY(m_window->messenger);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->state == ZuROVUrazev::CS_IDLE && m_window->device.kind == ZuROVUrazev::D_PLC
                                 && m_window->ui->progressBar->isHidden(),
                             StartMs);
    QCOMPARE(modal.unanswered(), 0);
}

void ZuROVUrazevEmulatorTest::disconnect()
{
    m_window->ui->actionConnect->trigger();
    QVERIFY(!m_window->messenger);
}

void ZuROVUrazevEmulatorTest::openProject(const QByteArray &script)
{
    m_folder = std::make_unique<ProjectFolder>();
    m_folder->write("main.kos", script);
    m_folder->write("Emulator.kbsp", readBytes(QStringLiteral(KOLM_EMULATOR_BSP)));
    m_folder->json().insert("bsp", "Emulator.kbsp");
    m_folder->json().insert("flags", QJsonArray{"debug"});
    delete m_folder->load();
    m_window->code_open(m_folder->path("demo.kcpro"));
    QVERIFY(m_window->ui->projectPage->project());
    QVERIFY(m_window->project_waitCompiled());
}

void ZuROVUrazevEmulatorTest::startDebugging()
{
    ModalDriver modal;
    m_window->on_actionStart_Debugging_triggered();
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Disassembly completed")), StartMs);
    QVERIFY(waitIdle());
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
    QVERIFY(modal.seen().isEmpty());
}

void ZuROVUrazevEmulatorTest::nextToTheEnd()
{
    Ui_ZuROVUrazev *ui = m_window->ui;
    for (int line = 0; line < 10 && ui->actionDebug_Next->isEnabled(); ++line) {
        ui->actionDebug_Next->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->state == ZuROVUrazev::CS_IDLE
                                     && ui->actionRestart_Debugging->isEnabled(),
                                 RefreshMs);
    }
    QVERIFY(!ui->actionDebug_Next->isEnabled());
    QCOMPARE(m_window->ui->zudbgPage->mode(), ZuASMDebugger::Step);
}

void ZuROVUrazevEmulatorTest::debugToTheEnd(const QByteArray &script)
{
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    openProject(script);
    startDebugging();
    QVERIFY(!QTest::currentTestFailed());
    nextToTheEnd();
}

QStringList ZuROVUrazevEmulatorTest::debugActionsOn() const
{
    const Ui_ZuROVUrazev *ui = m_window->ui;
    return enabledNames({ui->actionRestart_Debugging, ui->actionDebug_Step, ui->actionDebug_Next,
                         ui->actionContinue, ui->actionInterrupt});
}

QStringList ZuROVUrazevEmulatorTest::scriptActionsOn() const
{
    const Ui_ZuROVUrazev *ui = m_window->ui;
    return enabledNames({ui->actionUpload, ui->actionLaunch, ui->actionStart_Debugging});
}

void ZuROVUrazevEmulatorTest::editAndBuild(const QByteArray &script)
{
    auto *editor = m_window->ui->projectPage->findChild<QTextEdit *>(QStringLiteral("codeEditor"));
    QVERIFY(editor);
    editor->selectAll();
    editor->insertPlainText(QString::fromLatin1(script));
    QVERIFY(m_window->ui->actionSave_Script->isEnabled());
    m_window->ui->actionSave_Script->trigger();
    QCOMPARE(m_folder->read("main.kos"), script);
    m_window->ui->actionBuild->trigger();
    QVERIFY(m_window->ui->projectPage->compiled());
}

bool ZuROVUrazevEmulatorTest::waitIdle(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (m_window->state == ZuROVUrazev::CS_IDLE && m_window->ui->actionDebug_Step->isEnabled())
            return true;
        QTest::qWait(20);
    }
    return false;
}

QString ZuROVUrazevEmulatorTest::eip() const
{
    const QAbstractItemModel *registers = m_window->ui->zudbgPage->findChild<QTableView *>("registersView")->model();
    return registers->rowCount() > 4 ? registers->index(4, 1).data().toString() : QString();
}

QStringList ZuROVUrazevEmulatorTest::flagsShown() const
{
    const QAbstractItemModel *tree = m_window->ui->zudbgPage->findChild<QTreeView *>("runtimeTree")->model();
    const QModelIndex vmFlags = tree->index(0, 0);
    return {tree->index(0, 1, vmFlags).data().toString(), tree->index(1, 1, vmFlags).data().toString()};
}

QString ZuROVUrazevEmulatorTest::logText()
{
    m_window->flushLog();
    return m_window->ui->logBrowser->toPlainText();
}

// The emulator's controller as the connection chain reads it: scripts,
// a version-2 configuration block, no script yet.
void ZuROVUrazevEmulatorTest::connectReadsController()
{
    connectEmulator();
    const ZuROVUrazev::Device &device = m_window->device;
    QCOMPARE(device.capabilities, 0x0704u);
    QCOMPARE(device.kind, ZuROVUrazev::D_PLC);
    QCOMPARE(device.configSize, 8u);
    QCOMPARE(device.config.size(), 8);
    QCOMPARE(device.scriptSpace, 0x20000u - 8);
    QCOMPARE(device.state, ZuROVUrazev::DS_Config);
    QVERIFY(logText().contains(QStringLiteral("The device does not have a script")));
    QVERIFY(m_window->ui->actionUpload->isEnabled());
}

// Upload with AutoStart runs the script at once, without it Launch starts
// it; a new connection finds the script, halted since its client left, and
// the stored image reads back padded to whole words.
void ZuROVUrazevEmulatorTest::uploadAndRun_data()
{
    QTest::addColumn<bool>("autoStart");
    QTest::newRow("AutoStart") << true;
    QTest::newRow("Launch") << false;
}

void ZuROVUrazevEmulatorTest::uploadAndRun()
{
    QFETCH(bool, autoStart);
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    openProject(GreetingScript);
    QByteArray image = m_window->ui->projectPage->outputBin();
    image.append(QByteArray((4 - image.size() % 4) % 4, '\0'));
    m_window->ui->actionAutoStart->setChecked(autoStart);
    {
        ModalDriver modal;
        m_window->on_actionUpload_triggered();
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Written %1 bytes of script to the device")
                                                        .arg(image.size())),
                                 RefreshMs);
        if (!autoStart) {
            QTRY_COMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
            QTest::qWait(200);
            QVERIFY(!logText().contains(QStringLiteral("PLC: hello")));
            QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Config);
            m_window->on_actionLaunch_triggered();
        }
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("PLC: hello")), RefreshMs);
        QTRY_COMPARE(m_window->device.state, ZuROVUrazev::DS_Messaging);
        QVERIFY(modal.seen().isEmpty());
    }

    disconnect();
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(logText().contains(QStringLiteral("The device script occupies %1 bytes").arg(image.size())));
    // The emulator halts its machine while no client is connected: the
    // script waits to be launched again.
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Config);
    const int greetings = logText().count(QStringLiteral("PLC: hello"));
    m_window->on_actionLaunch_triggered();
    QTRY_COMPARE_WITH_TIMEOUT(logText().count(QStringLiteral("PLC: hello")), greetings + 1, RefreshMs);

    // The emulator serves one client at a time: the window lets it go
    // first.
    disconnect();
    QByteArray rom;
    quint16 address = 0;
    readRom(&rom, &address);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(rom, image);
}

void ZuROVUrazevEmulatorTest::readRom(QByteArray *rom, quint16 *address)
{
    ZuHalTCPMessenger link;
    QVERIFY(openEmulatorLink(link, m_port, *address, StartMs));
    rom->clear();
    for (;;) {
        ZuHalPacket read;
        read.setDestination(*address);
        read.setDstPort(1);
        read.setSrcPort(2);
        const unsigned char noKey[8] = {};
        QVERIFY(read.setData(QByteArray("\x21", 1) + char(rom->size() & 0xFF) + char(rom->size() >> 8), noKey));
        QVERIFY(link.send(read));
        QElapsedTimer clock;
        clock.start();
        while (link.queue() == 0 && clock.elapsed() < StartMs)
            link.pollData(100);
        QVERIFY(link.queue() > 0);
        const QByteArray chunk = link.pop().data().mid(3);
        if (chunk.isEmpty())
            break;
        *rom += chunk;
    }
}

// The configuration block of the upload gives the emulator another
// address, which it takes at once: the rest of the upload is answered from
// there, the whole script is written, the window shows the new address at
// once, and the next connection shows it too.
void ZuROVUrazevEmulatorTest::uploadWithNewAddress()
{
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    openProject(GreetingScript);
    QByteArray image = m_window->ui->projectPage->outputBin();
    image.append(QByteArray((4 - image.size() % 4) % 4, '\0'));
    const quint16 before = m_window->device.address;
    const quint16 moved = before == 0x1234 ? 0x4321 : 0x1234;
    QVERIFY(m_window->configWidget);
    auto *addressEdit = m_window->configWidget->findChild<Zu16AddressEdit *>(QStringLiteral("cfg_addressEdit"));
    QVERIFY(addressEdit);
    addressEdit->setAddress(moved);
    m_window->ui->actionAutoStart->setChecked(false);
    // The Information page is open during the upload.
    m_window->pagesel_clicked(ZuROVUrazev::T_Config);
    // Whether the status bar and the Information page show `address`.
    const auto shown = [this](quint16 address) {
        const QString text = ZUC_ADDRESS::toString(address);
        return QList<bool>{
            m_window->statusText->text().contains(QStringLiteral("Address: %1").arg(text)),
            m_window->ui->deviceInfoBrowser->toPlainText().contains(QStringLiteral("Device address: %1").arg(text))};
    };
    const QList<bool> both{true, true};
    QCOMPARE(shown(before), both);
    {
        ModalDriver modal;
        m_window->on_actionUpload_triggered();
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Written %1 bytes of script to the device")
                                                        .arg(image.size())),
                                 RefreshMs);
        QTRY_COMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
        QCOMPARE(m_window->device.address, moved);
        QVERIFY(m_window->messenger);
        QVERIFY(modal.seen().isEmpty());
    }
    // Still connected, the status bar and the Information page show the
    // address the window now talks to, and no longer the old one.
    QCOMPARE(shown(moved), both);
    QCOMPARE(shown(before), (QList<bool>{false, false}));

    disconnect();
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(m_window->device.address, moved);
    QVERIFY(m_window->statusText->text().contains(QStringLiteral("Address: %1").arg(ZUC_ADDRESS::toString(moved))));
    QVERIFY(logText().contains(QStringLiteral("The device script occupies %1 bytes").arg(image.size())));
    disconnect();
    QByteArray rom;
    quint16 address = 0;
    readRom(&rom, &address);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(address, moved);
    QCOMPARE(rom, image);
}

// The emulator takes a new address on a factory reset and never restarts:
// the window says that the device restarts and ends the connection, with no
// time-out box, and nothing is read from the socket it closed on the reply;
// Connect then reaches the controller at its new address. Closing the window
// afterwards ends the emulator without an error line.
void ZuROVUrazevEmulatorTest::factoryResetThenConnect()
{
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    {
        ModalDriver modal;
        modal.press(QMessageBox::Yes);
        const CaughtWarnings warnings;
        m_window->on_actionReset_Device_triggered();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->messenger, RefreshMs);
        QCOMPARE(warnings.texts().filter(QStringLiteral("device not open")), QStringList());
        QVERIFY(logText().contains(QStringLiteral("The device has been reset and is restarting")));
        QCOMPARE(modal.seen().size(), 1);
        QCOMPARE(modal.seen().first().title, QStringLiteral("Reset Device"));
        // No time-out of the reset follows.
        QVERIFY(!m_window->msgTimer.isActive());
    }
    m_replies.clear();
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(m_replies.contains(QStringLiteral("1/0")));
    QVERIFY(m_window->statusText->text().contains(
        QStringLiteral("Address: %1").arg(ZUC_ADDRESS::toString(m_window->device.address))));
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Config);
    QVERIFY(logText().contains(QStringLiteral("The device does not have a script")));

    QVERIFY(m_window->close());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->localDebugger->process()->state(), QProcess::NotRunning, StartMs);
    logText();
    QCOMPARE(errorLines(m_window->ui->logBrowser->document()), QStringList());
}

// To main, a step, a source-line step, the RAM and the continued script.
void ZuROVUrazevEmulatorTest::debugSession()
{
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    openProject(SteppingScript);
    ZuASMDebugger *page = m_window->ui->zudbgPage;
    QSignalSpy modes(page, &ZuASMDebugger::modeChanged);
    startDebugging();
    // The run to main ends at main's first source location: the machine
    // starts there, so no step is needed.
    QCOMPARE(modes.size(), 2);
    QCOMPARE(modes.at(0).at(0).value<ZuASMDebugger::Mode>(), ZuASMDebugger::RunToMain);
    QCOMPARE(page->mode(), ZuASMDebugger::Step);
    QCOMPARE(repliesSeen(QStringLiteral("23/0")), 1);
    QVERIFY(page->hasDebugSymbols());
    QVERIFY(m_window->ui->actionDebug_Next->isEnabled());
    QCOMPARE(page->registerCount(), 7);
    // Launch has nothing to do in a session.
    QVERIFY(!m_window->ui->actionLaunch->isEnabled());

    const QString before = eip();
    QVERIFY(!before.isEmpty());
    m_window->ui->actionDebug_Step->trigger();
    QVERIFY(waitIdle());
    QVERIFY(eip() != before);

    const int steps = repliesSeen(QStringLiteral("23/4"));
    m_window->ui->actionDebug_Next->trigger();
    QVERIFY(waitIdle());
    QCOMPARE(page->mode(), ZuASMDebugger::Step);
    QVERIFY(repliesSeen(QStringLiteral("23/4")) > steps);

    // The whole RAM image: the variables and the stack after them.
    QCOMPARE(page->ramImageSize(), 768);
    const int ramEnds = repliesSeen(QStringLiteral("26/768"));
    const int ramStarts = repliesSeen(QStringLiteral("26/0"));
    emit page->syncRam();
    QCOMPARE(m_window->state, ZuROVUrazev::CS_ASM_RAM);
    QVERIFY(waitIdle());
    QCOMPARE(repliesSeen(QStringLiteral("26/0")), ramStarts + 1);
    QCOMPARE(repliesSeen(QStringLiteral("26/768")), ramEnds + 1);

    const auto *editor = page->findChild<QTextEdit *>("codeEditor");
    const QAbstractItemModel *listing = page->findChild<QTableView *>("asmTable")->model();
    QVERIFY(sourceMarked(editor));
    QVERIFY(asmMarked(listing));
    m_window->ui->actionContinue->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->state, ZuROVUrazev::CS_IDLE, RefreshMs);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Messaging);
    QCOMPARE(page->mode(), ZuASMDebugger::Run);
    QVERIFY(logText().contains(QStringLiteral("Script execution has been started")));
    // Launch halts the running script.
    QVERIFY(m_window->ui->actionLaunch->isEnabled());
    // The script runs: no position of the stopped machine stays marked,
    // and no debug action acts on it.
    QVERIFY(!sourceMarked(editor));
    QVERIFY(!asmMarked(listing));
    QCOMPARE(debugActionsOn(), QStringList());
}

// Without the run to main the first stop shows the halted machine as it
// is: no step is made.
void ZuROVUrazevEmulatorTest::startAtTheEntry()
{
    m_settings->set(QStringLiteral("DbgToMain"), false);
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    openProject(SteppingScript);
    QSignalSpy modes(m_window->ui->zudbgPage, &ZuASMDebugger::modeChanged);
    startDebugging();
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes.at(0).at(0).value<ZuASMDebugger::Mode>(), ZuASMDebugger::Step);
    QCOMPARE(repliesSeen(QStringLiteral("23/4")), 0);
    QCOMPARE(repliesSeen(QStringLiteral("23/0")), 1);
}

// Next over an endless loop keeps stepping until Interrupt; meanwhile the
// menu's Step and F10 do nothing.
void ZuROVUrazevEmulatorTest::interruptEndsEndlessNext()
{
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    openProject(SteppingScript);
    startDebugging();
    ZuASMDebugger *page = m_window->ui->zudbgPage;
    // Up to the loop (the jump to itself at 0x5B), one instruction at a time.
    const auto *registers = qobject_cast<const QRegisterTableModel *>(
        page->findChild<QTableView *>("registersView")->model());
    const QString loop = QRegisterTableModel::valueText(LoopAddress, registers->format());
    for (int step = 0; step < 40 && eip() != loop; ++step) {
        m_window->ui->actionDebug_Step->trigger();
        QVERIFY(waitIdle());
    }
    QCOMPARE(eip(), loop);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const int before = repliesSeen(QStringLiteral("23/4"));
    m_window->ui->actionDebug_Next->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(repliesSeen(QStringLiteral("23/4")) > before + 20, RefreshMs);
    QCOMPARE(m_window->state, ZuROVUrazev::CS_ASM_STATE);
    QCOMPARE(page->mode(), ZuASMDebugger::Next);
    QVERIFY(!m_window->ui->actionDebug_Step->isEnabled());
    m_window->ui->actionDebug_Step->trigger();
    QTest::keyClick(m_window, Qt::Key_F10);
    QCOMPARE(page->mode(), ZuASMDebugger::Next);

    m_window->ui->actionInterrupt->trigger();
    QCOMPARE(page->mode(), ZuASMDebugger::Step);
    QVERIFY(waitIdle());
    QCOMPARE(page->mode(), ZuASMDebugger::Step);
    QVERIFY(!logText().contains(QStringLiteral("Communication")));
}

// Stepping up to main's final halt: the window says the script has ended
// with main's result, of the debug actions only Restart stays on, and Step
// runs no instruction past the end. Keeps the picture artefacts/debugger_script_ended.png.
void ZuROVUrazevEmulatorTest::stepStopsAtScriptEnd()
{
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    openProject(EndingScript);
    startDebugging();
    Ui_ZuROVUrazev *ui = m_window->ui;
    const auto stopped = [this, ui] {
        return m_window->state == ZuROVUrazev::CS_IDLE && ui->actionRestart_Debugging->isEnabled();
    };
    for (int step = 0; step < 60 && ui->actionDebug_Step->isEnabled(); ++step) {
        ui->actionDebug_Step->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(stopped(), RefreshMs);
    }
    QVERIFY(m_window->ui->zudbgPage->atScriptEnd());
    const QString ended = QStringLiteral("The script has ended (return value 7)");
    QVERIFY(logText().contains(ended));
    QCOMPARE(m_window->statusBar()->currentMessage(), ended);
    QCOMPARE(debugActionsOn(), QStringList{QStringLiteral("Restart_Debugging")});

    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QDir().mkpath(QStringLiteral(KOLM_SCREENSHOT_DIR));
    QVERIFY(m_window->grab().toImage().save(QStringLiteral(KOLM_SCREENSHOT_DIR "/debugger_script_ended.png")));

    // Neither the menu, nor the shortcuts, nor the slots run on.
    const QString at = eip();
    const int steps = repliesSeen(QStringLiteral("23/4"));
    const int continues = repliesSeen(QStringLiteral("23/3"));
    ui->actionDebug_Step->trigger();
    for (Qt::Key key : {Qt::Key_F11, Qt::Key_F10, Qt::Key_F5})
        QTest::keyClick(m_window, key);
    m_window->on_actionDebug_Step_triggered();
    m_window->on_actionDebug_Next_triggered();
    m_window->on_actionContinue_triggered();
    QTest::qWait(200);
    QCOMPARE(repliesSeen(QStringLiteral("23/4")), steps);
    QCOMPARE(repliesSeen(QStringLiteral("23/3")), continues);
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
    QCOMPARE(eip(), at);
    // Restart leaves the end: the machine starts again from the beginning.
    ui->actionRestart_Debugging->trigger();
    QVERIFY(waitIdle());
    QVERIFY(eip() != at);
    QVERIFY(!m_window->ui->zudbgPage->atScriptEnd());
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());

    // The device goes: the page marks no position of its machine.
    const auto *editor = m_window->ui->zudbgPage->findChild<QTextEdit *>("codeEditor");
    const QAbstractItemModel *listing = m_window->ui->zudbgPage->findChild<QTableView *>("asmTable")->model();
    QVERIFY(sourceMarked(editor));
    QVERIFY(asmMarked(listing));
    disconnect();
    QVERIFY(!sourceMarked(editor));
    QVERIFY(!asmMarked(listing));
}

// Next over the lines up to a fault ends at the fault, which the log, the status
// bar and the flags tree show, each fault by its name: the error code the
// machine wrote, or, where it wrote none, the segmentation fault it
// signalled. The machine takes no further step, so Step, Next, Continue and
// Interrupt are off, and Restart starts the script afresh.
void ZuROVUrazevEmulatorTest::nextOverAFaultEnds_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("errorShown");
    QTest::newRow("stack overflow") << overflowScript() << "stack overflow" << "stack overflow";
    QTest::newRow("division by zero") << DivisionByZeroScript << "segmentation fault" << "no error";
    QTest::newRow("out-of-range read") << OutOfRangeReadScript << "segmentation fault" << "no error";
}

void ZuROVUrazevEmulatorTest::nextOverAFaultEnds()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, fault);
    QFETCH(QString, errorShown);
    debugToTheEnd(script);
    QVERIFY(!QTest::currentTestFailed());
    Ui_ZuROVUrazev *ui = m_window->ui;
    const QString faulted = QStringLiteral("The script has faulted (%1)").arg(fault);
    QCOMPARE(m_window->statusBar()->currentMessage(), faulted);
    QVERIFY(logText().contains(faulted));
    QCOMPARE(flagsShown(), (QStringList{errorShown, QStringLiteral("on")}));
    QCOMPARE(debugActionsOn(), QStringList{QStringLiteral("Restart_Debugging")});
    // No request follows the refresh that found the fault.
    const int replies = m_replies.size();
    QTest::qWait(300);
    QCOMPARE(m_replies.size(), replies);

    ui->actionRestart_Debugging->trigger();
    QVERIFY(waitIdle());
    QCOMPARE(flagsShown(), (QStringList{QStringLiteral("no error"), QStringLiteral("off")}));
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());
    QVERIFY(ui->actionDebug_Next->isEnabled());
}

// A script that crashed while it ran leaves nothing behind: the next
// session on a sound script runs to main on a clean machine.
void ZuROVUrazevEmulatorTest::startDebuggingAfterACrash()
{
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    openProject(overflowScript());
    startDebugging();
    QVERIFY(!QTest::currentTestFailed());
    m_window->ui->actionContinue->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->device.state, ZuROVUrazev::DS_Messaging, RefreshMs);
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("segmentation fault")), RefreshMs);

    openProject(SteppingScript);
    const int steps = repliesSeen(QStringLiteral("23/4"));
    startDebugging();
    QVERIFY(!QTest::currentTestFailed());
    ZuASMDebugger *page = m_window->ui->zudbgPage;
    QCOMPARE(page->mode(), ZuASMDebugger::Step);
    // The machine starts at main's first line: no step was needed.
    QCOMPARE(repliesSeen(QStringLiteral("23/4")), steps);
    QCOMPARE(flagsShown(), (QStringList{QStringLiteral("no error"), QStringLiteral("off")}));
    QVERIFY(m_window->ui->actionDebug_Step->isEnabled());
    const QString before = eip();
    m_window->ui->actionDebug_Step->trigger();
    QVERIFY(waitIdle());
    QVERIFY(eip() != before);
}

// Once the machine can take no more steps, at a fault or at main's return,
// the script can be edited, built and debugged anew from the window's own
// controls: Start Debugging, or Restart, which runs the new build rather
// than the image of the session that ended. Three rounds, each of a new
// image that main's result tells apart.
void ZuROVUrazevEmulatorTest::newSessionAfterTheEnd_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("restart");
    QTest::newRow("after a fault, Start") << DivisionByZeroScript << false;
    QTest::newRow("after a return, Start") << EndingScript << false;
    QTest::newRow("after a fault, Restart") << DivisionByZeroScript << true;
    QTest::newRow("after a return, Restart") << EndingScript << true;
}

void ZuROVUrazevEmulatorTest::newSessionAfterTheEnd()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, restart);
    debugToTheEnd(script);
    QVERIFY(!QTest::currentTestFailed());
    Ui_ZuROVUrazev *ui = m_window->ui;
    QAction *begin = restart ? ui->actionRestart_Debugging : ui->actionStart_Debugging;
    const QStringList allScriptActions{QStringLiteral("Upload"), QStringLiteral("Launch"),
                                       QStringLiteral("Start_Debugging")};
    const QStringList restartOnly{QStringLiteral("Restart_Debugging")};
    const QString disassembled = QStringLiteral("Disassembly completed");
    for (int result = 8; result <= 10; ++result) {
        // The machine takes no more steps: the device takes a new script.
        QCOMPARE(scriptActionsOn(), allScriptActions);
        QCOMPARE(debugActionsOn(), restartOnly);
        editAndBuild(returningScript(result));
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(scriptActionsOn(), allScriptActions);
        QCOMPARE(debugActionsOn(), restartOnly);
        const int sessions = logText().count(disassembled);
        {
            ModalDriver modal;
            begin->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(logText().count(disassembled), sessions + 1, StartMs);
            QVERIFY(waitIdle());
            QVERIFY(modal.seen().isEmpty());
        }
        QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
        QCOMPARE(flagsShown(), (QStringList{QStringLiteral("no error"), QStringLiteral("off")}));
        QVERIFY(!m_window->statusBar()->currentMessage().startsWith(QStringLiteral("The script has")));
        // A session runs: the machine is the debugger's until it ends.
        QCOMPARE(scriptActionsOn(), QStringList());
        nextToTheEnd();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("The script has ended (return value %1)").arg(result));
    }
}

// After a fault or a return, Upload writes the edited script and ends the
// session: nothing of it stays marked and no debug action acts on the
// machine; Launch runs the new script, and Start Debugging debugs it.
void ZuROVUrazevEmulatorTest::uploadAfterTheEnd_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("after a fault") << overflowScript();
    QTest::newRow("after a return") << EndingScript;
}

void ZuROVUrazevEmulatorTest::uploadAfterTheEnd()
{
    QFETCH(QByteArray, script);
    debugToTheEnd(script);
    QVERIFY(!QTest::currentTestFailed());
    editAndBuild(EditedGreetingScript);
    QVERIFY(!QTest::currentTestFailed());
    Ui_ZuROVUrazev *ui = m_window->ui;
    ui->actionAutoStart->setChecked(false);
    QByteArray image = ui->projectPage->outputBin();
    image.append(QByteArray((4 - image.size() % 4) % 4, '\0'));
    const QString written = QStringLiteral("Written %1 bytes of script to the device").arg(image.size());
    const int writes = logText().count(written);
    QVERIFY(ui->actionUpload->isEnabled());
    {
        ModalDriver modal;
        ui->actionUpload->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(logText().count(written), writes + 1, RefreshMs);
        QTRY_COMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
        QVERIFY(modal.seen().isEmpty());
    }
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Config);
    QCOMPARE(debugActionsOn(), QStringList());
    ZuASMDebugger *page = ui->zudbgPage;
    QVERIFY(!sourceMarked(page->findChild<QTextEdit *>("codeEditor")));
    QVERIFY(!asmMarked(page->findChild<QTableView *>("asmTable")->model()));

    QVERIFY(ui->actionLaunch->isEnabled());
    ui->actionLaunch->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("PLC: edited")), RefreshMs);
    QTRY_COMPARE(m_window->device.state, ZuROVUrazev::DS_Messaging);

    QVERIFY(ui->actionStart_Debugging->isEnabled());
    startDebugging();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(ui->actionDebug_Next->isEnabled());
}

// After main's return Launch runs the script afresh, out of the debugger.
void ZuROVUrazevEmulatorTest::launchAfterTheEnd()
{
    debugToTheEnd(GreetAndEndScript);
    QVERIFY(!QTest::currentTestFailed());
    const QString greeting = QStringLiteral("PLC: hello");
    QCOMPARE(logText().count(greeting), 1);
    Ui_ZuROVUrazev *ui = m_window->ui;
    QVERIFY(ui->actionLaunch->isEnabled());
    ui->actionLaunch->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(logText().count(greeting), 2, RefreshMs);
    QTRY_COMPARE(m_window->device.state, ZuROVUrazev::DS_Messaging);
    QCOMPARE(debugActionsOn(), QStringList());
    QVERIFY(ui->actionStart_Debugging->isEnabled());
}

// A Disconnect while the new session's image is written leaves the window
// unconnected; Connect and Start Debugging then debug the new script.
void ZuROVUrazevEmulatorTest::disconnectDuringTheNewSession()
{
    debugToTheEnd(DivisionByZeroScript);
    QVERIFY(!QTest::currentTestFailed());
    editAndBuild(returningScript(8));
    QVERIFY(!QTest::currentTestFailed());
    Ui_ZuROVUrazev *ui = m_window->ui;
    {
        // The user's Disconnect comes right after the first image chunk's
        // reply has been handled.
        const auto recordReply = m_window->m_mcReplyObserver;
        bool cut = false;
        m_window->m_mcReplyObserver = [&](const ZuHalPacket &packet) {
            recordReply(packet);
            if (!cut && m_replies.last() == QLatin1String("22/0")) {
                cut = true;
                QMetaObject::invokeMethod(this, [this] { disconnect(); }, Qt::QueuedConnection);
            }
        };
        ModalDriver modal;
        QVERIFY(ui->actionStart_Debugging->isEnabled());
        ui->actionStart_Debugging->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(cut && !m_window->messenger, RefreshMs);
        m_window->m_mcReplyObserver = recordReply;
        QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
        QTest::qWait(300);
        QVERIFY(modal.seen().isEmpty());
    }
    QVERIFY(!ui->deviceBar->isEnabled());
    QCOMPARE(debugActionsOn(), QStringList());

    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(ui->actionStart_Debugging->isEnabled());
    startDebugging();
    QVERIFY(!QTest::currentTestFailed());
    nextToTheEnd();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("The script has ended (return value 8)"));
}

// Closing while the emulator stops shows "Emulator process shutdown" at
// once, modal over the window: a shortcut typed into the window meanwhile
// reaches no action.
void ZuROVUrazevEmulatorTest::closeShowsShutdownDialog()
{
    connectEmulator();
    QVERIFY(!QTest::currentTestFailed());
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QSignalSpy log(m_window->ui->actionLog, &QAction::triggered);
    QTest::keyClick(m_window, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(log.count(), 1);

    QString label;
    int valueWhenSeen = -1;
    bool shownOverWindow = false;
    int triggeredMeanwhile = -1;
    ModalDriver modal;
    modal.then([&](QWidget *window) {
        auto *progress = qobject_cast<QProgressDialog *>(window);
        if (!progress)
            return;
        label = progress->labelText();
        valueWhenSeen = progress->value();
        shownOverWindow = progress->isVisible() && progress->windowModality() == Qt::WindowModal
            && progress->parentWidget() == m_window;
        QTest::keyClick(m_window, Qt::Key_L, Qt::ControlModifier);
        triggeredMeanwhile = log.count() - 1;
    });
    QVERIFY(m_window->close());
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(label, QStringLiteral("Emulator process shutdown"));
    // Shown before the first step of the wait, not once the dialog's own
    // estimate of the time left says so.
    QCOMPARE(valueWhenSeen, 0);
    QVERIFY(shownOverWindow);
    QCOMPARE(triggeredMeanwhile, 0);
    QCOMPARE(m_window->localDebugger->process()->state(), QProcess::NotRunning);
}

QTEST_MAIN(ZuROVUrazevEmulatorTest)
#include "zurovurazev_emulator_test.moc"
