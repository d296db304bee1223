// The main window's script and virtual machine replies and its debug
// actions against a fake transport: the end of the connection chain, the
// image write, the machine control, the debugger's state refresh with its
// bounds, the debug slots and the start of a debugging session.

#include "zurovurazev.h"

#include "fake_messenger.h"
#include "sim_controller.h"
#include "ide_resources.h"
#include "kolmprojectwindow.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "qmaterialfont.h"
#include "qramtablemodel.h"
#include "temp_settings.h"
#include "ui_zurovurazev.h"
#include "zuasmdebugger.h"
#include "zuhal_packet.h"

#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

// The address attach() gives the window for both ends of its transport, and the address each reply
// built here carries.
constexpr quint16 DeviceAddress = 0x0042;
// The script the tests open when the debugger must get past its project and build checks;
// startRefused's build-error row uses a variant of it that fails.
const QByteArray GoodScript = "var main() { return 7; }\n";

// Packs each value as four little-endian bytes, in order. For example, words({0x800}) is 00 08 00
// 00, and words({0x800, 128, 0x20000, 7}) is sixteen bytes.
QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (quint32 v : values) {
        char le[4];
        // qToLittleEndian writes the low byte first whatever the host's byte order, so the packets
        // match on any machine.
        qToLittleEndian(v, le);
        bytes.append(le, 4);
    }
    return bytes;
}

// The first data byte is the command. The packet must hold at least one byte, which every request
// the window sends here does.
quint8 commandOf(const ZuHalPacket &p)
{
    return quint8(p.data().at(0));
}

// Bytes 1 and 2 hold the sub-command, low byte first. For example, data 22 30 00 gives 0x30, which
// is 48 and is shown as "22/48".
quint16 subOf(const ZuHalPacket &p)
{
    return quint16(quint8(p.data().at(1)) | quint8(p.data().at(2)) << 8);
}

// Requests as "cmd/sub" in hexadecimal command and decimal sub-command.
QStringList requests(const FakeMessenger *fake)
{
    QStringList list;
    // Neither number is padded, so command 0x26 with sub-command 128 reads "26/128". The tests
    // compare whole lists of these, so both the order and the count of requests matter.
    for (const ZuHalPacket &p : fake->sent())
        list << QStringLiteral("%1/%2").arg(commandOf(p), 0, 16).arg(subOf(p));
    return list;
}

} // namespace

// QtTest calls init before each test slot and cleanup after it, so every test gets a fresh window
// and settings, plus a project folder where one is opened. Each _data slot feeds the test of the
// same name one row at a time.
class ZuROVUrazevAsmTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scriptChainEnd_data();
    void scriptChainEnd();
    void scriptChainLengthErrors_data();
    void scriptChainLengthErrors();
    void wrongStateBails_data();
    void wrongStateBails();
    void vmControl_data();
    void vmControl();
    void imageWrite_data();
    void imageWrite();
    void imageWriteRefused_data();
    void imageWriteRefused();
    void imageWriteRefusedClosesWindowInBox();
    void refreshReadsState_data();
    void refreshReadsState();
    void refreshLengthErrors_data();
    void refreshLengthErrors();
    void refreshSizeBounds_data();
    void refreshSizeBounds();
    void refreshSendFails();
    void actionsDuringRefresh();
    void actionSlots_data();
    void actionSlots();
    void actionsOutsideSession_data();
    void actionsOutsideSession();
    void stepStopsAtScriptEnd();
    void stepKeepsNextMode();
    void ramSync_data();
    void ramSync();
    void startRefused_data();
    void startRefused();
    void startInConfigModeSendsNoHalt();
    void startHaltsRunningScript();
    void failedDisassembly();
    void emulatorEnd();

private:
    FakeMessenger *attach();
    // The simulated controller's device, one that runs scripts, at the
    // address the window talks to.
    static SimDevice &scriptDevice(SimController &sim)
    {
        sim.attached() = SimDevice::scriptController(DeviceAddress);
        return sim.attached();
    }
    // A window whose project page opened a project with `script`.
    void openProject(const QByteArray &script);
    // The debugger page the window's form holds, which the refresh and RAM tests inspect.
    ZuASMDebugger *page() const { return m_window->ui->zudbgPage; }
    QString logText();
    // Starts a refresh as the Step action does and lets it run out.
    void runRefresh(FakeMessenger *fake);

    // Per-test settings that the window reads while it is built in init.
    std::unique_ptr<TempSettings> m_settings;
    // Keeps an opened project's files on disk until cleanup, after the window that uses them is
    // gone.
    std::unique_ptr<ProjectFolder> m_folder;
    // A QPointer goes null if the window is deleted during a test, as
    // imageWriteRefusedClosesWindowInBox does. Deleting that null pointer in cleanup is then a
    // no-op.
    QPointer<ZuROVUrazev> m_window;
};

// Runs once before any test: the resources and the icon colours are shared by every window the
// tests build.
void ZuROVUrazevAsmTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

// The settings must exist before the window is constructed so that it reads them. Automatic
// updates are off, and the update URL points at a local file that does not exist, so no test
// reaches the network.
void ZuROVUrazevAsmTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_settings->set(QStringLiteral("Updates/Auto"), false);
    m_settings->set(QStringLiteral("Updates/Url"), QStringLiteral("file:///nonexistent/kolm/releases.json"));
    m_window = new ZuROVUrazev;
}

// The window goes first, and with it the messenger that attach() parented to it. Only then go the
// project folder and the settings it may still use.
void ZuROVUrazevAsmTest::cleanup()
{
    delete m_window.data();
    m_folder.reset();
    m_settings.reset();
}

// The fake is parented to the window, so deleting the window deletes it. With OnOpen::Stall,
// open() does not finish by itself, and connectNow() completes the connection at a known point.
// The capabilities 0x0704 differ from the 0x0304 that startRefused shows refused for script
// support only by 0x0400.
FakeMessenger *ZuROVUrazevAsmTest::attach()
{
    auto *fake = new FakeMessenger(QStringLiteral("usb"), m_window);
    fake->setOnOpen(FakeMessenger::OnOpen::Stall);
    fake->open(QStringLiteral("fake"));
    fake->connectNow();
    m_window->attachTransport(fake, DeviceAddress, DeviceAddress);
    m_window->device.kind = ZuROVUrazev::D_PLC;
    m_window->device.capabilities = 0x0704;
    // 100 differs from the 50 set while a refresh runs and from the 500 restored when the window
    // goes idle. So a test can tell which of the three left the poll time as it is, as actionSlots
    // does for Continue.
    fake->setPollTime(100);
    return fake;
}

// Writes main.kos into a fresh folder, deletes what load() hands back and opens the folder's
// project file in the window. The QVERIFY here fails the test but returns only from this helper,
// so the caller carries on.
void ZuROVUrazevAsmTest::openProject(const QByteArray &script)
{
    m_folder = std::make_unique<ProjectFolder>();
    m_folder->write("main.kos", script);
    delete m_folder->load();
    m_window->code_open(m_folder->path("demo.kcpro"));
    QVERIFY(m_window->ui->projectPage->project());
}

// flushLog pushes buffered lines into the browser first; without it a just-logged line could be
// missing from the text.
QString ZuROVUrazevAsmTest::logText()
{
    m_window->flushLog();
    return m_window->ui->logBrowser->toPlainText();
}

// Step moves the window to CS_ASM_STATE and drops the poll time to 50 at once, before any reply.
// The 20 s limit leaves room for the longest refresh here, which reads 512 RAM chunks.
void ZuROVUrazevAsmTest::runRefresh(FakeMessenger *fake)
{
    m_window->on_actionDebug_Step_triggered();
    QCOMPARE(m_window->state, ZuROVUrazev::CS_ASM_STATE);
    QCOMPARE(fake->pollTime(), 50);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->state, ZuROVUrazev::CS_IDLE, 20000);
}

// The chain's last steps on a device that runs scripts, from the script
// size request on.
void ZuROVUrazevAsmTest::scriptChainEnd_data()
{
    QTest::addColumn<quint32>("scriptSize");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("devState");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("logLine");
    const int config = ZuROVUrazev::DS_Config;
    const int running = ZuROVUrazev::DS_Messaging;
    // With a size of 0 the chain never asks for the status (20/0) and leaves the device in
    // configuration mode.
    QTest::newRow("no script") << 0u << words({0}) << config << QStringList{"20/1", "24/0"}
                               << "The device does not have a script";
    QTest::newRow("running script") << 100u << words({0}) << running << QStringList{"20/1", "24/0", "20/0"}
                                    << "The device script occupies 100 bytes";
    // A status word with 0x800 set marks the script halted: the device is in configuration mode,
    // though it holds a script.
    QTest::newRow("halted script") << 100u << words({0x800}) << config << QStringList{"20/1", "24/0", "20/0"}
                                   << "The device script occupies 100 bytes";
    // A status reply shorter than four bytes is not read for the 0x800 flag, even though these
    // bytes hold it, so the device counts as running.
    QTest::newRow("short status word") << 100u << QByteArray("\x00\x08\x00", 3) << running
                                       << QStringList{"20/1", "24/0", "20/0"} << "The device script occupies 100 bytes";
    // A size beyond an int is shown as the device gave it.
    QTest::newRow("largest script size") << 0xFFFFFFFFu << words({0}) << running << QStringList{"20/1", "24/0", "20/0"}
                                         << "The device script occupies 4294967295 bytes";
}

// Starts the chain at its script size request, as the step before it would. The responder then
// answers 20/1, 20/0 and 24/0 in turn, until the window goes idle on its own.
void ZuROVUrazevAsmTest::scriptChainEnd()
{
    QFETCH(quint32, scriptSize);
    QFETCH(QByteArray, status);
    QFETCH(int, devState);
    QFETCH(QStringList, sent);
    QFETCH(QString, logLine);
    FakeMessenger *fake = attach();
    // A device with 128 KiB of RAM: stored, whatever the debugger's bounds.
    fake->setResponder([&](const ZuHalPacket &p) -> QList<ZuHalPacket> {
        // 20/1 gets the size word and any other 0x20 sub-command gets the row's status bytes. 0x24
        // is answered with the VM information, and anything else with nothing.
        if (commandOf(p) == 0x20)
            return {FakeMessenger::mcReply(0x20, subOf(p), subOf(p) == 1 ? words({scriptSize}) : status, DeviceAddress)};
        if (commandOf(p) == 0x24)
            return {FakeMessenger::mcReply(0x24, 0, words({0x800, 128, 0x20000, 7}), DeviceAddress)};
        return {};
    });
    // flashLimit is taken from this script space, as checked below.
    m_window->device.scriptSpace = 0x1FFF8;
    // DS_Invalid makes the state seen after the chain its own doing.
    m_window->device.state = ZuROVUrazev::DS_Invalid;
    // CS_GET_ASM_INFO is the state in which the chain's 0x20 and 0x24 replies are taken. In any
    // other state, wrongStateBails shows them ignored.
    m_window->state = ZuROVUrazev::CS_GET_ASM_INFO;
    m_window->setProgress(QStringLiteral("Reading configuration"), 0, 0);
    // The progress bar is shown so the test can see the chain's end hide it.
    m_window->ui->progressBar->show();
    // Records every message box while it lives; this chain must raise none.
    ModalDriver modal;
    QVERIFY(m_window->sendCfgPacket(0x20, 1, QByteArray(), false));
    QTRY_COMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    // Leaves time for a stray extra request to arrive before the list of requests is compared.
    QTest::qWait(50);
    QCOMPARE(requests(fake), sent);
    QCOMPARE(int(m_window->device.state), devState);
    QCOMPARE(m_window->device.imageSize, scriptSize);
    // The same word order as the replies in refreshSizeBounds: after a leading word come the
    // stack, the RAM and the register count, stored in vmInfo[0] to vmInfo[2].
    QCOMPARE(m_window->device.vmInfo[0], 128u);
    QCOMPARE(m_window->device.vmInfo[1], 0x20000u);
    QCOMPARE(m_window->device.vmInfo[2], 7u);
    // The RAM limit takes the reported 0x20000 as it is, though a debugger refresh would refuse
    // that size.
    QCOMPARE(m_window->ui->projectPage->ramLimit, 0x20000u);
    QCOMPARE(m_window->ui->projectPage->flashLimit, 0x1FFF8u);
    QVERIFY(!m_window->msgTimer.isActive());
    QVERIFY(m_window->ui->progressBar->isHidden());
    // attach() left the poll time at 100, so 500 shows that the chain's end restored it.
    QCOMPARE(fake->pollTime(), 500);
    QVERIFY(logText().contains(logLine));
    QVERIFY(modal.seen().isEmpty());
}

void ZuROVUrazevAsmTest::scriptChainLengthErrors_data()
{
    QTest::addColumn<quint8>("cmd");
    QTest::addColumn<quint16>("sub");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("detail");
    // Each length is one below and one above the size the reply must have exactly: four bytes for
    // the script size, sixteen for the VM information.
    QTest::newRow("script size of 3 bytes") << quint8(0x20) << quint16(1) << QByteArray(3, '\0')
                                            << "'Script binary size' packet must contain exactly 4 bytes";
    QTest::newRow("script size of 5 bytes") << quint8(0x20) << quint16(1) << QByteArray(5, '\0')
                                            << "'Script binary size' packet must contain exactly 4 bytes";
    QTest::newRow("VM information of 15 bytes") << quint8(0x24) << quint16(0) << QByteArray(15, '\0')
                                                << "'ASM VM' packet must contain exactly 16 bytes";
    QTest::newRow("VM information of 17 bytes") << quint8(0x24) << quint16(0) << QByteArray(17, '\0')
                                                << "'ASM VM' packet must contain exactly 16 bytes";
}

void ZuROVUrazevAsmTest::scriptChainLengthErrors()
{
    QFETCH(quint8, cmd);
    QFETCH(quint16, sub);
    QFETCH(QByteArray, data);
    QFETCH(QString, detail);
    FakeMessenger *fake = attach();
    m_window->device.state = ZuROVUrazev::DS_Messaging;
    m_window->state = ZuROVUrazev::CS_GET_ASM_INFO;
    // The reply timer is started so the test can see the failure stop it.
    m_window->msgTimer.start();
    ModalDriver modal;
    // Ok dismisses the failure box, so the injection returns once it is closed.
    modal.press(QMessageBox::Ok);
    QVERIFY(fake->inject(FakeMessenger::mcReply(cmd, sub, data, DeviceAddress)));
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().first().title, QStringLiteral("Read from the Device"));
    QCOMPARE(modal.seen().first().text, QStringLiteral("Cannot retrieve configuration<br>") + detail);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Invalid);
    // The chain stops: idle, so the console can send again.
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QVERIFY(fake->sent().isEmpty());
    QVERIFY(!m_window->msgTimer.isActive());
    QCOMPARE(fake->pollTime(), 500);
    // A console message still goes out after the failure. That shows the window is idle and not
    // stuck in the chain's busy state.
    m_window->ui->msgKolmTxDataEdit->setText(QStringLiteral("41"));
    m_window->ui->msgKolmSendButton->click();
    QCOMPARE(fake->sent().size(), 1);
    QVERIFY(!logText().contains(QStringLiteral("Cannot send message - device busy")));
    // The same bad reply again is no second failure.
    QVERIFY(fake->inject(FakeMessenger::mcReply(cmd, sub, data, DeviceAddress)));
    QCOMPARE(modal.seen().size(), 1);
}

// A reply the state does not expect only restores the poll time; the
// reply timer keeps waiting for the right one.
void ZuROVUrazevAsmTest::wrongStateBails_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<quint8>("cmd");
    QTest::addColumn<quint16>("sub");
    QTest::addColumn<QByteArray>("data");
    // Each row carries a length its reply is accepted with elsewhere: four bytes for a size,
    // status or ISR, sixteen of VM information, 28 for seven registers. Only the state or the
    // sub-command is wrong.
    const QByteArray four = words({0});
    QTest::newRow("script size while writing") << int(ZuROVUrazev::CS_WRITE_CFG) << quint8(0x20) << quint16(1) << four;
    QTest::newRow("script status in a refresh") << int(ZuROVUrazev::CS_ASM_STATE) << quint8(0x20) << quint16(0)
                                                << four;
    // Sub-commands 20/2, 23/5, 24/1 and 24/3 are expected in no state: they fail on their number
    // alone.
    QTest::newRow("script status 2") << int(ZuROVUrazev::CS_GET_ASM_INFO) << quint8(0x20) << quint16(2) << four;
    QTest::newRow("image write while connecting") << int(ZuROVUrazev::CS_GET_INFO) << quint8(0x22) << quint16(0)
                                                   << four;
    QTest::newRow("halt while reading configuration") << int(ZuROVUrazev::CS_GET_CFG) << quint8(0x23) << quint16(0)
                                                      << QByteArray();
    QTest::newRow("launch in a refresh") << int(ZuROVUrazev::CS_ASM_STATE) << quint8(0x23) << quint16(1) << QByteArray();
    QTest::newRow("continue while halting") << int(ZuROVUrazev::CS_ASM_HALT) << quint8(0x23) << quint16(3)
                                            << QByteArray();
    QTest::newRow("step while writing") << int(ZuROVUrazev::CS_WRITE_CFG) << quint8(0x23) << quint16(4) << QByteArray();
    QTest::newRow("control 5") << int(ZuROVUrazev::CS_ASM_STATE) << quint8(0x23) << quint16(5) << QByteArray();
    QTest::newRow("VM information while writing") << int(ZuROVUrazev::CS_WRITE_CFG) << quint8(0x24) << quint16(0)
                                                   << QByteArray(16, '\0');
    QTest::newRow("VM state 1") << int(ZuROVUrazev::CS_ASM_STATE) << quint8(0x24) << quint16(1) << four;
    QTest::newRow("VM state 3") << int(ZuROVUrazev::CS_ASM_STATE) << quint8(0x24) << quint16(3) << four;
    QTest::newRow("ISR while connecting") << int(ZuROVUrazev::CS_GET_ASM_INFO) << quint8(0x24) << quint16(2) << four;
    QTest::newRow("registers while connecting") << int(ZuROVUrazev::CS_GET_ASM_INFO) << quint8(0x25) << quint16(0)
                                                << QByteArray(28, '\0');
    QTest::newRow("RAM while writing the image") << int(ZuROVUrazev::CS_WRITE_ASM_BIN) << quint8(0x26) << quint16(0)
                                                 << four;
}

void ZuROVUrazevAsmTest::wrongStateBails()
{
    QFETCH(int, state);
    QFETCH(quint8, cmd);
    QFETCH(quint16, sub);
    QFETCH(QByteArray, data);
    FakeMessenger *fake = attach();
    m_window->device.state = ZuROVUrazev::DS_Messaging;
    m_window->state = ZuROVUrazev::Cfg_States(state);
    // The timer runs so the test can show that a reply it rejects leaves it running.
    m_window->msgTimer.start();
    ModalDriver modal;
    QVERIFY(fake->inject(FakeMessenger::mcReply(cmd, sub, data, DeviceAddress)));
    QCOMPARE(int(m_window->state), state);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Messaging);
    QVERIFY(fake->sent().isEmpty());
    QVERIFY(m_window->msgTimer.isActive());
    // attach() left 100, so 500 shows that even a rejected reply restores the poll time.
    QCOMPARE(fake->pollTime(), 500);
    QVERIFY(modal.seen().isEmpty());
    // An interrupt reply is logged wherever it arrives.
    QCOMPARE(logText().contains(QStringLiteral("Script execution has been paused")), cmd == 0x23 && sub == 2);
}

void ZuROVUrazevAsmTest::vmControl_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<quint16>("sub");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<int>("devStateAfter");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("logLine");
    const int messaging = ZuROVUrazev::DS_Messaging;
    const int config = ZuROVUrazev::DS_Config;
    const int idle = ZuROVUrazev::CS_IDLE;
    const int refresh = ZuROVUrazev::CS_ASM_STATE;
    const int prep = ZuROVUrazev::CS_WRITE_PREP;
    const int start = ZuROVUrazev::CS_ASM_START;
    const QString stopped = QStringLiteral("The virtual machine has been stopped");
    const QString started = QStringLiteral("Script execution has been started");
    const QString paused = QStringLiteral("Script execution has been paused");
    QTest::newRow("halt") << int(ZuROVUrazev::CS_ASM_HALT) << quint16(0) << idle << config << QString() << stopped;
    // Inside a refresh the halt's reply leads on to the VM information request 24/0. The device
    // state stays as it was.
    QTest::newRow("halt in a refresh") << refresh << quint16(0) << refresh << messaging << "24/0" << stopped;
    // Before an upload the halt leaves the device in configuration mode, sends 1/5 and stays in
    // CS_WRITE_PREP.
    QTest::newRow("halt before an upload") << prep << quint16(0) << prep << config << "1/5" << stopped;
    // Where no halt is awaited, the reply is only logged: the window state and the device state
    // stay as they were.
    QTest::newRow("halt in another state") << int(ZuROVUrazev::CS_GET_CFG) << quint16(0)
                                           << int(ZuROVUrazev::CS_GET_CFG) << messaging << QString() << stopped;
    // Launch and Continue replies both end the start: the window goes idle and the device counts
    // as running.
    QTest::newRow("launch") << start << quint16(1) << idle << messaging << QString() << started;
    QTest::newRow("continue") << start << quint16(3) << idle << messaging << QString() << started;
    // An interrupt reply inside a refresh logs the pause and then, like a step, asks for the VM
    // information.
    QTest::newRow("interrupt") << refresh << quint16(2) << refresh << messaging << "24/0" << paused;
    QTest::newRow("step") << refresh << quint16(4) << refresh << messaging << "24/0" << QString();
}

void ZuROVUrazevAsmTest::vmControl()
{
    QFETCH(int, state);
    QFETCH(quint16, sub);
    QFETCH(int, stateAfter);
    QFETCH(int, devStateAfter);
    QFETCH(QString, request);
    QFETCH(QString, logLine);
    FakeMessenger *fake = attach();
    m_window->device.state = ZuROVUrazev::DS_Messaging;
    m_window->state = ZuROVUrazev::Cfg_States(state);
    // Shown so the CS_WRITE_PREP row can check the text the bar is given.
    m_window->ui->progressBar->show();
    m_window->msgTimer.start();
    ModalDriver modal;
    // Control replies are taken whatever their length.
    QVERIFY(fake->inject(FakeMessenger::mcReply(0x23, sub, QByteArray("\x01\x02\x03\x04\x05", 5), DeviceAddress)));
    QCOMPARE(int(m_window->state), stateAfter);
    QCOMPARE(int(m_window->device.state), devStateAfter);
    // An empty request column means that the reply makes the window send nothing.
    QCOMPARE(requests(fake), request.isEmpty() ? QStringList() : QStringList{request});
    // Only the step row has no log line. Checking that no "Script execution" line appears rules
    // out both the start and the pause notices.
    if (!logLine.isEmpty())
        QVERIFY(logText().contains(logLine));
    else
        QVERIFY(!logText().contains(QStringLiteral("Script execution")));
    if (state == ZuROVUrazev::CS_WRITE_PREP)
        QCOMPARE(m_window->ui->progressBar->format(), QStringLiteral("Generating config"));
    QVERIFY(modal.seen().isEmpty());
}

// What follows the write: nothing, a Launch or the device going; the
// notice of the written script stays only until the script starts or the
// device goes.
void ZuROVUrazevAsmTest::imageWrite_data()
{
    QTest::addColumn<QString>("after");
    QTest::newRow("written") << "nothing";
    QTest::newRow("then launched") << "launch";
    QTest::newRow("then disconnected") << "disconnect";
}

void ZuROVUrazevAsmTest::imageWrite()
{
    QFETCH(QString, after);
    // A QPointer, because the disconnect row ends with the window dropping this messenger.
    QPointer<FakeMessenger> fake = attach();
    // Every chunk is answered with a zero status word at its own offset, so the write runs to its
    // end.
    fake->setResponder([](const ZuHalPacket &p) {
        return QList<ZuHalPacket>{FakeMessenger::mcReply(0x22, subOf(p), words({0}), DeviceAddress)};
    });
    // Set to 50 so that the 500 checked later can only come from the end of the write.
    fake->setPollTime(50);
    QByteArray image(100, '\0');
    // Each byte holds its own index, so any chunk written at the wrong offset shows up in the
    // comparison below.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i);
    m_window->device.image = image;
    m_window->device.imageSize = 100;
    // As the upload's halt left it.
    m_window->device.state = ZuROVUrazev::DS_Config;
    m_window->state = ZuROVUrazev::CS_WRITE_ASM_BIN;
    m_window->chunkOffset = 0;
    // Disabled here so the test can see the end of the write enable it again.
    m_window->ui->actionUpload->setEnabled(false);
    m_window->ui->progressBar->show();
    // writeNextAsm builds the first chunk into next and sendFollowUp sends it. After that, each
    // reply drives the next chunk until the image is done.
    ZuROVUrazev::NextPkt next;
    QVERIFY(m_window->writeNextAsm(next));
    m_window->sendFollowUp(next);
    QTRY_COMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    // Chunks are 48 bytes long: 100 bytes go out as 48 at offset 0, 48 at offset 48 and the last 4
    // at offset 96.
    QCOMPARE(requests(fake), (QStringList{"22/0", "22/48", "22/96"}));
    QByteArray written;
    for (const ZuHalPacket &p : fake->sent())
        written += p.data().mid(3);
    QCOMPARE(written, image);
    // The last chunk holds only the remaining 100 − 96 = 4 bytes.
    QCOMPARE(fake->sent().at(2).data().size(), 3 + 4);
    QVERIFY(logText().contains(QStringLiteral("Written 100 bytes of script to the device")));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Script successfully flashed"));
    QVERIFY(m_window->ui->actionUpload->isEnabled());
    QVERIFY(m_window->ui->actionLaunch->isEnabled());
    QVERIFY(m_window->ui->progressBar->isHidden());
    QVERIFY(!m_window->msgTimer.isActive());
    QCOMPARE(fake->pollTime(), 500);
    if (after == QLatin1String("launch")) {
        // Launch is only sent from configuration mode, so the state it needs is set again before
        // the slot is called.
        m_window->device.state = ZuROVUrazev::DS_Config;
        m_window->on_actionLaunch_triggered();
        QCOMPARE(requests(fake).last(), QStringLiteral("23/1"));
    } else if (after == QLatin1String("disconnect")) {
        fake->close();
        QTRY_VERIFY(!m_window->messenger);
    } else {
        // With nothing after the write, the notice already checked above is all there is to test.
        return;
    }
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());
}

void ZuROVUrazevAsmTest::imageWriteRefused_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    // A reply must be exactly four bytes: three and five are both invalid.
    QTest::newRow("3 bytes") << QByteArray(3, '\0') << "Communication error - invalid reply";
    QTest::newRow("5 bytes") << QByteArray(5, '\0') << "Communication error - invalid reply";
    // A nonzero status word is shown in decimal, so 0xFF reads "Flash Error 255".
    QTest::newRow("flash error 5") << words({5}) << "Flash Error 5";
    QTest::newRow("flash error 255") << words({0xFF}) << "Flash Error 255";
}

void ZuROVUrazevAsmTest::imageWriteRefused()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    QPointer<FakeMessenger> fake = attach();
    m_window->device.image = QByteArray(100, 'x');
    m_window->state = ZuROVUrazev::CS_WRITE_ASM_BIN;
    // The pending launch shows that a refused write also drops what was to follow the upload.
    m_window->postUpload = ZuROVUrazev::PU_Launch;
    // Mid-image, at the second chunk: a refusal there still ends the whole write.
    m_window->chunkOffset = 48;
    m_window->ui->progressBar->show();
    m_window->msgTimer.start();
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    QVERIFY(fake->inject(FakeMessenger::mcReply(0x22, 0, reply, DeviceAddress)));
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().first().title, QStringLiteral("Write Script"));
    QCOMPARE(modal.seen().first().text, text);
    QVERIFY(fake->sent().isEmpty());
    // The refusal closes the connection exactly once and drops the window's messenger.
    QCOMPARE(fake->closeCount(), 1);
    QVERIFY(!m_window->messenger);
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QCOMPARE(m_window->postUpload, ZuROVUrazev::PU_NOP);
    QVERIFY(!m_window->msgTimer.isActive());
    QVERIFY(m_window->ui->progressBar->isHidden());
    // The messenger is deleted later, not at once, so the test waits for the QPointer to clear.
    QTRY_VERIFY(!fake);
    QVERIFY(!logText().contains(QStringLiteral("Written")));
}

// The window closes while its warning box is open: the box's end finds
// the connection gone and nothing breaks.
void ZuROVUrazevAsmTest::imageWriteRefusedClosesWindowInBox()
{
    QPointer<FakeMessenger> fake = attach();
    m_window->device.image = QByteArray(100, 'x');
    m_window->state = ZuROVUrazev::CS_WRITE_ASM_BIN;
    ModalDriver modal;
    // Runs while the box is showing. It closes the window and schedules its deletion, then closes
    // the box so that the box's own loop returns.
    modal.then([this](QWidget *box) {
        m_window->close();
        m_window->deleteLater();
        box->close();
    });
    QVERIFY(fake->inject(FakeMessenger::mcReply(0x22, 0, QByteArray(3, '\0'), DeviceAddress)));
    QCOMPARE(modal.seen().size(), 1);
    QTRY_VERIFY(!m_window);
    // attach() parented the fake to the window, so it went with the window.
    QVERIFY(!fake);
}

// A whole refresh after a step: control, VM information, ISR, registers
// and the RAM read, with the RAM offsets asked.
void ZuROVUrazevAsmTest::refreshReadsState_data()
{
    QTest::addColumn<quint32>("ram");
    QTest::addColumn<quint32>("stack");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("echo");
    QTest::addColumn<int>("deviceRam");
    QTest::addColumn<QList<int>>("offsets");
    // 130 bytes in chunks of 64 are read as 64, 64 and 2 bytes, and then a final request at offset
    // 130.
    QTest::newRow("130 bytes in 64, 64, 2 and 0") << 130u << 0u << 64 << -1 << 130 << QList<int>{0, 64, 128, 130};
    // With the simulated device's ramEcho set to 0, the requested offsets do not change.
    QTest::newRow("offset 0 echoed") << 130u << 0u << 64 << 0 << 130 << QList<int>{0, 64, 128, 130};
    // Against a device with more RAM than it reports, the reads end at 128, with no request at
    // 130.
    QTest::newRow("device RAM larger than reported") << 130u << 0u << 64 << -1 << 1000 << QList<int>{0, 64, 128};
    // The image is 100 + 4 × 8 = 132 bytes. Chunks of 48 give offsets 0, 48 and 96, then the final
    // 132.
    QTest::newRow("stack area after the RAM") << 100u << 8u << 48 << -1 << 132 << QList<int>{0, 48, 96, 132};
    QList<int> upTo65535;
    // The sub-command holds the offset in 16 bits, so reads stop at 65408 and none names 65536 or
    // more, though the image is 65540 bytes.
    for (int offset = 0; offset < 0x10000; offset += 128)
        upTo65535 << offset;
    QTest::newRow("beyond the 16-bit offsets") << 65536u << 1u << 128 << -1 << 70000 << upTo65535;
}

void ZuROVUrazevAsmTest::refreshReadsState()
{
    QFETCH(quint32, ram);
    QFETCH(quint32, stack);
    QFETCH(int, chunk);
    QFETCH(int, echo);
    QFETCH(int, deviceRam);
    QFETCH(QList<int>, offsets);
    FakeMessenger *fake = attach();
    SimController sim(fake);
    SimDevice &vm = scriptDevice(sim);
    vm.vmFlags = 0x0A03;
    vm.vmRam = ram;
    vm.vmStack = stack;
    vm.ramChunk = chunk;
    if (echo >= 0)
        vm.ramEcho = quint16(echo);
    vm.ram.resize(deviceRam);
    // Each byte holds the low byte of its index, so for the first 256 bytes a byte's value equals
    // its offset.
    for (int i = 0; i < deviceRam; ++i)
        vm.ram[i] = char(i & 0xFF);
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    runRefresh(fake);

    // A refresh's order: the step control, the VM information, the ISR, the registers, then RAM
    // from offset 0.
    QStringList expected{"23/4", "24/0", "24/2", "25/0"};
    for (int offset : offsets)
        expected << QStringLiteral("26/%1").arg(offset);
    QCOMPARE(requests(fake), expected);
    QCOMPARE(page()->registerCount(), 7);
    // The image is the reported RAM plus four bytes for each stack entry.
    QCOMPARE(page()->ramImageSize(), int(ram + 4 * stack));
    // Each chunk lands where it was asked for, none beyond the image.
    const auto *ramModel = qobject_cast<QRamTableModel *>(page()->findChild<QTableView *>("ramView")->model());
    const QByteArray image = ramModel->image();
    QCOMPARE(image.size(), int(ram + 4 * stack));
    for (int i : {0, 63, 64, 99})
        QCOMPARE(quint8(image.at(i)), quint8(i));
    QCOMPARE(page()->mode(), ZuASMDebugger::Step);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
    // The refresh's poll time of 50 is back to 500 once it ends.
    QCOMPARE(fake->pollTime(), 500);
    QVERIFY(m_window->ui->actionDebug_Step->isEnabled());
    QVERIFY(m_window->ui->actionContinue->isEnabled());
    QVERIFY(m_window->ui->actionRestart_Debugging->isEnabled());
    QVERIFY(!m_window->msgTimer.isActive());
}

void ZuROVUrazevAsmTest::refreshLengthErrors_data()
{
    QTest::addColumn<quint8>("cmd");
    QTest::addColumn<quint16>("sub");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("detail");
    // Registers are four bytes each: 24 bytes make 6 and 32 make 8, against the 7 the VM
    // information reports.
    QTest::newRow("registers a word short") << quint8(0x25) << quint16(0) << QByteArray(24, '\0')
                                            << "Expected 7 machine registers, got 6";
    QTest::newRow("registers a word long") << quint8(0x25) << quint16(0) << QByteArray(32, '\0')
                                           << "Expected 7 machine registers, got 8";
    QTest::newRow("ISR of 3 bytes") << quint8(0x24) << quint16(2) << QByteArray(3, '\0')
                                    << "'ASM ISR' expected 4 bytes, got 3. Incompatible ISR structure";
}

void ZuROVUrazevAsmTest::refreshLengthErrors()
{
    QFETCH(quint8, cmd);
    QFETCH(quint16, sub);
    QFETCH(QByteArray, reply);
    QFETCH(QString, detail);
    FakeMessenger *fake = attach();
    SimController sim(fake);
    // replyOverride makes the simulated device answer that one request with the row's bytes, and
    // every other request as usual.
    scriptDevice(sim).replyOverride[{cmd, sub}] = reply;
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    runRefresh(fake);
    QVERIFY(modal.waitSeen(1));
    QCOMPARE(modal.seen().first().text, QStringLiteral("Cannot retrieve configuration<br>") + detail);
    // The bad reply was the last request: the refresh asked nothing after it.
    QCOMPARE(requests(fake).constLast(), QStringLiteral("%1/%2").arg(cmd, 0, 16).arg(sub));
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Invalid);
    QCOMPARE(fake->pollTime(), 500);
    // The refresh is over and the window idle; the device no longer
    // debugs, so the debug actions are off.
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QVERIFY(!m_window->ui->actionDebug_Step->isEnabled());
    QVERIFY(!m_window->msgTimer.isActive());
}

// The sizes a refresh reports size the page: beyond sense they are refused
// before anything is built.
void ZuROVUrazevAsmTest::refreshSizeBounds_data()
{
    QTest::addColumn<quint32>("registers");
    QTest::addColumn<quint32>("stack");
    QTest::addColumn<quint32>("ram");
    QTest::addColumn<bool>("accepted");
    // Up to 64 registers and RAM of 65536 bytes pass. 65 registers, RAM of 65537, or a stack of
    // 65537 entries is refused.
    QTest::newRow("64 registers, 64 KiB of RAM") << 64u << 16u << 65536u << true;
    QTest::newRow("65 registers") << 65u << 16u << 256u << false;
    QTest::newRow("stack of 65537") << 7u << 65537u << 256u << false;
    QTest::newRow("RAM of 65537") << 7u << 16u << 65537u << false;
    // The largest 32-bit value: added to the stack's bytes it would not even fit in 32 bits.
    QTest::newRow("RAM of 4 GiB") << 7u << 16u << 0xFFFFFFFFu << false;
}

void ZuROVUrazevAsmTest::refreshSizeBounds()
{
    QFETCH(quint32, registers);
    QFETCH(quint32, stack);
    QFETCH(quint32, ram);
    QFETCH(bool, accepted);
    FakeMessenger *fake = attach();
    // Control requests and 24/0 are answered; the ISR request gets no reply, so an accepted
    // refresh halts there, with the page already sized.
    fake->setResponder([&](const ZuHalPacket &p) -> QList<ZuHalPacket> {
        if (commandOf(p) == 0x23)
            return {FakeMessenger::mcReply(0x23, subOf(p), QByteArray(), DeviceAddress)};
        if (commandOf(p) == 0x24 && subOf(p) == 0)
            return {FakeMessenger::mcReply(0x24, 0, words({0, stack, ram, registers}), DeviceAddress)};
        return {};
    });
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    m_window->on_actionDebug_Step_triggered();
    if (accepted) {
        // Three requests: the step, the VM information and then the ISR. The window waits for the
        // ISR reply, still in CS_ASM_STATE.
        QTRY_COMPARE(requests(fake).size(), 3);
        QCOMPARE(requests(fake).constLast(), QStringLiteral("24/2"));
        QCOMPARE(page()->registerCount(), int(registers));
        QCOMPARE(page()->ramImageSize(), int(ram + 4 * stack));
        QCOMPARE(m_window->state, ZuROVUrazev::CS_ASM_STATE);
        QVERIFY(modal.seen().isEmpty());
        return;
    }
    QVERIFY(modal.waitSeen(1));
    QCOMPARE(modal.seen().first().text,
             QStringLiteral("Cannot retrieve configuration<br>'ASM VM' packet holds impossible sizes"));
    QCOMPARE(requests(fake), (QStringList{"23/4", "24/0"}));
    // A refused size leaves the page with no registers and no RAM image: the bounds are checked
    // before it is built.
    QCOMPARE(page()->registerCount(), 0);
    QCOMPARE(page()->ramImageSize(), 0);
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Invalid);
}

void ZuROVUrazevAsmTest::refreshSendFails()
{
    FakeMessenger *fake = attach();
    // Every send fails, so the refresh fails on its first request, 23/4, and the box is shown at
    // once.
    fake->setRefuseSends(true);
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    m_window->ui->actionDebug_Step->trigger();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().first().title, QStringLiteral("Read from the Device"));
    QCOMPARE(modal.seen().first().text, QStringLiteral("Cannot retrieve configuration<br>Communication error"));
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QCOMPARE(fake->pollTime(), 500);
    // Unlike refreshLengthErrors, Step stays enabled after a failed send.
    QVERIFY(m_window->ui->actionDebug_Step->isEnabled());
}

// While a refresh runs the actions that would start another one do
// nothing, by menu, key or tool bar; Interrupt only ends the stepping.
void ZuROVUrazevAsmTest::actionsDuringRefresh()
{
    FakeMessenger *fake = attach();
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    // Shown and activated, so that the key clicks below reach the window's shortcuts.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    m_window->on_actionDebug_Step_triggered();
    QCOMPARE(requests(fake), QStringList{"23/4"});
    Ui_ZuROVUrazev *ui = m_window->ui;
    for (QAction *action : {ui->actionDebug_Step, ui->actionDebug_Next, ui->actionRestart_Debugging,
                            ui->actionContinue}) {
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        // Triggering a disabled action does nothing, so the direct slot calls below test the
        // slots' own checks.
        action->trigger();
    }
    QVERIFY(ui->actionInterrupt->isEnabled());
    // F10, F11 and F5 are tried as keys, in addition to the menu and tool bar route above.
    for (Qt::Key key : {Qt::Key_F10, Qt::Key_F11, Qt::Key_F5})
        QTest::keyClick(m_window, key);
    m_window->on_actionDebug_Next_triggered();
    m_window->on_actionRestart_Debugging_triggered();
    m_window->on_actionContinue_triggered();
    // A RAM sync asked for during a refresh must not send anything either.
    emit page()->syncRam();
    page()->setMode(ZuASMDebugger::Next);
    ui->actionInterrupt->trigger();
    QCOMPARE(page()->mode(), ZuASMDebugger::Step);
    // Only the step's control request went out: none of the blocked routes, and not Interrupt,
    // sent anything.
    QCOMPARE(requests(fake), QStringList{"23/4"});
    QCOMPARE(m_window->state, ZuROVUrazev::CS_ASM_STATE);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
}

void ZuROVUrazevAsmTest::actionSlots_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("toMain");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<int>("devStateAfter");
    const int refresh = ZuROVUrazev::CS_ASM_STATE;
    const int debugging = ZuROVUrazev::DS_Debugging;
    // With DbgToMain set, Restart runs to main; without it, Restart starts at the entry. Either
    // way it halts first with 23/0.
    QTest::newRow("restart to main") << "actionRestart_Debugging" << true << int(ZuASMDebugger::RunToMain) << "23/0"
                                     << refresh << debugging;
    QTest::newRow("restart at the entry") << "actionRestart_Debugging" << false << int(ZuASMDebugger::Init) << "23/0"
                                          << refresh << debugging;
    QTest::newRow("step") << "actionDebug_Step" << true << int(ZuASMDebugger::Step) << "23/4" << refresh << debugging;
    QTest::newRow("next") << "actionDebug_Next" << true << int(ZuASMDebugger::Next) << "23/4" << refresh << debugging;
    QTest::newRow("interrupt") << "actionInterrupt" << true << int(ZuASMDebugger::Step) << "23/2" << refresh
                               << debugging;
    // Continue sends 23/3 and waits in CS_ASM_START; from here on the device counts as running.
    QTest::newRow("continue") << "actionContinue" << true << int(ZuASMDebugger::Run) << "23/3"
                              << int(ZuROVUrazev::CS_ASM_START) << int(ZuROVUrazev::DS_Messaging);
}

void ZuROVUrazevAsmTest::actionSlots()
{
    QFETCH(QString, action);
    QFETCH(bool, toMain);
    QFETCH(int, modeAfter);
    QFETCH(QString, request);
    QFETCH(int, stateAfter);
    QFETCH(int, devStateAfter);
    // Set before the slot runs, since the restart rows read it from the settings.
    m_settings->set(QStringLiteral("DbgToMain"), toMain);
    FakeMessenger *fake = attach();
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    page()->setMode(ZuASMDebugger::Step);
    // Next is on only with a listing's source locations: the slot is
    // called directly.
    QVERIFY(QMetaObject::invokeMethod(m_window, qPrintable(QStringLiteral("on_%1_triggered").arg(action))));
    QCOMPARE(requests(fake), QStringList{request});
    QCOMPARE(int(page()->mode()), modeAfter);
    QCOMPARE(int(m_window->state), stateAfter);
    QCOMPARE(int(m_window->device.state), devStateAfter);
    // A refresh sets the poll time to 50. Continue leaves the 100 that attach() set.
    QCOMPARE(fake->pollTime(), stateAfter == ZuROVUrazev::CS_ASM_STATE ? 50 : 100);
    // Each action now waits for its reply, so the reply timer runs.
    QVERIFY(m_window->msgTimer.isActive());
}

// Outside a debugging session the debug actions are off, and their slots
// (the menu, a shortcut) send nothing and open no box.
void ZuROVUrazevAsmTest::actionsOutsideSession_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("device");
    // Two rows for each action: one with no connection, and one with a script running on the
    // device.
    for (const char *action : {"actionDebug_Step", "actionContinue", "actionInterrupt", "actionRestart_Debugging"}) {
        QTest::addRow("%s, no device", action) << action << false;
        QTest::addRow("%s, script running", action) << action << true;
    }
}

void ZuROVUrazevAsmTest::actionsOutsideSession()
{
    QFETCH(QString, action);
    QFETCH(bool, device);
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    QPointer<FakeMessenger> fake;
    std::unique_ptr<SimController> sim;
    if (device) {
        // The connection chain found a script running.
        fake = attach();
        sim = std::make_unique<SimController>(fake);
        scriptDevice(*sim);
        m_window->device.state = ZuROVUrazev::DS_Messaging;
        // Updates which actions are enabled for a running script, as the connection chain would.
        m_window->setupControls();
    }
    auto *qaction = m_window->findChild<QAction *>(action);
    QVERIFY(qaction);
    // Read before triggering, since the trigger itself must not change it.
    const bool enabled = qaction->isEnabled();
    qaction->trigger();
    // The slot is also called directly, as a shortcut path would; its own checks must refuse too.
    QVERIFY(QMetaObject::invokeMethod(m_window, qPrintable(QStringLiteral("on_%1_triggered").arg(action))));
    QTest::qWait(50);
    QVERIFY(!enabled);
    QVERIFY(modal.seen().isEmpty());
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QVERIFY(!m_window->msgTimer.isActive());
    if (device) {
        QVERIFY(fake->sent().isEmpty());
        QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Messaging);
        // The simulated device received no control command.
        QVERIFY(sim->attached().vmControls.isEmpty());
    }
}

// A refresh that finds the machine's next instruction to be a halt, the
// script's end: the window says so with main's result, leaves only Restart
// on, and Step sends nothing.
void ZuROVUrazevAsmTest::stepStopsAtScriptEnd()
{
    FakeMessenger *fake = attach();
    SimController sim(fake);
    SimDevice &vm = scriptDevice(sim);
    // Two instructions: a nop at 0x10 and the final halt at 0x11.
    const QByteArray listing = R"({"text": [
        {"EIP": 16, "opcode": 255, "opname": "nop", "args": []},
        {"EIP": 17, "opcode": 254, "opname": "halt", "args": []}]})";
    QVERIFY(page()->setAsm(listing));
    // Register 4 is the instruction pointer, here at the nop. The 42 in the first register shows
    // up as main's result in the notice below.
    vm.registers = {42, 0, 0, 0, 0x10, 0, 0};
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    runRefresh(fake);
    // The step moved the simulated machine from the nop at 0x10 to the halt at 0x11.
    QCOMPARE(vm.registers.at(4), 0x11u);
    Ui_ZuROVUrazev *ui = m_window->ui;
    QVERIFY(page()->atScriptEnd());
    QVERIFY(logText().contains(QStringLiteral("The script has ended (return value 42)")));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("The script has ended (return value 42)"));
    for (QAction *off : {ui->actionDebug_Step, ui->actionDebug_Next, ui->actionContinue, ui->actionInterrupt})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QVERIFY(ui->actionRestart_Debugging->isEnabled());

    fake->clearSent();
    m_window->on_actionDebug_Step_triggered();
    m_window->on_actionDebug_Next_triggered();
    m_window->on_actionContinue_triggered();
    m_window->on_actionInterrupt_triggered();
    QVERIFY(fake->sent().isEmpty());
    // None of the four slots moved the machine: it is still at the halt.
    QCOMPARE(vm.registers.at(4), 0x11u);

    // Restart leaves the end: the notice goes with it.
    vm.registers[4] = 0x10;
    m_window->on_actionRestart_Debugging_triggered();
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());
    QTRY_COMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QVERIFY(!page()->atScriptEnd());
    QVERIFY(ui->actionDebug_Step->isEnabled());
}

void ZuROVUrazevAsmTest::stepKeepsNextMode()
{
    attach();
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    // The page is already in Next, as the slot would set it.
    page()->setMode(ZuASMDebugger::Next);
    QSignalSpy modes(page(), &ZuASMDebugger::modeChanged);
    m_window->on_actionDebug_Next_triggered();
    QCOMPARE(page()->mode(), ZuASMDebugger::Next);
    // No modeChanged is emitted when the mode is set to the one it already has.
    QCOMPARE(modes.count(), 0);
}

void ZuROVUrazevAsmTest::ramSync_data()
{
    QTest::addColumn<int>("devState");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("syncs");
    // A sync runs only when the device is debugging and the window is idle.
    QTest::newRow("debugging, idle") << int(ZuROVUrazev::DS_Debugging) << int(ZuROVUrazev::CS_IDLE) << true;
    QTest::newRow("script running") << int(ZuROVUrazev::DS_Messaging) << int(ZuROVUrazev::CS_IDLE) << false;
    QTest::newRow("during a refresh") << int(ZuROVUrazev::DS_Debugging) << int(ZuROVUrazev::CS_ASM_STATE) << false;
}

void ZuROVUrazevAsmTest::ramSync()
{
    QFETCH(int, devState);
    QFETCH(int, state);
    QFETCH(bool, syncs);
    FakeMessenger *fake = attach();
    SimController sim(fake);
    SimDevice &vm = scriptDevice(sim);
    vm.vmStack = 0;
    vm.vmRam = 130;
    vm.ramChunk = 64;
    // The page is sized to the simulated device's 130 bytes of RAM and empty stack, which a
    // refresh would otherwise do.
    page()->setupStack(0);
    page()->setupRam(130);
    m_window->device.state = ZuROVUrazev::DevState(devState);
    m_window->state = ZuROVUrazev::Cfg_States(state);
    // Emitted directly, the way the page asks for a sync.
    emit page()->syncRam();
    if (!syncs) {
        QTest::qWait(50);
        QVERIFY(fake->sent().isEmpty());
        QCOMPARE(int(m_window->state), state);
        return;
    }
    QCOMPARE(m_window->state, ZuROVUrazev::CS_ASM_RAM);
    QCOMPARE(fake->pollTime(), 50);
    QTRY_COMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    // The same chunking as a refresh: 64, 64 and 2 bytes, then a final request at 130.
    QCOMPARE(requests(fake), (QStringList{"26/0", "26/64", "26/128", "26/130"}));
    QCOMPARE(fake->pollTime(), 500);
}

void ZuROVUrazevAsmTest::startRefused_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<quint32>("capabilities");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("text");
    // Each row breaks one condition for starting and meets the others: a project that builds, a
    // connection, script support.
    QTest::newRow("no connection") << false << 0x0704u << GoodScript << "No active connection";
    QTest::newRow("no script capability") << true << 0x0304u << GoodScript
                                          << "Device does not support KOLM script execution and debugging";
    QTest::newRow("no project") << true << 0x0704u << QByteArray()
                                << "A project must be opened in order to start the debugger";
    QTest::newRow("build error") << true << 0x0704u << QByteArray("var main() { return nothing; }\n")
                                 << "A project must be compiled in order to start the debugger";
}

void ZuROVUrazevAsmTest::startRefused()
{
    QFETCH(bool, connected);
    QFETCH(quint32, capabilities);
    QFETCH(QByteArray, script);
    QFETCH(QString, text);
    // With no script, no project is opened at all.
    if (!script.isEmpty())
        openProject(script);
    FakeMessenger *fake = nullptr;
    if (connected) {
        fake = attach();
        m_window->device.capabilities = capabilities;
        m_window->device.state = ZuROVUrazev::DS_Messaging;
    }
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    m_window->on_actionStart_Debugging_triggered();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().first().title, QStringLiteral("KOLM Debugger"));
    QCOMPARE(modal.seen().first().text, text);
    if (fake)
        QVERIFY(fake->sent().isEmpty());
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    // A refused start keeps the window off the debug page.
    QVERIFY(m_window->ui->stackedWidget->currentIndex() != ZuROVUrazev::T_Debug);
}

// A device with no script running is not halted first; an upload that
// does not start leaves nothing of the debugger pending.
void ZuROVUrazevAsmTest::startInConfigModeSendsNoHalt()
{
    openProject(GoodScript);
    FakeMessenger *fake = attach();
    m_window->device.state = ZuROVUrazev::DS_Config;
    // Small script and configuration spaces, with a configuration buffer of the size configSize
    // gives.
    m_window->device.scriptSpace = 16;
    m_window->device.configSize = 8;
    m_window->device.config = QByteArray(8, '\0');
    ModalDriver modal;
    // Ok answers any box the start raises, so the slot returns.
    modal.press(QMessageBox::Ok);
    m_window->on_actionStart_Debugging_triggered();
    QCOMPARE(m_window->ui->stackedWidget->currentIndex(), int(ZuROVUrazev::T_Debug));
    // With no script running there is nothing to halt, so no 23/0 goes out.
    QVERIFY(!requests(fake).contains(QStringLiteral("23/0")));
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Config);
    // Nothing is left waiting on an upload that never ran.
    QCOMPARE(m_window->postUpload, ZuROVUrazev::PU_NOP);
}

void ZuROVUrazevAsmTest::startHaltsRunningScript()
{
    openProject(GoodScript);
    FakeMessenger *fake = attach();
    m_window->device.state = ZuROVUrazev::DS_Messaging;
    m_window->on_actionStart_Debugging_triggered();
    // A running script is halted first; the debug page is shown while the window waits for the
    // halt's reply.
    QCOMPARE(requests(fake), QStringList{"23/0"});
    QCOMPARE(m_window->state, ZuROVUrazev::CS_DBG_HALT);
    QCOMPARE(m_window->ui->stackedWidget->currentIndex(), int(ZuROVUrazev::T_Debug));
    // Created before the reply, so a box raised by what follows the halt is answered.
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    QVERIFY(fake->inject(FakeMessenger::mcReply(0x23, 0, QByteArray(), DeviceAddress)));
    QVERIFY(logText().contains(QStringLiteral("The virtual machine has been stopped")));
    // The halt's reply moves the window on from waiting for it.
    QVERIFY(m_window->state != ZuROVUrazev::CS_DBG_HALT);
}

// The disassembly fails while a RAM read of the session runs: the read is
// not cut, and once it ends Restart is there to start over.
void ZuROVUrazevAsmTest::failedDisassembly()
{
    attach();
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    // A RAM read of the session is in progress when the disassembly fails.
    m_window->state = ZuROVUrazev::CS_ASM_RAM;
    m_window->setupControls();
    // Restart stays off while the read runs.
    QVERIFY(!m_window->ui->actionRestart_Debugging->isEnabled());
    m_window->pagesel_clicked(ZuROVUrazev::T_Debug);
    // The log is unchecked so the test can see the failure check it again.
    m_window->ui->actionLog->setChecked(false);
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    m_window->disasm_finished(false);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().first().title, QStringLiteral("Disassembler"));
    QCOMPARE(modal.seen().first().text, QStringLiteral("Disassembly process failed. Debugger will be disabled"));
    QVERIFY(m_window->ui->actionLog->isChecked());
    // The running read is left as it is: the failure does not end it.
    QCOMPARE(m_window->state, ZuROVUrazev::CS_ASM_RAM);
    // The window leaves the debug page for the script page.
    QCOMPARE(m_window->ui->stackedWidget->currentIndex(), int(ZuROVUrazev::T_Script));
    // Ends the RAM read; with it over, the window goes idle.
    m_window->dbgInfoFinished();
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    // The device still debugs: Restart is there to start over.
    QVERIFY(m_window->ui->actionRestart_Debugging->isEnabled());
}

void ZuROVUrazevAsmTest::emulatorEnd()
{
    // The exit code is put into the log line, as 3 here.
    m_window->emulator_finished(false, 3);
    QVERIFY(logText().contains(QStringLiteral("emulator process has unexpectedly finished with code 3")));
}

// QTEST_MAIN builds the application object and runs the test slots. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ZuROVUrazevAsmTest)
#include "zurovurazev_asm_test.moc"
