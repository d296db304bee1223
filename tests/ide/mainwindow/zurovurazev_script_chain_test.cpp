// The script side of whole request chains between the main window and the
// simulated controller: the end of a connection to a device that runs
// scripts, uploads that write the image and the ones the device or the
// window refuses, and the start of a debugging session.

#include "zurovurazev.h"

#include "app_settings.h"
#include "ide_resources.h"
#include "kolmprojectwindow.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "qmaterialfont.h"
#include "qsourceeditor.h"
#include "sim_controller.h"
#include "sim_exchange.h"
#include "temp_settings.h"
#include "ui_zurovurazev.h"
#include "zuasmdebugger.h"

#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {

constexpr quint16 DeviceAddress = 0x0042;

// A script whose image grows by one byte with each character of its text.
QByteArray sendingScript(int textLength)
{
    return "var main()\n{\n    memcpy(&MSG.TX, \"" + QByteArray(textLength, 'x') + "\", "
           + QByteArray::number(textLength) + ");\n    for (;;) { }\n}\n";
}

} // namespace

class ZuROVUrazevScriptChainTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectionEnd_data();
    void connectionEnd();
    void uploadPadsImage();
    void uploadRefusedByDevice_data();
    void uploadRefusedByDevice();
    void imageOver64KiB();
    void uploadHoldsScriptActions_data();
    void uploadHoldsScriptActions();
    void debugStart_data();
    void debugStart();
    void chainEnds_data();
    void chainEnds();
    void debuggerShowsUploadedBuild();

private:
    void connectSim(const SimDevice &device);
    // Runs the connection chain from the address request to its rest.
    void runChain();
    // A script controller that holds a 64-byte script, its machine's flags
    // word `flags`, connected and past the connection chain.
    void connectHoldingScript(quint32 flags);
    // Opens a project on the emulator's board package with `script` and
    // builds it.
    void openProject(const QByteArray &script);
    QString logText();
    // The rows of the debugger page's disassembly listing, one text each.
    QStringList listingTexts();
    // A script controller connected as by connectHoldingScript(0), and a
    // built project that sends a 200-character message; AutoStart off, and
    // a debugging session stops at the entry.
    void readyToUpload();
    // Starts an upload, or a debugging start, whose reply to `held` the
    // device holds back, and runs it up to there: the requests sent.
    QStringList startHeld(const SimDevice::Key &held, bool debug);
    // The rest of a chain after a reply the device held back: the reply
    // comes, and the chain goes on.
    void release(const SimDevice::Key &held);
    // After a chain's end: no reply is awaited, the progress bar is gone,
    // the poll time is the setting's, and Upload, Launch and Start are on.
    void verifyEnded();

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ProjectFolder> m_folder;
    QPointer<ZuROVUrazev> m_window;
    QPointer<FakeMessenger> m_fake;
    std::unique_ptr<SimController> m_sim;
};

void ZuROVUrazevScriptChainTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevScriptChainTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_settings->set(QStringLiteral("Updates/Auto"), false);
    m_settings->set(QStringLiteral("Updates/Url"), QStringLiteral("file:///nonexistent/kolm/releases.json"));
    m_window = new ZuROVUrazev;
}

void ZuROVUrazevScriptChainTest::cleanup()
{
    m_sim.reset();
    delete m_window.data();
    m_folder.reset();
    m_settings.reset();
}

void ZuROVUrazevScriptChainTest::connectSim(const SimDevice &device)
{
    m_fake = new FakeMessenger(QStringLiteral("usb"), m_window);
    m_fake->setOnOpen(FakeMessenger::OnOpen::Stall);
    m_fake->open(QStringLiteral("sim"));
    m_fake->connectNow();
    m_sim = std::make_unique<SimController>(m_fake);
    m_sim->attached() = device;
    m_window->attachTransport(m_fake, 0xFFFF, 0xFFFF);
}

void ZuROVUrazevScriptChainTest::runChain()
{
    m_window->state = ZuROVUrazev::CS_GET_ADDR;
    QVERIFY(m_window->sendCfgPacket(1, 0, QByteArray(), false));
    settleExchange(m_fake);
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    m_fake->clearSent();
}

void ZuROVUrazevScriptChainTest::connectHoldingScript(quint32 flags)
{
    SimDevice device = SimDevice::scriptController(DeviceAddress);
    device.rom = QByteArray(64, 'r');
    device.vmFlags = flags;
    connectSim(device);
    runChain();
}

void ZuROVUrazevScriptChainTest::openProject(const QByteArray &script)
{
    m_folder = std::make_unique<ProjectFolder>();
    m_folder->write("main.kos", script);
    m_folder->write("Emulator.kbsp", readBytes(QStringLiteral(KOLM_EMULATOR_BSP)));
    m_folder->json().insert("bsp", "Emulator.kbsp");
    delete m_folder->load();
    m_window->code_open(m_folder->path("demo.kcpro"));
    QVERIFY(m_window->ui->projectPage->project());
    QVERIFY(m_window->project_waitCompiled());
}

QString ZuROVUrazevScriptChainTest::logText()
{
    m_window->flushLog();
    return m_window->ui->logBrowser->toPlainText();
}

QStringList ZuROVUrazevScriptChainTest::listingTexts()
{
    QStringList rows;
    const auto *table = m_window->ui->zudbgPage->findChild<QTableView *>(QStringLiteral("asmTable"));
    const QAbstractItemModel *model = table ? table->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->data(model->index(row, column)).toString();
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

void ZuROVUrazevScriptChainTest::readyToUpload()
{
    connectHoldingScript(0);
    if (QTest::currentTestFailed())
        return;
    openProject(sendingScript(200));
    m_settings->set(QStringLiteral("DbgToMain"), false);
    m_window->ui->actionAutoStart->setChecked(false);
}

QStringList ZuROVUrazevScriptChainTest::startHeld(const SimDevice::Key &held, bool debug)
{
    m_sim->attached().silent.insert(held);
    if (debug)
        m_window->on_actionStart_Debugging_triggered();
    else
        m_window->on_actionUpload_triggered();
    settleExchange(m_fake);
    return requestTexts(m_fake);
}

void ZuROVUrazevScriptChainTest::release(const SimDevice::Key &held)
{
    m_sim->attached().silent.remove(held);
    for (const ZuHalPacket &reply : m_sim->respond(m_fake->sent().constLast()))
        m_fake->injectLater(reply);
}

void ZuROVUrazevScriptChainTest::verifyEnded()
{
    Ui_ZuROVUrazev *ui = m_window->ui;
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QCOMPARE(m_window->postUpload, ZuROVUrazev::PU_NOP);
    QVERIFY(!m_window->msgTimer.isActive());
    QVERIFY(ui->progressBar->isHidden());
    QCOMPARE(m_fake->pollTime(), AppSettings::Poll.value(m_window->settings));
    QVERIFY(ui->deviceBar->isEnabled());
    for (QAction *action : {ui->actionUpload, ui->actionLaunch, ui->actionStart_Debugging})
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
}

// Each row: the script controller's configuration, its image and machine,
// the device state the chain leaves and its last requests.
void ZuROVUrazevScriptChainTest::connectionEnd_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<int>("romSize");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<quint32>("ram");
    QTest::addColumn<int>("devState");
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<QString>("logLine");
    const int config = ZuROVUrazev::DS_Config;
    const int running = ZuROVUrazev::DS_Messaging;
    const QStringList withScript{"20/1", "24/0", "20/0"};
    const QStringList withoutScript{"20/1", "24/0"};
    QTest::newRow("halted, no configuration") << false << 1004 << 0x800u << 256u << config << withScript
                                              << "The device script occupies 1004 bytes";
    QTest::newRow("running, no configuration") << false << 1004 << 0u << 256u << running << withScript
                                               << "The device script occupies 1004 bytes";
    QTest::newRow("no script") << false << 0 << 0x800u << 256u << config << withoutScript
                               << "The device does not have a script";
    QTest::newRow("128 KiB of RAM") << false << 1004 << 0u << 0x20000u << running << withScript
                                    << "The device script occupies 1004 bytes";
    QTest::newRow("halted, configured") << true << 64 << 0x800u << 256u << config << withScript
                                        << "The device script occupies 64 bytes";
    QTest::newRow("running, configured") << true << 64 << 0u << 256u << running << withScript
                                         << "The device script occupies 64 bytes";
}

void ZuROVUrazevScriptChainTest::connectionEnd()
{
    QFETCH(bool, configured);
    QFETCH(int, romSize);
    QFETCH(quint32, flags);
    QFETCH(quint32, ram);
    QFETCH(int, devState);
    QFETCH(QStringList, tail);
    QFETCH(QString, logLine);
    SimDevice device = SimDevice::scriptController(DeviceAddress);
    if (!configured)
        device.config.clear();
    device.rom = QByteArray(romSize, 'r');
    device.vmFlags = flags;
    device.vmRam = ram;
    connectSim(device);
    ModalDriver modal;
    m_window->state = ZuROVUrazev::CS_GET_ADDR;
    QVERIFY(m_window->sendCfgPacket(1, 0, QByteArray(), false));
    settleExchange(m_fake);
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    const QStringList sent = requestTexts(m_fake);
    QCOMPARE(sent.mid(sent.size() - tail.size()), tail);
    QCOMPARE(sent.contains(QStringLiteral("3/0")), configured);
    QCOMPARE(int(m_window->device.state), devState);
    QCOMPARE(m_window->device.imageSize, quint32(romSize));
    QCOMPARE(m_window->device.vmInfo[1], ram);
    QCOMPARE(m_window->ui->projectPage->ramLimit, ram);
    QVERIFY(logText().contains(logLine));
    QVERIFY(logText().contains(QStringLiteral("Connected to 0042h")));
    QVERIFY(m_window->ui->actionUpload->isEnabled());
    QVERIFY(!m_window->msgTimer.isActive());
    QVERIFY(modal.seen().isEmpty());
}

// An image of 1001 bytes: the configuration block records 1001, the
// device stores it padded to 1004.
void ZuROVUrazevScriptChainTest::uploadPadsImage()
{
    connectHoldingScript(0);
    if (QTest::currentTestFailed())
        return;
    // The text length that makes the image 1001 bytes long.
    openProject(sendingScript(100));
    const int grown = 1001 - m_window->ui->projectPage->outputBin().size();
    openProject(sendingScript(100 + grown));
    const QByteArray image = m_window->ui->projectPage->outputBin();
    QCOMPARE(image.size(), 1001);

    ModalDriver modal;
    m_window->ui->actionAutoStart->setChecked(false);
    m_window->on_actionUpload_triggered();
    settleExchange(m_fake);
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    const QStringList sent = requestTexts(m_fake);
    QCOMPARE(sent.first(), QStringLiteral("23/0"));
    QCOMPARE(sent.at(1), QStringLiteral("1/5"));
    QCOMPARE(sent.constLast(), QStringLiteral("22/960"));
    const SimDevice &stored = m_sim->attached();
    QCOMPARE(stored.rom.size(), 1004);
    QCOMPARE(stored.rom.left(1001), image);
    QCOMPARE(qFromLittleEndian<quint32>(stored.config.constData() + 4), 1001u);
    QCOMPARE(m_window->device.imageSize, 1004u);
    QVERIFY(logText().contains(QStringLiteral("Written 1004 bytes of script to the device")));
    QVERIFY(m_window->ui->actionUpload->isEnabled());
    QVERIFY(modal.seen().isEmpty());
}

void ZuROVUrazevScriptChainTest::uploadRefusedByDevice_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<quint8>("flashResult");
    QTest::addColumn<QString>("text");
    QTest::newRow("reply of 3 bytes") << QByteArray(3, '\0') << quint8(0) << "Communication error - invalid reply";
    QTest::newRow("flash error 5") << QByteArray() << quint8(5) << "Flash Error 5";
}

void ZuROVUrazevScriptChainTest::uploadRefusedByDevice()
{
    QFETCH(QByteArray, reply);
    QFETCH(quint8, flashResult);
    QFETCH(QString, text);
    connectSim(SimDevice::scriptController(DeviceAddress));
    runChain();
    openProject(sendingScript(200));
    SimDevice &device = m_sim->attached();
    device.flashResult = flashResult;
    if (!reply.isEmpty())
        device.replyOverride[{0x22, 48}] = reply;
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    m_window->on_actionUpload_triggered();
    settleExchange(m_fake);
    QVERIFY(modal.waitSeen(1));
    QCOMPARE(modal.seen().first().title, QStringLiteral("Write Script"));
    QCOMPARE(modal.seen().first().text, text);
    QTRY_VERIFY(!m_fake);
    QVERIFY(!m_window->messenger);
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QVERIFY(!logText().contains(QStringLiteral("Written")));
}

// 16-bit offsets cannot place a larger image: nothing is sent, and a
// debugging start that needed it ends idle.
void ZuROVUrazevScriptChainTest::imageOver64KiB()
{
    SimDevice device = SimDevice::scriptController(DeviceAddress);
    device.configMax = 8 + 0x20000;
    connectSim(device);
    runChain();
    openProject(sendingScript(100));
    const int grown = 65537 - m_window->ui->projectPage->outputBin().size();
    openProject(sendingScript(100 + grown));
    QCOMPARE(m_window->ui->projectPage->outputBin().size(), 65537);
    ModalDriver modal;
    m_window->on_actionUpload_triggered();
    QVERIFY(logText().contains(QStringLiteral("Cannot write the script - it is larger than 65536 bytes")));
    QVERIFY(m_fake->sent().isEmpty());

    m_window->on_actionStart_Debugging_triggered();
    settleExchange(m_fake);
    QVERIFY(requestTexts(m_fake).isEmpty());
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Config);
    QCOMPARE(m_window->postUpload, ZuROVUrazev::PU_NOP);
    QVERIFY(m_window->ui->actionUpload->isEnabled());
}

// An upload chain held at one of its requests, as by a slow link: Upload,
// Launch, Start and Restart are off, and a slot reached anyway (a key, a
// menu, a queued call) sends nothing and leaves the chain as it is. Once
// the reply comes and the chain ends, the script actions are back.
void ZuROVUrazevScriptChainTest::uploadHoldsScriptActions_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<quint8>("command");
    QTest::addColumn<quint16>("sub");
    QTest::newRow("upload, halting the script") << false << quint8(0x23) << quint16(0);
    QTest::newRow("upload, writing the configuration") << false << quint8(0x04) << quint16(0);
    QTest::newRow("upload, writing the image") << false << quint8(0x22) << quint16(48);
    QTest::newRow("debugging start, halting the script") << true << quint8(0x23) << quint16(0);
    QTest::newRow("debugging start, writing the image") << true << quint8(0x22) << quint16(48);
}

void ZuROVUrazevScriptChainTest::uploadHoldsScriptActions()
{
    QFETCH(bool, debug);
    QFETCH(quint8, command);
    QFETCH(quint16, sub);
    readyToUpload();
    if (QTest::currentTestFailed())
        return;
    const SimDevice::Key held{command, sub};
    ModalDriver modal;
    const QStringList heldAt = startHeld(held, debug);
    QCOMPARE(heldAt.constLast(), QStringLiteral("%1/%2").arg(command, 0, 16).arg(sub));
    const ZuROVUrazev::Cfg_States state = m_window->state;
    QVERIFY(state != ZuROVUrazev::CS_IDLE);

    Ui_ZuROVUrazev *ui = m_window->ui;
    for (QAction *action : {ui->actionUpload, ui->actionLaunch, ui->actionStart_Debugging, ui->actionRestart_Debugging})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    m_window->on_actionUpload_triggered();
    m_window->on_actionLaunch_triggered();
    m_window->on_actionStart_Debugging_triggered();
    m_window->on_actionRestart_Debugging_triggered();
    // A build meanwhile does not turn Upload back on either.
    m_window->ui->projectPage->compile();
    QVERIFY(!ui->actionUpload->isEnabled());
    QTest::qWait(100);
    QCOMPARE(requestTexts(m_fake), heldAt);
    QCOMPARE(m_window->state, state);
    QVERIFY(modal.seen().isEmpty());

    // The reply comes: the chain goes on to its end.
    release(held);
    if (debug)
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Disassembly completed")), 30000);
    settleExchange(m_fake);
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QVERIFY(logText().contains(QStringLiteral("Written %1 bytes of script to the device")
                                   .arg(m_window->device.image.size())));
    if (debug) {
        QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
        QVERIFY(ui->actionRestart_Debugging->isEnabled());
        QVERIFY(ui->actionDebug_Step->isEnabled());
    } else {
        for (QAction *action : {ui->actionUpload, ui->actionLaunch, ui->actionStart_Debugging})
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    }
    QCOMPARE(requestTexts(m_fake).count(QStringLiteral("1/5")), 1);
    QVERIFY(modal.seen().isEmpty());
}

// The start of a debugging session up to its first stop: a running script
// is halted once, a halted one not at all; the device stays in debugging
// through the upload.
void ZuROVUrazevScriptChainTest::debugStart_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QStringList>("head");
    QTest::newRow("script running") << 0u << QStringList{"23/0", "1/5", "6/3", "4/0"};
    QTest::newRow("script halted") << 0x800u << QStringList{"1/5", "6/3", "4/0"};
}

void ZuROVUrazevScriptChainTest::debugStart()
{
    QFETCH(quint32, flags);
    QFETCH(QStringList, head);
    connectHoldingScript(flags);
    if (QTest::currentTestFailed())
        return;
    openProject(sendingScript(20));
    m_settings->set(QStringLiteral("DbgToMain"), false);
    ModalDriver modal;
    m_window->on_actionStart_Debugging_triggered();
    QCOMPARE(m_window->ui->stackedWidget->currentIndex(), int(ZuROVUrazev::T_Debug));
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Disassembly completed")), 30000);
    settleExchange(m_fake);
    const QStringList sent = requestTexts(m_fake);
    QCOMPARE(sent.mid(0, head.size()), head);
    QCOMPARE(sent.count(QStringLiteral("23/0")), flags ? 1 : 2);
    QVERIFY(sent.contains(QStringLiteral("25/0")));
    QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
    QCOMPARE(m_window->ui->zudbgPage->mode(), ZuASMDebugger::Step);
    QCOMPARE(m_window->ui->zudbgPage->registerCount(), 7);
    QVERIFY(!m_window->ui->actionStart_Debugging->isEnabled());
    QVERIFY(m_window->ui->actionDebug_Step->isEnabled());
    QVERIFY(modal.seen().isEmpty());
}

namespace {

// What a chainEnds row does while its chain runs.
enum class Meets {
    Reboot,       // Options > Reboot Device
    ModeSwitch,   // Options > USB Mode Switch
    FactoryReset, // Options > Factory Reset
    Firmware,     // Options > Firmware Update
    RefusedSend   // the link takes no more requests, though it stays open
};

} // namespace

Q_DECLARE_METATYPE(Meets)

// Every chain ends in exactly one of its last reply, a time-out, a refused
// send or the link's end, and each end gives the controls back. A request
// that would cut a running chain is refused as busy: nothing is sent, and
// the chain, once its held reply comes, finishes. A send the link refuses
// ends the chain at once: idle, and a new upload is taken. The upload is
// held at the configuration write or at the image write; "launch" rows
// hold nothing, the Launch's own send is refused.
void ZuROVUrazevScriptChainTest::chainEnds_data()
{
    QTest::addColumn<Meets>("meets");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("launch");
    QTest::addColumn<quint8>("command");
    QTest::addColumn<quint16>("sub");
    const quint8 cfgWrite = 0x04;
    const quint8 imageWrite = 0x22;
    QTest::newRow("reboot, writing the configuration") << Meets::Reboot << false << false << cfgWrite << quint16(0);
    QTest::newRow("reboot, writing the image") << Meets::Reboot << false << false << imageWrite << quint16(48);
    QTest::newRow("mode switch, writing the configuration")
        << Meets::ModeSwitch << false << false << cfgWrite << quint16(0);
    QTest::newRow("mode switch, writing the image") << Meets::ModeSwitch << false << false << imageWrite << quint16(48);
    QTest::newRow("factory reset, writing the image")
        << Meets::FactoryReset << false << false << imageWrite << quint16(48);
    QTest::newRow("firmware update, writing the image")
        << Meets::Firmware << false << false << imageWrite << quint16(48);
    QTest::newRow("reboot, debugging start writing the image")
        << Meets::Reboot << true << false << imageWrite << quint16(48);
    QTest::newRow("next send refused, writing the configuration")
        << Meets::RefusedSend << false << false << cfgWrite << quint16(0);
    QTest::newRow("next send refused, writing the image")
        << Meets::RefusedSend << false << false << imageWrite << quint16(48);
    QTest::newRow("next send refused, debugging start writing the image")
        << Meets::RefusedSend << true << false << imageWrite << quint16(48);
    QTest::newRow("launch, its send refused") << Meets::RefusedSend << false << true << quint8(0) << quint16(0);
}

void ZuROVUrazevScriptChainTest::chainEnds()
{
    QFETCH(Meets, meets);
    QFETCH(bool, debug);
    QFETCH(bool, launch);
    QFETCH(quint8, command);
    QFETCH(quint16, sub);
    readyToUpload();
    if (QTest::currentTestFailed())
        return;
    Ui_ZuROVUrazev *ui = m_window->ui;
    ModalDriver modal;

    if (launch) {
        m_fake->setRefuseSends(true);
        modal.press(QMessageBox::Ok);
        m_window->on_actionLaunch_triggered();
        QVERIFY(modal.waitSeen(1));
        QCOMPARE(modal.seen().first().title, QStringLiteral("Write to the Device"));
        QCOMPARE(modal.seen().first().text, QStringLiteral("Cannot write configuration<br>Communication error"));
    } else {
        const SimDevice::Key held{command, sub};
        const QStringList heldAt = startHeld(held, debug);
        QCOMPARE(heldAt.constLast(), QStringLiteral("%1/%2").arg(command, 0, 16).arg(sub));
        const ZuROVUrazev::Cfg_States state = m_window->state;
        QVERIFY(state != ZuROVUrazev::CS_IDLE);

        if (meets == Meets::RefusedSend) {
            // The held reply comes, but its follow-up finds the link
            // refusing: the chain ends there, with one box.
            m_fake->setRefuseSends(true);
            modal.press(QMessageBox::Ok);
            release(held);
            QVERIFY(modal.waitSeen(1));
            settleExchange(m_fake);
            QCOMPARE(modal.seen().size(), 1);
            QCOMPARE(modal.seen().first().title, QStringLiteral("Device IO"));
            QCOMPARE(modal.seen().first().text, QStringLiteral("Transmission error<br>Packet submission failure"));
            QVERIFY(!logText().contains(QStringLiteral("Written")));
            QVERIFY(!logText().contains(QStringLiteral("Disassembly completed")));
            QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Config);
        } else {
            // The request that would cut the chain is refused: nothing is
            // sent and the chain stays where it is.
            QAction *action = nullptr;
            modal.press(QMessageBox::Ok);
            switch (meets) {
            case Meets::Reboot:
                action = ui->actionReboot_Device;
                m_window->on_actionReboot_Device_triggered();
                break;
            case Meets::ModeSwitch:
                action = ui->actionUSB_ModeSwitch;
                m_window->on_actionUSB_ModeSwitch_triggered();
                break;
            case Meets::FactoryReset:
                action = ui->actionReset_Device;
                m_window->on_actionReset_Device_triggered();
                break;
            default:
                action = ui->actionFirmware_Update;
                m_window->on_actionFirmware_Update_triggered();
                break;
            }
            QVERIFY(modal.waitSeen(1));
            QCOMPARE(modal.seen().first().title, action->text().remove(QLatin1Char('&')));
            QCOMPARE(modal.seen().first().text, QStringLiteral("The device is busy. Please try again later"));
            QTest::qWait(50);
            QCOMPARE(requestTexts(m_fake), heldAt);
            QCOMPARE(m_window->state, state);
            QVERIFY(!ui->progressBar->isHidden());
            QVERIFY(m_fake->isOpen());

            // The reply comes: the chain goes on to its end.
            release(held);
            if (debug)
                QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Disassembly completed")), 30000);
            settleExchange(m_fake);
            QCOMPARE(modal.seen().size(), 1);
            QVERIFY(logText().contains(QStringLiteral("Written %1 bytes of script to the device")
                                           .arg(m_window->device.image.size())));
            QCOMPARE(m_window->state, ZuROVUrazev::CS_IDLE);
            // Of the control requests only the upload's erase reached it.
            QCOMPARE(m_sim->attached().controls.keys(), QList<quint16>{3});
            if (debug) {
                QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
                QVERIFY(ui->actionDebug_Step->isEnabled());
                return;
            }
        }
    }
    verifyEnded();
    if (QTest::currentTestFailed())
        return;

    // The window takes a new upload, which the link now carries to its end.
    m_fake->setRefuseSends(false);
    m_fake->clearSent();
    m_window->on_actionUpload_triggered();
    settleExchange(m_fake);
    QVERIFY(requestTexts(m_fake).contains(QStringLiteral("22/0")));
    QVERIFY(logText().contains(QStringLiteral("Written %1 bytes of script to the device")
                                   .arg(m_window->device.image.size())));
    verifyEnded();
    QCOMPARE(m_sim->attached().rom, m_window->device.image);
}

// A build made while the image for debugging is written is not on the
// device: the debugger lists and maps the build that the upload took, and
// the session counts as stale, so Restart uploads the new build.
void ZuROVUrazevScriptChainTest::debuggerShowsUploadedBuild()
{
    readyToUpload();
    if (QTest::currentTestFailed())
        return;
    KolmProjectWindow *page = m_window->ui->projectPage;
    const QByteArray uploaded = page->outputElf();
    // The reply to the image's last chunk is held: the device stores the
    // image in whole words.
    const int written = (KolmProjectWindow::uploadablePart(uploaded).size() + 3) & ~3;
    const quint16 lastChunk = quint16((written - 1) / 48 * 48);
    QVERIFY(lastChunk > 0);
    const SimDevice::Key held{0x22, lastChunk};
    ModalDriver modal;
    QCOMPARE(startHeld(held, true).constLast(), QStringLiteral("22/%1").arg(lastChunk));

    // The user adds a function and builds while the image is written.
    auto *editor = page->findChild<QSourceEditor *>(QStringLiteral("codeEditor"));
    QVERIFY(editor);
    QTextCursor cursor(editor->document());
    cursor.insertText(QStringLiteral("var extra() { return 7; }\n"));
    page->compile();
    QVERIFY(page->compiled());
    const QByteArray rebuilt = page->outputElf();
    QVERIFY(rebuilt != uploaded);

    // The write's last reply: the session has begun, but until its
    // listing is made and the machine has stopped none of its actions, nor
    // the script actions, is on.
    m_sim->attached().silent.remove(held);
    for (const ZuHalPacket &reply : m_sim->respond(m_fake->sent().constLast()))
        QVERIFY(m_fake->inject(reply));
    QVERIFY(logText().contains(QStringLiteral("Written %1 bytes of script to the device").arg(written)));
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
    Ui_ZuROVUrazev *ui = m_window->ui;
    for (QAction *action : {ui->actionRestart_Debugging, ui->actionDebug_Step, ui->actionDebug_Next,
                            ui->actionContinue, ui->actionUpload, ui->actionLaunch, ui->actionStart_Debugging})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Disassembly completed")), 30000);
    settleExchange(m_fake);
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Debugging);
    QCOMPARE(m_sim->attached().rom.left(KolmProjectWindow::uploadablePart(uploaded).size()),
             KolmProjectWindow::uploadablePart(uploaded));
    const QStringList oldListing = listingTexts();
    QVERIFY(!oldListing.isEmpty());
    QVERIFY(m_window->debugImageStale());

    // Restart uploads and lists the new build.
    m_fake->clearSent();
    m_window->on_actionRestart_Debugging_triggered();
    QTRY_VERIFY_WITH_TIMEOUT(requestTexts(m_fake).contains(QStringLiteral("25/0")), 30000);
    settleExchange(m_fake);
    const QStringList sent = requestTexts(m_fake);
    QVERIFY(sent.contains(QStringLiteral("22/0")));
    const QByteArray image = KolmProjectWindow::uploadablePart(rebuilt);
    QCOMPARE(m_sim->attached().rom.left(image.size()), image);
    QVERIFY(!m_window->debugImageStale());
    const QStringList newListing = listingTexts();
    QVERIFY(newListing.size() > oldListing.size());
    QVERIFY(modal.seen().isEmpty());
}

QTEST_MAIN(ZuROVUrazevScriptChainTest)
#include "zurovurazev_script_chain_test.moc"
