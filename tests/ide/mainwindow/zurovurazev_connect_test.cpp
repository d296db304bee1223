// Connecting the main window to a device through the Connect and Remote
// actions, with the fake transport standing in for the chosen entry: the
// entry used last time preselected, the transport's open and its progress
// dialog, the settling time and the first request (under reset after an
// unanswered halt), the status that waits for the device's first answer,
// a device record that each connection starts anew, remote device
// discovery, and a close or a delete of the window inside every wait.

#include "zurovurazev.h"

#include "connectionwidget.h"
#include "fake_messenger.h"
#include "ide_resources.h"
#include "modal_driver.h"
#include "qmaterialfont.h"
#include "qstatuslabel.h"
#include "sim_controller.h"
#include "sim_exchange.h"
#include "temp_settings.h"
#include "ui_zurovurazev.h"
#include "zuhal_packet.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>

// Ping answers: source address and text.
using Answers = QList<QPair<int, QString>>;
// Registers the list type with Qt's meta-type system so that QTest::addColumn<Answers> and QFETCH
// can carry it through the data rows of the discovery test.
Q_DECLARE_METATYPE(Answers)

namespace {

// The window with the test's transport for the chosen entry.
class FakeTransportWindow : public ZuROVUrazev {
public:
    // Makes the transport for a type number; none falls back to the
    // window's own.
    std::function<ZuHalAbstractMessenger *(int type)> make;
    // Each type number the window asked a transport for, in order. It is recorded whether or not
    // make supplies one. It stays empty when no transport was requested, as after a cancelled
    // selection, and reads {7} in unknownType.
    QList<int> created;

protected:
    // Records the type first and then asks make. If make is unset or returns null, the request
    // falls through to the window's own creation. fakeFor's make returns its fake only for type 0,
    // so type 7 reaches the base class.
    ZuHalAbstractMessenger *createTransport(int type) override
    {
        created.append(type);
        if (make)
            if (ZuHalAbstractMessenger *transport = make(type))
                return transport;
        return ZuROVUrazev::createTransport(type);
    }
};

// The address of the single entry that pick adds. Tests compare it with openedAddress, the device
// info text, the progress label and the saved Connection/LastDevice.
const QString fakeAddress = QStringLiteral("fake-dev");

// Answers the selection dialog: adds an entry of the type and picks it.
ModalDriver::Answer pick(int type, bool reset = false)
{
    // Type and reset are captured by value because the answer runs later, when the dialog shows.
    // Any other window is closed instead, so the wait ends rather than hanging.
    return [type, reset](QWidget *window) {
        auto *dialog = qobject_cast<ConnectionWidget *>(window);
        if (!dialog)
            return void(window->close());
        // The entry is appended with the given type, so pick(7) puts a type-7 entry in the list.
        // Selecting the last row then picks it even when the list holds other entries.
        dialog->appendDevices(type, {ZuHalDevice{fakeAddress, QStringLiteral("Maker"), QStringLiteral("Fake"),
                                                 QStringLiteral("FAKE-1")}});
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("deviceList"));
        list->setCurrentRow(list->count() - 1);
        // Setting the box to true makes the window send the 0x23 request first and settle for 1000
        // ms instead of 400, as connectChosenEntry checks.
        dialog->findChild<QCheckBox *>(QStringLiteral("vmHaltCheck"))->setChecked(reset);
        dialog->accept();
    };
}

// A progress dialog goes by itself once the link is up.
bool isProgress(QWidget *window)
{
    // Used with passOver so the driver lets the progress dialog go without spending one of its
    // queued answers.
    return qobject_cast<QProgressDialog *>(window) != nullptr;
}

// Matches a packet by destination port 1 and by the payload FakeMessenger builds for a command and
// sub-command, for example 0x01/0 for the address query. Addresses are not checked here; tests
// compare destination and source separately.
bool isRequest(const ZuHalPacket &packet, quint8 cmd, quint16 sub)
{
    return packet.dstPort() == 1 && packet.data() == FakeMessenger::mcPayload(cmd, sub);
}

} // namespace

// Each slot runs between init and cleanup, so every test gets a new window, new temporary settings
// and an empty m_unclaimed list.
class ZuROVUrazevConnectTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectChosenEntry_data();
    void connectChosenEntry();
    void selectionStartsFromLastEntry_data();
    void selectionStartsFromLastEntry();
    void selectionCancelled();
    void linkNotUp_data();
    void linkNotUp();
    void unknownType();
    void connectWhileConnectedDisconnects();
    void addressTimeoutDisconnects();
    void connectionStartsUnknown();
    void disconnectShowsNoLaterBox_data();
    void disconnectShowsNoLaterBox();
    void linkEndSaysSo_data();
    void linkEndSaysSo();
    void discovery_data();
    void discovery();
    void windowGoesInsideWait_data();
    void windowGoesInsideWait();

private:
    // The static_cast holds because init always creates a FakeTransportWindow. After a test
    // deletes the window, m_window is null, so the cast also yields null.
    FakeTransportWindow *window() { return static_cast<FakeTransportWindow *>(m_window.data()); }
    // The window's transport for type 0 is a fake of the given kind.
    QPointer<FakeMessenger> fakeFor(const QString &transport, FakeMessenger::OnOpen onOpen);
    // Hands the window an already open usb fake with a device address and a local address,
    // skipping selection, opening and settling. linkEndSaysSo passes (0x0042, 0xFFFF) and
    // discovery passes (0xFFFF, 0x0042).
    FakeMessenger *attach(quint16 address, quint16 local);
    // Flushes the window's pending log lines before reading the browser, so text logged just
    // before the call is included.
    QString logText();
    // Deletes or closes the window from inside a wait.
    void goAway(bool deleteIt);

    // Replaced in every init and reset in cleanup, so values such as LastType and LastDevice
    // written by one test never reach the next.
    std::unique_ptr<TempSettings> m_settings;
    // A QPointer, so it becomes null when windowGoesInsideWait deletes the window; cleanup's
    // delete is then a no-op.
    QPointer<ZuROVUrazev> m_window;
    // Every fake fakeFor created. They are QPointers, so the ones the window has already deleted
    // read null and cleanup does not delete them a second time.
    QList<QPointer<FakeMessenger>> m_unclaimed;
};

void ZuROVUrazevConnectTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevConnectTest::init()
{
    // Automatic updates are off and the update list points at a file that does not exist, so the
    // window has nothing real to fetch while a test runs.
    m_settings = std::make_unique<TempSettings>();
    m_settings->set(QStringLiteral("Updates/Auto"), false);
    m_settings->set(QStringLiteral("Updates/Url"), QStringLiteral("file:///nonexistent/kolm/releases.json"));
    // No serial port or emulator entry: the list holds the test's entry.
    m_settings->set(QStringLiteral("RemoteTCP/EMUEnabled"), false);
    // A new window for every test, built after the settings above are in place.
    m_window = new FakeTransportWindow;
    // The window hides Remote; a hidden action reports itself disabled.
    m_window->ui->actionRemote->setVisible(true);
    // A precondition for the Remote tests: once made visible, the action must report itself
    // enabled before anything triggers it.
    QVERIFY(m_window->ui->actionRemote->isEnabled());
}

void ZuROVUrazevConnectTest::cleanup()
{
    // A fake the window took is its child, as connectChosenEntry checks, so it goes with the
    // window. Only the fakes the window never took remain in m_unclaimed.
    delete m_window;
    for (const QPointer<FakeMessenger> &fake : qAsConst(m_unclaimed))
        delete fake.data();
    m_unclaimed.clear();
    // The settings are reset last, so the temporary settings stay in place through the window's
    // teardown.
    m_settings.reset();
}

QPointer<FakeMessenger> ZuROVUrazevConnectTest::fakeFor(const QString &transport, FakeMessenger::OnOpen onOpen)
{
    // The fake is made without a parent. The window adopts it when it asks for type 0; until then
    // only m_unclaimed holds it.
    auto *fake = new FakeMessenger(transport);
    fake->setOnOpen(onOpen);
    // The window takes it once it asks; otherwise it goes with the test.
    m_unclaimed.append(fake);
    // This replaces any earlier make. connectionStartsUnknown calls fakeFor twice, and the second
    // connection gets the second fake. Any type other than 0 returns null, so the window falls
    // back to its own transport.
    window()->make = [fake](int type) -> ZuHalAbstractMessenger * { return type == 0 ? fake : nullptr; };
    return fake;
}

FakeMessenger *ZuROVUrazevConnectTest::attach(quint16 address, quint16 local)
{
    // The fake is opened with the window as its parent, so the window's deletion takes it with it;
    // it is not added to m_unclaimed.
    FakeMessenger *fake = FakeMessenger::openLink(QStringLiteral("usb"), m_window);
    m_window->attachTransport(fake, address, local);
    return fake;
}

QString ZuROVUrazevConnectTest::logText()
{
    m_window->flushLog();
    return m_window->ui->logBrowser->toPlainText();
}

void ZuROVUrazevConnectTest::goAway(bool deleteIt)
{
    // Deleting nulls m_window. Closing leaves the window alive but hidden, which the end of
    // windowGoesInsideWait checks together with the absence of a messenger.
    if (deleteIt)
        delete m_window;
    else
        m_window->close();
}

void ZuROVUrazevConnectTest::connectChosenEntry_data()
{
    // Rows vary the transport name, whether the selection's reset box is ticked, and whether
    // Remote or Connect starts the connection.
    QTest::addColumn<QString>("transport");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("remote");
    QTest::newRow("USB") << QStringLiteral("usb") << false << false;
    QTest::newRow("USB under reset") << QStringLiteral("usb") << true << false;
    QTest::newRow("network through Remote") << QStringLiteral("network") << false << true;
}

void ZuROVUrazevConnectTest::connectChosenEntry()
{
    QFETCH(QString, transport);
    QFETCH(bool, reset);
    QFETCH(bool, remote);
    // With Connect, the fake reports the link as up when it opens, so the progress dialog goes by
    // itself.
    QPointer<FakeMessenger> fake = fakeFor(transport, FakeMessenger::OnOpen::Connect);
    ModalDriver modal;
    // The order matters: the progress dialog is passed over, and the one queued answer goes to the
    // selection, so only the selection counts as seen.
    modal.passOver(isProgress);
    modal.then(pick(0, reset));
    (remote ? m_window->ui->actionRemote : m_window->ui->actionConnect)->trigger();
    // Started right after the trigger to measure how long the settling time held back the first
    // request.
    QElapsedTimer settling;
    settling.start();

    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().first().title, QStringLiteral("Device Selection"));
    QVERIFY(fake);
    QCOMPARE(m_window->messenger, fake.data());
    QCOMPARE(fake->parent(), m_window.data());
    QCOMPARE(fake->openedAddress(), fakeAddress);
    // The window sets a poll time of 100 on the transport it opens.
    QCOMPARE(fake->pollTime(), 100);
    QCOMPARE(m_window->device.info, QStringLiteral("Connected to <b>fake-dev</b><br><br>"));
    // No device address is known yet: it stays 0xFFFF until a device answers.
    QCOMPARE(m_window->device.address, quint16(0xFFFF));
    QCOMPARE(m_window->dfuTransport(), transport);
    // Only the usb transport names a DFU product; the network entry leaves it empty.
    QCOMPARE(m_window->dfuProduct(), transport == QLatin1String("usb") ? QStringLiteral("Pellam DFU") : QString());
    QVERIFY(!m_window->ui->progressBar->isHidden());
    QCOMPARE(m_window->ui->progressBar->format(), QStringLiteral("Device info query"));
    QCOMPARE(int(m_window->state), int(ZuROVUrazev::CS_IDLE));
    // Under reset the halt goes first and no answer is awaited.
    QCOMPARE(fake->sent().size(), reset ? 1 : 0);
    if (reset)
        QVERIFY(isRequest(fake->sent().first(), 0x23, 0));
    QVERIFY(!m_window->msgTimer.isActive());
    // The settling time is 1000 ms after a halt and 400 ms without one. The message timer is not
    // yet running, because no request awaits an answer.
    QCOMPARE(m_window->m_settleTimer.interval(), reset ? 1000 : 400);
    QVERIFY(m_window->m_settleTimer.isActive());

    // Waits for the first request: the second packet under reset, after the halt, or the first
    // packet otherwise.
    QTRY_COMPARE_WITH_TIMEOUT(fake->sent().size(), reset ? 2 : 1, 10000);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(settling.elapsed() >= (reset ? 950 : 380), qPrintable(QString::number(settling.elapsed())));
    // The last packet sent is the 0x01/0 query, broadcast to and from 0xFFFF because no address is
    // known on either side.
    const ZuHalPacket &first = fake->sent().last();
    QVERIFY(isRequest(first, 0x01, 0));
    QCOMPARE(first.destination(), quint16(0xFFFF));
    QCOMPARE(first.source(), quint16(0xFFFF));
    // Remote starts the relay query (CS_GET_RELAY, with relayConnect set); Connect starts the
    // address query (CS_GET_ADDR). Both send the same first request.
    QCOMPARE(int(m_window->state), int(remote ? ZuROVUrazev::CS_GET_RELAY : ZuROVUrazev::CS_GET_ADDR));
    QCOMPARE(m_window->relayConnect, remote);
    QVERIFY(logText().contains(remote ? QStringLiteral("Query the relay device")
                                      : QStringLiteral("Get the device address")));
    // The first request now awaits its answer, so the message timer runs; it was idle during
    // settling.
    QVERIFY(m_window->msgTimer.isActive());
    // A link with nothing behind it does not read as connected: the
    // device's first answer makes it so.
    QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Waiting for the device"));
    // While the link is up, the Connect action reads Disconnect and Remote is disabled.
    QCOMPARE(m_window->ui->actionConnect->toolTip(), QStringLiteral("Disconnect"));
    QVERIFY(!m_window->ui->actionRemote->isEnabled());
    QCOMPARE(modal.seen().size(), 1);
    // An answer to 0x01/0 from source 0x0042; the status changes only with this first answer.
    QVERIFY(fake->inject(FakeMessenger::mcReply(0x01, 0, QByteArray("\x42\x00", 2), 0x0042)));
    QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Connected"));
    // The entry is the one the next selection starts from.
    QCOMPARE(QSettings().value(QStringLiteral("Connection/LastType")).toInt(), 0);
    QCOMPARE(QSettings().value(QStringLiteral("Connection/LastDevice")).toString(), fakeAddress);
}

// The selection starts from the entry used last time, not from the first
// entry of the list.
void ZuROVUrazevConnectTest::selectionStartsFromLastEntry_data()
{
    // lastType is a QVariant so that an invalid value can stand for never having connected;
    // current is the entry expected as selected when the dialog becomes active.
    QTest::addColumn<QVariant>("lastType");
    QTest::addColumn<QString>("lastDevice");
    QTest::addColumn<QString>("current");
    // The same address is expected back as selected, with the emulator enabled on port 5542 below.
    const QString emulator = QStringLiteral("127.0.0.1:5542");
    QTest::newRow("the emulator") << QVariant(2) << emulator << emulator;
    QTest::newRow("never connected") << QVariant() << QString() << QString();
    // A saved serial entry that is not in the list: the selection is expected to be empty.
    QTest::newRow("last entry gone") << QVariant(1) << QStringLiteral("/dev/ttyUSB7") << QString();
}

void ZuROVUrazevConnectTest::selectionStartsFromLastEntry()
{
    QFETCH(QVariant, lastType);
    QFETCH(QString, lastDevice);
    QFETCH(QString, current);
    // The emulator entry is enabled here, unlike in init, so the list has an entry to start from.
    m_settings->set(QStringLiteral("RemoteTCP/EMUEnabled"), true);
    m_settings->set(QStringLiteral("RemoteTCP/EMUPort"), 5542);
    // The keys are written only for valid rows, so the "never connected" row has no saved entry at
    // all.
    if (lastType.isValid()) {
        m_settings->set(QStringLiteral("Connection/LastType"), lastType);
        m_settings->set(QStringLiteral("Connection/LastDevice"), lastDevice);
    }
    // The window is shown so the dialog can become the active window.
    m_window->show();
    // The sentinel tells a dialog that never became active apart from an empty selection.
    QString seen = QStringLiteral("not seen");
    ModalDriver modal;
    modal.then([&seen](QWidget *window) {
        auto *dialog = qobject_cast<ConnectionWidget *>(window);
        if (!dialog)
            return void(window->close());
        // The list takes its focus with the activation.
        if (QTest::qWaitForWindowActive(dialog))
            seen = dialog->selectedDevice();
        // Rejecting means no transport is opened, which the next check relies on.
        dialog->reject();
    });
    m_window->ui->actionConnect->trigger();
    QCOMPARE(seen, current);
    QVERIFY(!m_window->messenger);
}

void ZuROVUrazevConnectTest::selectionCancelled()
{
    ModalDriver modal;
    // The driver cancels the one dialog it sees, which is the selection.
    modal.cancel();
    m_window->ui->actionConnect->trigger();
    QCOMPARE(modal.seen().size(), 1);
    // A cancelled selection asks for no transport and leaves no status message.
    QVERIFY(window()->created.isEmpty());
    QVERIFY(!m_window->messenger);
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());
}

void ZuROVUrazevConnectTest::linkNotUp_data()
{
    // The enum is stored as an int so the column needs no meta-type registration; it is cast back
    // when fetched.
    QTest::addColumn<int>("onOpen");
    QTest::addColumn<QString>("how");
    // Refuse fails the open at once, so no progress dialog appears and only the selection is seen.
    // Stall leaves the open pending, so the progress dialog stays until it is cancelled or
    // dismissed.
    QTest::newRow("open refused") << int(FakeMessenger::OnOpen::Refuse) << QString();
    QTest::newRow("progress cancelled") << int(FakeMessenger::OnOpen::Stall) << QStringLiteral("cancel");
    QTest::newRow("progress dismissed by Escape") << int(FakeMessenger::OnOpen::Stall) << QStringLiteral("escape");
}

void ZuROVUrazevConnectTest::linkNotUp()
{
    QFETCH(int, onOpen);
    QFETCH(QString, how);
    QPointer<FakeMessenger> fake = fakeFor(QStringLiteral("usb"), FakeMessenger::OnOpen(onOpen));
    ModalDriver modal;
    modal.then(pick(0));
    QString label;
    if (!how.isEmpty()) {
        // The second answer goes to the progress dialog; its label is recorded before the dialog
        // is dismissed.
        modal.then([&](QWidget *w) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (!progress)
                return void(w->close());
            label = progress->labelText();
            if (how == QLatin1String("cancel"))
                progress->findChild<QPushButton *>()->click();
            else
                QTest::keyClick(progress, Qt::Key_Escape);
        });
    }
    m_window->ui->actionConnect->trigger();
    // One dialog when the open is refused, two when the progress dialog is dismissed. No queued
    // answer may be left over.
    QCOMPARE(modal.seen().size(), how.isEmpty() ? 1 : 2);
    QCOMPARE(modal.unanswered(), 0);
    if (!how.isEmpty())
        QCOMPARE(label, QStringLiteral("Connecting to fake-dev"));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Connection failed"));
    QVERIFY(!m_window->messenger);
    // The window disposes of the failed transport; the QPointer reads null once the fake is
    // deleted.
    QTRY_VERIFY_WITH_TIMEOUT(fake.isNull(), 5000);
    QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Not connected"));
    // No progress dialog is left behind as a child of the window.
    QVERIFY(!m_window->findChild<QProgressDialog *>());
}

void ZuROVUrazevConnectTest::unknownType()
{
    ModalDriver modal;
    // make returns null for type 7, so the base class is asked. The result is an "Unknown device"
    // status, no messenger and no message timer.
    modal.then(pick(7));
    m_window->ui->actionConnect->trigger();
    QCOMPARE(window()->created, QList<int>{7});
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Unknown device"));
    QVERIFY(!m_window->messenger);
    QVERIFY(!m_window->msgTimer.isActive());
}

void ZuROVUrazevConnectTest::connectWhileConnectedDisconnects()
{
    QPointer<FakeMessenger> fake = fakeFor(QStringLiteral("usb"), FakeMessenger::OnOpen::Connect);
    ModalDriver modal;
    modal.passOver(isProgress);
    modal.then(pick(0));
    m_window->ui->actionConnect->trigger();
    QCOMPARE(m_window->messenger, fake.data());
    // A second Connect while connected disconnects instead of opening a new selection, so the seen
    // count stays at 1.
    m_window->ui->actionConnect->trigger();
    QCOMPARE(modal.seen().size(), 1);
    QVERIFY(!m_window->messenger);
    // The transport is closed exactly once.
    QCOMPARE(fake->closeCount(), 1);
    QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Not connected"));
    QCOMPARE(m_window->ui->actionConnect->toolTip(), QStringLiteral("Connect"));
    QVERIFY(m_window->ui->actionRemote->isEnabled());
    // Nor does the first request follow after the settling time.
    QTest::qWait(600);
    QVERIFY(fake.isNull());
    QCOMPARE(modal.seen().size(), 1);
}

void ZuROVUrazevConnectTest::addressTimeoutDisconnects()
{
    QPointer<FakeMessenger> fake = fakeFor(QStringLiteral("usb"), FakeMessenger::OnOpen::Connect);
    // A 100 ms answer time makes the unanswered address query fail quickly.
    m_window->msgTimer.setInterval(100);
    ModalDriver modal;
    modal.passOver(isProgress);
    // pick answers the selection, and OK answers the failure box that follows.
    modal.then(pick(0)).press(QMessageBox::Ok);
    m_window->ui->actionConnect->trigger();
    // Two dialogs: the selection and the Communication Failure box.
    QVERIFY(modal.waitSeen(2, 10000));
    QCOMPARE(modal.seen().at(1).title, QStringLiteral("Communication Failure"));
    QCOMPARE(modal.seen().at(1).text, QStringLiteral("MC did not respond to an address request.\nAborting connection..."));
    QTRY_VERIFY_WITH_TIMEOUT(fake.isNull(), 10000);
    QVERIFY(!m_window->messenger);
    // The queued Connect only disconnects: no new selection dialog.
    QTest::qWait(300);
    QCOMPARE(modal.seen().size(), 2);
    QCOMPARE(modal.unanswered(), 0);
    QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Not connected"));
}

// Every connection starts with nothing known of the device: after a
// connection that read a device whole, the next one, whose device leaves the
// third request of the information chain unanswered, names no firmware of
// the device before in the box for a device of unknown kind, and keeps none
// of its record.
void ZuROVUrazevConnectTest::connectionStartsUnknown()
{
    QPointer<FakeMessenger> before = fakeFor(QStringLiteral("usb"), FakeMessenger::OnOpen::Connect);
    // The first device answers every request, so the whole record is read.
    SimController known(before);
    ModalDriver modal;
    modal.passOver(isProgress);
    modal.then(pick(0));
    m_window->ui->actionConnect->trigger();
    // The log line marks a finished first connection to the device at 0042h.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Connected to 0042h")), 10000);
    QCOMPARE(m_window->device.firmware, QString::fromLatin1(known.attached().firmware));
    QVERIFY(m_window->device.configSize > 0);
    // Connect while connected disconnects, which ends the first connection.
    m_window->ui->actionConnect->trigger();
    QVERIFY(!m_window->messenger);

    QPointer<FakeMessenger> after = fakeFor(QStringLiteral("usb"), FakeMessenger::OnOpen::Connect);
    SimController silent(after);
    // The device stays silent on request 0x01/6, which is the third request in the chain checked
    // below.
    silent.attached().silent.insert({0x01, 6});
    // The unanswered request times out within a second; the answered ones
    // come long before.
    m_window->msgTimer.setInterval(1000);
    ZuROVUrazev::Device inBox;
    // The answers go, in order, to the selection, the Communication Failure box and the Unknown
    // Device box. The last answer copies the window's device record while that box is open, then
    // clicks OK.
    modal.then(pick(0)).press(QMessageBox::Ok).then([&](QWidget *window) {
        inBox = m_window->device;
        static_cast<QMessageBox *>(window)->button(QMessageBox::Ok)->click();
    });
    m_window->ui->actionConnect->trigger();
    // Four dialogs in total: both selections, the failure box and the unknown-device box.
    QVERIFY(modal.waitSeen(4, 10000));
    QCOMPARE(requestTexts(after), (QStringList{"1/0", "1/3", "1/6"}));
    QCOMPARE(modal.seen().at(2).title, QStringLiteral("Communication Failure"));
    QCOMPARE(modal.seen().at(3).title, QStringLiteral("Unknown Device"));
    QCOMPARE(modal.seen().at(3).text, QStringLiteral("Connected device 255 () is not known"));
    QCOMPARE(modal.unanswered(), 0);
    // Every field the first device filled is empty in the second connection's record.
    QCOMPARE(inBox.firmware, QString());
    QCOMPARE(inBox.configSize, quint32(0));
    QVERIFY(inBox.config.isEmpty());
    QVERIFY(inBox.ioHint.isEmpty());
    QVERIFY(inBox.gpioMap.isEmpty());
    // The address from the answered first request is kept.
    QCOMPARE(inBox.address, quint16(0x0042));
    QCOMPARE(m_window->messenger, after.data());
}

void ZuROVUrazevConnectTest::disconnectShowsNoLaterBox_data()
{
    // The disconnect comes during settling, after the address query has started, or during remote
    // discovery.
    QTest::addColumn<QString>("when");
    QTest::newRow("while settling") << QStringLiteral("settling");
    QTest::newRow("during the address query") << QStringLiteral("address");
    QTest::newRow("during discovery") << QStringLiteral("discovery");
}

void ZuROVUrazevConnectTest::disconnectShowsNoLaterBox()
{
    QFETCH(QString, when);
    QPointer<FakeMessenger> fake = fakeFor(QStringLiteral("usb"), FakeMessenger::OnOpen::Connect);
    // Short timers make any pending timeout fire well within the wait below.
    m_window->msgTimer.setInterval(100);
    ModalDriver modal;
    modal.passOver(isProgress);
    modal.then(pick(0));
    m_window->ui->actionConnect->trigger();
    QVERIFY(fake);
    // The settling row closes at once, while the settle timer is still pending.
    if (when != QLatin1String("settling"))
        QTRY_COMPARE_WITH_TIMEOUT(int(m_window->state), int(ZuROVUrazev::CS_GET_ADDR), 10000);
    if (when == QLatin1String("discovery")) {
        // Forces the discovery state with a running ping window, as a relay connection would.
        m_window->state = ZuROVUrazev::CS_DEV_PING;
        m_window->pingTimer.start(100);
        m_window->ping_start();
    }
    // The link ends from the fake's side.
    fake->close();
    QTRY_VERIFY_WITH_TIMEOUT(fake.isNull(), 10000);
    // 1500 ms is longer than the 400 ms settling time and the 100 ms message and ping timers, so
    // any timer left running would have shown a box by now.
    QTest::qWait(1500);
    QCOMPARE(modal.seen().size(), 1);
    QVERIFY(!m_window->messenger);
    QCOMPARE(int(m_window->state), int(ZuROVUrazev::CS_IDLE));
    QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Not connected"));
}

// A link that ends without the window closing it says so in the log,
// once; one the window closes says nothing.
void ZuROVUrazevConnectTest::linkEndSaysSo_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("said");
    // said is the number of times the end-of-link line must appear in the log.
    QTest::newRow("the device ends it") << QStringLiteral("device") << 1;
    QTest::newRow("Disconnect") << QStringLiteral("disconnect") << 0;
    QTest::newRow("the window closes") << QStringLiteral("close") << 0;
}

void ZuROVUrazevConnectTest::linkEndSaysSo()
{
    QFETCH(QString, end);
    QFETCH(int, said);
    // Starts from a connected link without going through selection.
    QPointer<FakeMessenger> fake = attach(0x0042, 0xFFFF);
    if (end == QLatin1String("device"))
        fake->close();
    else if (end == QLatin1String("disconnect"))
        m_window->ui->actionConnect->trigger();
    else
        m_window->close();
    QTRY_VERIFY_WITH_TIMEOUT(fake.isNull(), 10000);
    // Gives any late log line time to arrive before the count is taken.
    QTest::qWait(100);
    QVERIFY(!m_window->messenger);
    QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Not connected"));
    QCOMPARE(logText().count(QStringLiteral("The connection to the device has ended")), said);
}

void ZuROVUrazevConnectTest::discovery_data()
{
    // The columns hold the ping answers as (source address, text), the combo text to choose (empty
    // for none), the address expected afterwards (−1 when the connection is dropped), and the
    // expected box text (empty when no box appears).
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("chosenAddress");
    QTest::addColumn<QString>("boxText");
    // Two answers, one of them from 0xFFFF, which is listed as "bcst".
    const Answers two{{0x00A1, QStringLiteral("PLC-A")}, {0xFFFF, QStringLiteral("GW")}};
    QTest::newRow("remote device chosen") << two << QStringLiteral("00A1h: PLC-A") << 0x00A1 << QString();
    QTest::newRow("broadcast answer chosen") << two << QStringLiteral("bcst: GW") << 0xFFFF << QString();
    QTest::newRow("choice cancelled") << two << QString() << -1 << QStringLiteral("Remote connection aborted.");
    QTest::newRow("no answers") << Answers() << QString() << -1
                                << QStringLiteral("No remote devices have been found.");
    // This row is told apart by its box text; its sends are refused once the choice dialog opens.
    QTest::newRow("capabilities request refused")
        << two << QStringLiteral("00A1h: PLC-A") << 0x00A1 << QStringLiteral("Cannot write configuration<br>Communication error");
}

void ZuROVUrazevConnectTest::discovery()
{
    QFETCH(Answers, answers);
    QFETCH(QString, choice);
    QFETCH(int, chosenAddress);
    QFETCH(QString, boxText);
    const bool refuse = boxText.startsWith(QLatin1String("Cannot write"));
    const quint16 relay = 0x0042;
    // The device address is 0xFFFF and the local address is the relay's 0x0042.
    QPointer<FakeMessenger> fake = attach(0xFFFF, relay);
    // The responder answers only the 0x01/4 ping, with one reply per answer addressed to the
    // relay. The capabilities request gets no answer.
    fake->setResponder([answers, relay](const ZuHalPacket &sent) {
        QList<ZuHalPacket> replies;
        if (isRequest(sent, 0x01, 4))
            for (const auto &answer : answers)
                replies.append(FakeMessenger::mcReply(0x01, 4, answer.second.toLatin1(), quint16(answer.first), relay));
        return replies;
    });
    // Set up as after a relay query: relayConnect is set and the message timer is running, so the
    // check at 568 shows that the ping stops it.
    m_window->relayConnect = true;
    m_window->msgTimer.start();

    // As the relay handler starts it on "find".
    m_window->pingResults.clear();
    m_window->state = ZuROVUrazev::CS_DEV_PING;
    // The ping window is 300 ms, matching the discovery state that ping_start expects.
    m_window->pingTimer.start(300);
    m_window->ping_start();

    // The ping is sent at once, as a broadcast from the relay address.
    QCOMPARE(fake->sent().size(), 1);
    const ZuHalPacket &ping = fake->sent().first();
    QCOMPARE(ping.data(), FakeMessenger::mcPayload(0x01, 4));
    QCOMPARE(ping.destination(), quint16(0xFFFF));
    QCOMPARE(ping.source(), relay);
    QCOMPARE(int(ping.dstPort()), 1);
    // The ping goes from port 2 to port 1, unencrypted.
    QCOMPARE(int(ping.srcPort()), 2);
    QVERIFY(!ping.isEncrypted());
    QVERIFY(!m_window->msgTimer.isActive());

    QStringList listed;
    QString label;
    ModalDriver modal;
    // The device choice dialog appears only when there are answers; with none, only the box
    // appears.
    if (!answers.isEmpty()) {
        modal.then([&](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            if (!dialog)
                return void(w->close());
            listed = dialog->comboBoxItems();
            label = dialog->labelText();
            // Sends are refused only from this point, so the ping has already gone out and only
            // the capabilities request fails.
            if (refuse)
                fake->setRefuseSends(true);
            if (choice.isEmpty())
                return dialog->reject();
            dialog->setTextValue(choice);
            dialog->accept();
        });
    }
    if (!boxText.isEmpty())
        modal.press(QMessageBox::Ok);
    // One dialog for the choice when answers came, plus one for the box. The cancelled row expects
    // 2, and the "no answers" row expects 1.
    QVERIFY(modal.waitSeen((answers.isEmpty() ? 0 : 1) + (boxText.isEmpty() ? 0 : 1), 10000));
    QCOMPARE(modal.unanswered(), 0);

    if (!answers.isEmpty()) {
        QCOMPARE(modal.seen().first().title, QStringLiteral("Remote Access"));
        QCOMPARE(label, QStringLiteral("Select remote device:"));
        // Addresses are listed in hex with an h suffix, and 0xFFFF as "bcst".
        QCOMPARE(listed, (QStringList{QStringLiteral("00A1h: PLC-A"), QStringLiteral("bcst: GW")}));
    }
    if (!boxText.isEmpty())
        QCOMPARE(modal.seen().last().text, boxText);
    if (chosenAddress >= 0) {
        QCOMPARE(m_window->device.address, quint16(chosenAddress));
        // A request the link refuses ends the chain.
        QCOMPARE(int(m_window->state), int(refuse ? ZuROVUrazev::CS_IDLE : ZuROVUrazev::CS_GET_INFO));
        QVERIFY(logText().contains(QStringLiteral("Requesting the device capabilities info")));
        QCOMPARE(m_window->messenger, fake.data());
    }
    if (chosenAddress >= 0 && !refuse) {
        QCOMPARE(fake->sent().size(), 2);
        const ZuHalPacket &capabilities = fake->sent().last();
        QVERIFY(isRequest(capabilities, 0x01, 3));
        QCOMPARE(capabilities.destination(), quint16(chosenAddress));
        // The source is the relay address unless the chosen device is the relay itself; no row
        // here chooses 0x0042.
        QCOMPARE(capabilities.source(), chosenAddress == relay ? quint16(0xFFFF) : relay);
        QVERIFY(m_window->msgTimer.isActive());
    } else if (chosenAddress < 0) {
        // Without a choice, the window drops the link, clears relayConnect and goes idle.
        QTRY_VERIFY_WITH_TIMEOUT(fake.isNull(), 5000);
        QVERIFY(!m_window->messenger);
        QVERIFY(!m_window->relayConnect);
        QCOMPARE(int(m_window->state), int(ZuROVUrazev::CS_IDLE));
    }
}

void ZuROVUrazevConnectTest::windowGoesInsideWait_data()
{
    QTest::addColumn<QString>("wait");
    QTest::addColumn<bool>("deleteIt");
    // Each wait runs twice, once with the window closed and once with it deleted.
    for (const char *wait : {"selection", "progress", "no answers box", "device choice", "time-out box"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, closed").arg(QLatin1String(wait)))) << QString::fromLatin1(wait)
                                                                                        << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, deleted").arg(QLatin1String(wait)))) << QString::fromLatin1(wait)
                                                                                         << true;
    }
}

void ZuROVUrazevConnectTest::windowGoesInsideWait()
{
    QFETCH(QString, wait);
    QFETCH(bool, deleteIt);
    // The window must be exposed, so that closing it actually hides a visible window.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    ModalDriver modal;
    // Goes away, then answers the wait as a user would have.
    auto away = [&](QWidget *w) {
        // A QPointer tells whether the waiting dialog went with the window.
        QPointer<QWidget> waiting(w);
        goAway(deleteIt);
        if (!waiting)
            return;
        if (auto *input = qobject_cast<QInputDialog *>(w))
            return input->accept();
        // Message boxes are answered with OK, and the selection with the fake's entry.
        if (auto *box = qobject_cast<QMessageBox *>(w))
            return box->button(QMessageBox::Ok)->click();
        if (auto *selection = qobject_cast<ConnectionWidget *>(w))
            return pick(0)(selection);
        // The only other wait is the progress dialog, which is rejected.
        static_cast<QDialog *>(w)->reject();
    };
    QPointer<FakeMessenger> fake;
    if (wait == QLatin1String("selection")) {
        fake = fakeFor(QStringLiteral("usb"), FakeMessenger::OnOpen::Connect);
        modal.then(away);
        // The transport check runs only if the window survived the selection.
        m_window->ui->actionConnect->trigger();
        if (m_window)
            QVERIFY(window()->created.isEmpty());
    } else if (wait == QLatin1String("progress")) {
        // Stall keeps the progress dialog open until away makes the window go; the fake must then
        // be disposed of.
        fake = fakeFor(QStringLiteral("usb"), FakeMessenger::OnOpen::Stall);
        modal.then(pick(0)).then(away);
        m_window->ui->actionConnect->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(fake.isNull(), 5000);
    } else {
        // The remaining waits start from an attached link with a relay local address.
        fake = attach(0xFFFF, 0x0042);
        modal.then(away);
        if (wait == QLatin1String("time-out box")) {
            // A 0x01/3 request in CS_GET_INFO with a 50 ms timer goes unanswered, which raises the
            // time-out box.
            m_window->state = ZuROVUrazev::CS_GET_INFO;
            m_window->msgTimer.setInterval(50);
            m_window->sendCfgPacket(0x01, 3, QByteArray(), false);
            QVERIFY(modal.waitSeen(1, 10000));
        } else {
            if (wait == QLatin1String("device choice"))
                m_window->pingResults.append(qMakePair(quint16(0x00A1), QStringLiteral("PLC")));
            m_window->state = ZuROVUrazev::CS_DEV_PING;
            // With no ping results the timeout shows the "no answers" box; with one result it
            // offers the device choice.
            m_window->ping_timeout();
        }
        // A deleted window takes the fake with it as a child; a closed window must drop the link
        // itself.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window || fake.isNull(), 5000);
    }
    // The progress wait sees two dialogs, the selection and the progress dialog; every other wait
    // sees one.
    QCOMPARE(modal.seen().size(), wait == QLatin1String("progress") ? 2 : 1);
    QCOMPARE(m_window.isNull(), deleteIt);
    // Nothing is sent after the wait.
    if (fake)
        QCOMPARE(fake->sent().size(), wait == QLatin1String("time-out box") ? 1 : 0);
    // 600 ms exceeds the 400 ms settling time and the short test timers, so a late dialog would be
    // counted.
    QTest::qWait(600);
    QCOMPARE(modal.seen().size(), wait == QLatin1String("progress") ? 2 : 1);
    if (m_window) {
        QVERIFY(!m_window->isVisible());
        QVERIFY(!m_window->messenger);
    }
}

// Builds the application and runs the slots. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(ZuROVUrazevConnectTest)
#include "zurovurazev_connect_test.moc"
