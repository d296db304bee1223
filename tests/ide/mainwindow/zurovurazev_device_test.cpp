// The main window's device command layer against a fake transport: request
// framing, the reply dispatcher, chunked image writes and the error paths.

#include "zurovurazev.h"

#include "fake_messenger.h"
#include "ide_resources.h"
#include "modal_driver.h"
#include "qmaterialfont.h"
#include "qstatuslabel.h"
#include "temp_settings.h"
#include "ui_zurovurazev.h"
#include "zuhal_packet.h"

#include <QPointer>
#include <QStatusBar>
#include <QTest>

#include <memory>

// Qt Test fixture that drives a real ZuROVUrazev window through a FakeMessenger; each slot ending
// in _data supplies rows for the test of the same name, and QTest runs that test once per row,
// with init before it and cleanup after it.
class ZuROVUrazevDeviceTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole test binary, before the first init, so resources and icon colours
    // are set before any window is built.
    void initTestCase();
    // Builds a fresh window under temporary settings for every row; cleanup deletes it again, so
    // no state carries over from one row to the next.
    void init();
    void cleanup();

    void requestFraming_data();
    void requestFraming();
    void encryptedRequest_data();
    void encryptedRequest();
    void sendWithoutTransport();
    void dispatch_data();
    void dispatch();
    void writtenAddress_data();
    void writtenAddress();
    void scriptMessageText_data();
    void scriptMessageText();
    void encryptedReplyIsDeciphered();
    void pingAnswersCollected();
    void chatIndicator_data();
    void chatIndicator();
    void followUp_data();
    void followUp();
    void failedFollowUpReports();
    void imageChunks();
    void imageOffsetLimit();
    void lostLinkDropsTransport();
    void replyTimeout_data();
    void replyTimeout();
    void informationBoxOwnerGoes_data();
    void informationBoxOwnerGoes();
    void disconnectMidChainShowsNoBox();
    void gpioMapping_data();
    void gpioMapping();

private:
    // A window with a fake "usb" transport attached for the device at
    // `address` reached through `local`.
    FakeMessenger *attach(quint16 address = 0x0042, quint16 local = 0x0042);
    // Flushes the window's pending log output first, then returns the log browser's plain text, so
    // lines written by the call just made are included.
    QString logText();
    // What a reply can change that the user sees: the exchange's state, the
    // log, the status bar's text and the message mark.
    QString shownState();

    // Owns the temporary settings of one test; cleanup resets it only after deleting the window,
    // so the window never runs on settings that are gone.
    std::unique_ptr<TempSettings> m_settings;
    // Created in init and deleted in cleanup; informationBoxOwnerGoes may delete the window itself
    // and then sets this to nullptr, which makes cleanup's delete do nothing.
    ZuROVUrazev *m_window = nullptr;
};

void ZuROVUrazevDeviceTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevDeviceTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    // Written before the window is created, so the window starts with automatic updates off and an
    // update URL that names a file which does not exist.
    m_settings->set(QStringLiteral("Updates/Auto"), false);
    m_settings->set(QStringLiteral("Updates/Url"), QStringLiteral("file:///nonexistent/kolm/releases.json"));
    m_window = new ZuROVUrazev;
}

void ZuROVUrazevDeviceTest::cleanup()
{
    // The window goes first, then its settings, the reverse of the order init made them in.
    delete m_window;
    m_window = nullptr;
    m_settings.reset();
}

FakeMessenger *ZuROVUrazevDeviceTest::attach(quint16 address, quint16 local)
{
    // Parented to the window, so deleting the window also deletes the fake; tests that wait for
    // the fake to go away hold it in a QPointer.
    auto *fake = new FakeMessenger(QStringLiteral("usb"), m_window);
    // The open is made to stall and connectNow then brings the link up by hand, so the transport
    // is already connected when attachTransport hands it to the window with the device and local
    // addresses.
    fake->setOnOpen(FakeMessenger::OnOpen::Stall);
    fake->open(QStringLiteral("fake"));
    fake->connectNow();
    m_window->attachTransport(fake, address, local);
    return fake;
}

QString ZuROVUrazevDeviceTest::logText()
{
    m_window->flushLog();
    return m_window->ui->logBrowser->toPlainText();
}

void ZuROVUrazevDeviceTest::requestFraming_data()
{
    QTest::addColumn<quint16>("address");
    QTest::addColumn<quint16>("local");
    QTest::addColumn<quint16>("source");
    // Where address equals local the device is directly attached and requests carry source 0xFFFF;
    // through a relay the source is the local address, e.g. destination 0x00A1 reached through
    // 0x0042 gives source 0x0042.
    QTest::newRow("attached device") << quint16(0x0042) << quint16(0x0042) << quint16(0xFFFF);
    QTest::newRow("through a relay") << quint16(0x00A1) << quint16(0x0042) << quint16(0x0042);
}

void ZuROVUrazevDeviceTest::requestFraming()
{
    QFETCH(quint16, address);
    QFETCH(quint16, local);
    QFETCH(quint16, source);
    FakeMessenger *fake = attach(address, local);
    // The reply timer is checked idle first, so its activity after the send proves that
    // sendCfgPacket started it.
    QVERIFY(!m_window->msgTimer.isActive());
    QVERIFY(m_window->sendCfgPacket(0x03, 0x0130, QByteArray("ab"), false));
    QCOMPARE(fake->sent().size(), 1);
    const ZuHalPacket &p = fake->sent().first();
    // mcPayload builds the expected data from command, sub-command and bytes, so this comparison
    // fixes the request layout without restating it here.
    QCOMPARE(p.data(), FakeMessenger::mcPayload(0x03, 0x0130, QByteArray("ab")));
    const QByteArray frame = p.serialize();
    // The first two serialized bytes are the same in both rows, whatever the destination and
    // source addresses.
    QCOMPARE(uchar(frame[0]), uchar(0x00));
    QCOMPARE(uchar(frame[1]), uchar(0x12));
    QCOMPARE(p.destination(), address);
    QCOMPARE(p.source(), source);
    QVERIFY(m_window->msgTimer.isActive());
    // A sent request arms the reply timer with a 5000 ms interval.
    QCOMPARE(m_window->msgTimer.interval(), 5000);
}

void ZuROVUrazevDeviceTest::encryptedRequest_data()
{
    QTest::addColumn<int>("dataBytes");
    QTest::addColumn<bool>("fits");
    // The size limit lies between 55 and 56 data bytes; the row names count the whole payload,
    // three bytes more than the data.
    QTest::newRow("58 bytes") << 55 << true;
    QTest::newRow("59 bytes") << 56 << false;
}

void ZuROVUrazevDeviceTest::encryptedRequest()
{
    QFETCH(int, dataBytes);
    QFETCH(bool, fits);
    FakeMessenger *fake = attach();
    const QByteArray data(dataBytes, 'k');
    // ModalDriver records every modal box and answers the queued Ok, so the too-big path cannot
    // block the test; in the fitting row it must see no box at all.
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    QCOMPARE(m_window->sendCfgPacket(0x01, 0, data, true), fits);
    if (fits) {
        QCOMPARE(fake->sent().size(), 1);
        ZuHalPacket p = fake->sent().first();
        QVERIFY(p.isEncrypted());
        // The encrypted data must differ from the plain payload and decrypt with the window's key
        // back to exactly that payload.
        QVERIFY(p.data() != FakeMessenger::mcPayload(0x01, 0, data));
        QVERIFY(p.decrypt(m_window->key));
        QCOMPARE(p.data(), FakeMessenger::mcPayload(0x01, 0, data));
        QVERIFY(modal.seen().isEmpty());
    } else {
        // Too big to encrypt: nothing goes out, the reply timer stays off and one Device IO box
        // reports the reason.
        QVERIFY(fake->sent().isEmpty());
        QVERIFY(!m_window->msgTimer.isActive());
        QCOMPARE(modal.seen().size(), 1);
        QCOMPARE(modal.seen().first().title, QStringLiteral("Device IO"));
        QCOMPARE(modal.seen().first().text, QStringLiteral("Transmission error<br>Packet is too big to be encrypted"));
    }
}

void ZuROVUrazevDeviceTest::sendWithoutTransport()
{
    ModalDriver modal;
    // With no transport attached yet the send fails and raises no box.
    QVERIFY(!m_window->sendCfgPacket(0x01, 0, QByteArray(), false));
    FakeMessenger *fake = attach();
    // A transport that refuses sends makes sendCfgPacket return false with no timer and no box,
    // unlike the failure of sendFollowUp in failedFollowUpReports, which opens one.
    fake->setRefuseSends(true);
    QVERIFY(!m_window->sendCfgPacket(0x01, 0, QByteArray(), false));
    QVERIFY(!m_window->msgTimer.isActive());
    QVERIFY(modal.seen().isEmpty());
}

// Each row: the state, the packet from the device at 0x0042, whether the
// reply timer still runs afterwards, the transport's poll time afterwards
// (100 before; 500 is the "Poll" default a bailed chain returns to) and a
// log line that must appear.
void ZuROVUrazevDeviceTest::dispatch_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<ZuHalPacket>("packet");
    QTest::addColumn<bool>("timerRuns");
    QTest::addColumn<int>("pollTime");
    QTest::addColumn<QString>("logLine");
    // State values are carried as int in the rows and turned back into Cfg_States by the test.
    const int idle = ZuROVUrazev::CS_IDLE;
    const int info = ZuROVUrazev::CS_GET_INFO;
    const int addr = ZuROVUrazev::CS_GET_ADDR;
    const int relay = ZuROVUrazev::CS_GET_RELAY;
    const quint16 dev = 0x0042;
    // mc builds a reply from src carrying "xy" for command c and sub-command s.
    auto mc = [](quint8 c, quint16 s, quint16 src) { return FakeMessenger::mcReply(c, s, QByteArray("xy"), src); };
    // A device reply whose destination port is set to 1; the "to port 1 ignored" row shows it
    // leaves both the running timer and the poll time alone.
    ZuHalPacket toMc = FakeMessenger::mcReply(0x20, 0, QByteArray(), dev);
    toMc.setDstPort(1);
    // Only two data bytes; the dispatcher rejects it with the at-least-3-bytes log line and
    // changes nothing else.
    ZuHalPacket shortReply = FakeMessenger::toHost(1, QByteArray("\x01\x00", 2), dev);

    // In the idle rows any answer from the device stops the reply timer; none of them changes the
    // poll time.
    QTest::newRow("idle: console reply stops the timer") << idle << mc(0x20, 0, dev) << false << 100 << QString();
    QTest::newRow("idle: 1/7 reaches its handler") << idle << mc(0x01, 7, dev) << false << 100 << QString();
    QTest::newRow("idle: 1/0 is console only") << idle << mc(0x01, 0, dev) << false << 100 << QString();
    QTest::newRow("idle: time reply reaches its handler")
        << idle << mc(0x07, 1, dev) << false << 100
        << QStringLiteral("Time synchronization failed - the device replied with an invalid packet");
    // In a chain state an unknown command bails: the poll time goes back to 500 while the timer
    // keeps running and the state is left as it was.
    QTest::newRow("chain: unknown command bails") << info << mc(0x7E, 0, dev) << true << 500 << QString();
    // During the information chain a reply from 0x0043 rather than the device at 0x0042 is dropped
    // without any effect.
    QTest::newRow("chain: other sender ignored") << info << mc(0x01, 3, 0x0043) << true << 100 << QString();
    // An unknown sub-command: the handler is reached and bails.
    QTest::newRow("address query: any sender") << addr << mc(0x01, 9, 0x0043) << true << 500 << QString();
    QTest::newRow("relay query: any sender") << relay << mc(0x01, 9, 0x0099) << true << 500 << QString();
    // The short reply is rejected before any state handling, so even in a chain state the poll
    // time stays at 100.
    QTest::newRow("2-byte reply") << info << shortReply << true << 100
                                  << QStringLiteral("Invalid packet received - at least 3 bytes expected");
    QTest::newRow("to port 1 ignored") << idle << toMc << true << 100 << QString();
    QTest::newRow("idle: script message stops the timer")
        << idle << FakeMessenger::toHost(0, QByteArray("Hi"), dev) << false << 100 << QStringLiteral("PLC: Hi");
    QTest::newRow("chain: script message keeps the timer")
        << info << FakeMessenger::toHost(0, QByteArray("Hi"), dev) << true << 100 << QStringLiteral("PLC: Hi");
    QTest::newRow("idle: HAL reply stops the timer")
        << idle << FakeMessenger::toHost(3, QByteArray("\x01\x02\x03", 3), dev) << false << 100 << QString();
    QTest::newRow("chain: HAL reply keeps the timer")
        << info << FakeMessenger::toHost(3, QByteArray("\x01\x02\x03", 3), dev) << true << 100 << QString();
    QTest::newRow("idle: user port stops the timer")
        << idle << FakeMessenger::toHost(9, QByteArray("x"), dev) << false << 100 << QString();
    QTest::newRow("chain: user port bails")
        << info << FakeMessenger::toHost(9, QByteArray("x"), dev) << true << 500 << QString();
    // A chat message from another address neither stops the timer nor bails, even though the
    // window is idle.
    QTest::newRow("chat keeps the timer")
        << idle << FakeMessenger::toHost(2, QByteArray("hello"), 0x0077) << true << 100 << QString();
}

void ZuROVUrazevDeviceTest::dispatch()
{
    QFETCH(int, state);
    QFETCH(ZuHalPacket, packet);
    QFETCH(bool, timerRuns);
    QFETCH(int, pollTime);
    QFETCH(QString, logLine);
    FakeMessenger *fake = attach();
    // Poll time 100 marks the starting value, so 500 afterwards shows that the chain bailed.
    fake->setPollTime(100);
    // The state is forced and the timer started by hand, standing for an exchange in progress
    // without sending a real request.
    m_window->state = ZuROVUrazev::Cfg_States(state);
    m_window->msgTimer.start();
    // inject delivers the packet as if the transport had received it; in no row may the window
    // send anything back or change its state.
    QVERIFY(fake->inject(packet));
    QCOMPARE(m_window->msgTimer.isActive(), timerRuns);
    QCOMPARE(fake->pollTime(), pollTime);
    QCOMPARE(int(m_window->state), state);
    QVERIFY(fake->sent().isEmpty());
    // The log is checked only in rows that name a line; the whole log is printed when the check
    // fails.
    if (!logLine.isEmpty())
        QVERIFY2(logText().contains(logLine), qPrintable(logText()));
}

// Each row: the state, the address the running upload has written (none
// when 0), the reply's source, whether the reply reaches its handler and
// the device's address afterwards. The device is directly attached at
// 0x0042.
void ZuROVUrazevDeviceTest::writtenAddress_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<quint16>("written");
    QTest::addColumn<quint16>("source");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<quint16>("address");
    const int cfg = ZuROVUrazev::CS_WRITE_CFG;
    QTest::newRow("configuration write, from the written address")
        << cfg << quint16(0x0055) << quint16(0x0055) << true << quint16(0x0055);
    QTest::newRow("image write, from the written address")
        << int(ZuROVUrazev::CS_WRITE_ASM_BIN) << quint16(0x0055) << quint16(0x0055) << true << quint16(0x0055);
    QTest::newRow("upload prepared, from the written address")
        << int(ZuROVUrazev::CS_WRITE_PREP) << quint16(0x0055) << quint16(0x0055) << true << quint16(0x0055);
    QTest::newRow("configuration write, from the device")
        << cfg << quint16(0x0055) << quint16(0x0042) << true << quint16(0x0042);
    QTest::newRow("configuration write, from a third address")
        << cfg << quint16(0x0055) << quint16(0x0066) << false << quint16(0x0042);
    QTest::newRow("configuration write, nothing written yet")
        << cfg << quint16(0) << quint16(0x0055) << false << quint16(0x0042);
    QTest::newRow("launch after the upload")
        << int(ZuROVUrazev::CS_ASM_START) << quint16(0x0055) << quint16(0x0055) << false << quint16(0x0042);
}

void ZuROVUrazevDeviceTest::writtenAddress()
{
    QFETCH(int, state);
    QFETCH(quint16, written);
    QFETCH(quint16, source);
    QFETCH(bool, handled);
    QFETCH(quint16, address);
    FakeMessenger *fake = attach();
    QList<quint16> seen;
    // The observer records the source of each reply that reaches the reply handler, so seen stays
    // empty when the dispatcher drops the reply.
    m_window->m_mcReplyObserver = [&seen](const ZuHalPacket &packet) { seen << packet.source(); };
    m_window->state = ZuROVUrazev::Cfg_States(state);
    // With zero the written address is left as the window set it, standing for an upload that has
    // written none yet.
    if (written)
        m_window->m_writtenAddress = written;
    // A command without a handler: it reaches the dispatcher's observer and
    // bails.
    QVERIFY(fake->inject(FakeMessenger::mcReply(0x7E, 0, QByteArray(), source)));
    // From the rows: in CS_WRITE_CFG with 0x0055 written, a reply from 0x0055 is handled and moves
    // the device to 0x0055; one from 0x0042 is handled and it stays; one from 0x0066 is dropped;
    // in CS_ASM_START the written address no longer counts.
    QCOMPARE(seen, handled ? QList<quint16>{source} : QList<quint16>());
    QCOMPARE(m_window->device.address, address);
    // The attached device answers for itself: requests go to it without a
    // source address.
    QCOMPARE(m_window->device.localAddress, address);
}

void ZuROVUrazevDeviceTest::scriptMessageText_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("line");
    // Printable bytes are logged as text, other bytes as lowercase hex; a tab counts as text, so
    // the line holds at least "PLC: a".
    QTest::newRow("printable") << QByteArray("Hi") << QStringLiteral("PLC: Hi");
    QTest::newRow("binary") << QByteArray("\x01\xff", 2) << QStringLiteral("PLC: 01ff");
    QTest::newRow("a tab is text") << QByteArray("a\tb") << QStringLiteral("PLC: a");
}

void ZuROVUrazevDeviceTest::scriptMessageText()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, line);
    FakeMessenger *fake = attach();
    // Logging is switched off first; a script message must switch the log action back on.
    m_window->ui->actionLog->setChecked(false);
    QVERIFY(fake->inject(FakeMessenger::toHost(0, payload, 0x0042)));
    QVERIFY2(logText().contains(line), qPrintable(logText()));
    QVERIFY(m_window->ui->actionLog->isChecked());
}

void ZuROVUrazevDeviceTest::encryptedReplyIsDeciphered()
{
    FakeMessenger *fake = attach();
    ZuHalPacket p = FakeMessenger::toHost(0, QByteArray(), 0x0042);
    // Marked encrypted before setData, so the data is enciphered with the window's key and the
    // window has to decipher it before "secret" can appear in the log.
    p.setEncrypted(true);
    QVERIFY(p.setData(QByteArray("secret"), m_window->key));
    QVERIFY(p.data() != QByteArray("secret"));
    QVERIFY(fake->inject(p));
    QVERIFY2(logText().contains(QStringLiteral("PLC: secret")), qPrintable(logText()));
}

void ZuROVUrazevDeviceTest::pingAnswersCollected()
{
    // Device address 0xFFFF, the value lostLinkDropsTransport shows the window holds after losing
    // its link.
    FakeMessenger *fake = attach(0xFFFF, 0x0042);
    fake->setPollTime(100);
    m_window->state = ZuROVUrazev::CS_DEV_PING;
    // Sub-command 4 answers are collected with their text; the sub-command 3 answer from 0x00A2 is
    // not collected.
    QVERIFY(fake->inject(FakeMessenger::mcReply(1, 4, QByteArray("PLC one"), 0x00A1)));
    QVERIFY(fake->inject(FakeMessenger::mcReply(1, 3, QByteArray("xxxx"), 0x00A2)));
    QVERIFY(fake->inject(FakeMessenger::mcReply(1, 4, QByteArray("GW"), 0xFFFF)));
    // Two results in arrival order; the 0xFFFF sender is logged as "bcst", and state, poll time
    // and the sent list stay untouched.
    QCOMPARE(m_window->pingResults.size(), 2);
    QCOMPARE(m_window->pingResults[0], qMakePair(quint16(0x00A1), QStringLiteral("PLC one")));
    QCOMPARE(m_window->pingResults[1], qMakePair(quint16(0xFFFF), QStringLiteral("GW")));
    QVERIFY(logText().contains(QStringLiteral("Device 00A1h responded to ping")));
    QVERIFY(logText().contains(QStringLiteral("Device bcst responded to ping")));
    QCOMPARE(int(m_window->state), int(ZuROVUrazev::CS_DEV_PING));
    QCOMPARE(fake->pollTime(), 100);
    QVERIFY(fake->sent().isEmpty());
}

void ZuROVUrazevDeviceTest::chatIndicator_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("shown");
    QTest::newRow("script page") << int(ZuROVUrazev::T_Script) << true;
    QTest::newRow("chat page") << int(ZuROVUrazev::T_Chat) << false;
}

void ZuROVUrazevDeviceTest::chatIndicator()
{
    QFETCH(int, page);
    QFETCH(bool, shown);
    FakeMessenger *fake = attach();
    // The page is switched and the indicator cleared first, so only the injected chat message can
    // set it.
    m_window->pagesel_clicked(page);
    m_window->chatStatus->off();
    QVERIFY(fake->inject(FakeMessenger::toHost(2, QByteArray("hi"), 0x0077)));
    // The indicator gets a pixmap only when the chat page is not the one shown, and then carries
    // the new-message tooltip.
    QCOMPARE(!m_window->chatStatus->pixmap(Qt::ReturnByValue).isNull(), shown);
    if (shown)
        QCOMPARE(m_window->chatStatus->toolTip(), QStringLiteral("New Chat Message"));
}

void ZuROVUrazevDeviceTest::followUp_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("timerRuns");
    // For command 6, sub-commands 2 and 1 are sent without keeping the reply timer, while 3 is
    // sent and keeps it; a packet that is done but not valid sends nothing and stops the timer.
    QTest::newRow("reboot: no answer awaited") << 6 << 2 << true << true << false;
    QTest::newRow("upgrade: no answer awaited") << 6 << 1 << true << true << false;
    QTest::newRow("erase: answer awaited") << 6 << 3 << true << true << true;
    QTest::newRow("done only") << 0 << 0 << false << false << false;
}

void ZuROVUrazevDeviceTest::followUp()
{
    QFETCH(int, cmd);
    QFETCH(int, sub);
    QFETCH(bool, valid);
    QFETCH(bool, sent);
    QFETCH(bool, timerRuns);
    FakeMessenger *fake = attach();
    // The timer runs beforehand, so rows with timerRuns false show that sendFollowUp stopped it.
    m_window->msgTimer.start();
    ZuROVUrazev::NextPkt next;
    next.done = true;
    next.valid = valid;
    next.cmd = quint8(cmd);
    next.sub = quint16(sub);
    m_window->sendFollowUp(next);
    QCOMPARE(fake->sent().size(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(fake->sent().first().data(), FakeMessenger::mcPayload(quint8(cmd), quint16(sub)));
    QCOMPARE(m_window->msgTimer.isActive(), timerRuns);
}

void ZuROVUrazevDeviceTest::failedFollowUpReports()
{
    FakeMessenger *fake = attach();
    // A refused follow-up opens one Device IO box, puts the poll time from 100 back to 500 and
    // stops the reply timer.
    fake->setRefuseSends(true);
    fake->setPollTime(100);
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    ZuROVUrazev::NextPkt next;
    next.valid = true;
    next.cmd = 1;
    next.sub = 3;
    m_window->sendFollowUp(next);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().first().title, QStringLiteral("Device IO"));
    QCOMPARE(modal.seen().first().text, QStringLiteral("Transmission error<br>Packet submission failure"));
    QCOMPARE(fake->pollTime(), 500);
    QVERIFY(!m_window->msgTimer.isActive());
}

void ZuROVUrazevDeviceTest::imageChunks()
{
    attach();
    // Bytes 0 to 99, so the contents of each chunk also show where it came from.
    QByteArray image(100, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i);
    m_window->device.image = image;
    m_window->device.imageSize = 100;
    // Worked: chunks of at most 48 bytes give offsets 0, 48 and 96 with sizes 48, 48 and 4; the
    // sub-command carries the offset and the command is 0x22 each time.
    m_window->chunkOffset = 0;
    // Launch is disabled first, so finding it enabled afterwards shows the fourth call reached the
    // end of the image.
    m_window->ui->actionLaunch->setEnabled(false);
    const int offsets[] = {0, 48, 96};
    const int sizes[] = {48, 48, 4};
    for (int i = 0; i < 3; ++i) {
        ZuROVUrazev::NextPkt next;
        QVERIFY(m_window->writeNextAsm(next));
        QVERIFY(next.valid);
        QCOMPARE(int(next.cmd), 0x22);
        QCOMPARE(int(next.sub), offsets[i]);
        QCOMPARE(next.data, image.mid(offsets[i], sizes[i]));
    }
    ZuROVUrazev::NextPkt last;
    // Past the end writeNextAsm returns false and leaves the packet neither valid nor done.
    QVERIFY(!m_window->writeNextAsm(last));
    QVERIFY(!last.valid && !last.done);
    QVERIFY(m_window->ui->actionLaunch->isEnabled());
}

void ZuROVUrazevDeviceTest::imageOffsetLimit()
{
    FakeMessenger *fake = attach();
    // Ten bytes remain at offset 65536, one past the 65535 the error box names as the limit.
    m_window->device.image = QByteArray(65536 + 10, 'x');
    m_window->chunkOffset = 65536;
    // A device that takes scripts, as the upload's halt left it.
    m_window->device.capabilities = 0x0400;
    m_window->device.state = ZuROVUrazev::DS_Config;
    m_window->state = ZuROVUrazev::CS_WRITE_ASM_BIN;
    m_window->postUpload = ZuROVUrazev::PU_Launch;
    m_window->ui->actionUpload->setEnabled(false);
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    ZuROVUrazev::NextPkt next;
    // At that offset writeNextAsm returns true with done set and valid clear; the upload ends in
    // the idle state, the launch after upload is cancelled, Upload is enabled again and one box
    // explains why.
    QVERIFY(m_window->writeNextAsm(next));
    QVERIFY(next.done);
    QVERIFY(!next.valid);
    QCOMPARE(int(m_window->state), int(ZuROVUrazev::CS_IDLE));
    QCOMPARE(int(m_window->postUpload), int(ZuROVUrazev::PU_NOP));
    QVERIFY(m_window->ui->actionUpload->isEnabled());
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().first().title, QStringLiteral("Write to the Device"));
    QCOMPARE(modal.seen().first().text,
             QStringLiteral("Cannot write configuration<br>Cannot write the script - offset 65536 exceeds 65535"));
    // A follow-up that is done but not valid sends nothing.
    m_window->sendFollowUp(next);
    QVERIFY(fake->sent().isEmpty());
}

void ZuROVUrazevDeviceTest::lostLinkDropsTransport()
{
    QPointer<FakeMessenger> fake = attach();
    // Closing the fake stands for a lost link; the fake is destroyed within 5 s, the window drops
    // its messenger and its device address becomes 0xFFFF.
    fake->close();
    QTRY_VERIFY_WITH_TIMEOUT(fake.isNull(), 5000);
    QVERIFY(!m_window->messenger);
    QCOMPARE(m_window->device.address, quint16(0xFFFF));
}

void ZuROVUrazevDeviceTest::replyTimeout_data()
{
    QTest::addColumn<int>("state");
    // The boxes that open, each as title and text: the time-out's, and
    // after the information time-out the one for a device of unknown kind.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("staysConnected");
    // The request that times out, and the data of its answer, which comes
    // late, while each box is open.
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("lateData");
    // The address time-out ends the connection; the information time-out keeps it and is followed
    // by the unknown-device box; the upload time-out ends the connection.
    QTest::newRow("address") << int(ZuROVUrazev::CS_GET_ADDR)
                             << QStringList{QStringLiteral("Communication Failure"),
                                            QStringLiteral("MC did not respond to an address request.\n"
                                                           "Aborting connection...")}
                             << false << 0x01 << 0 << QByteArray("\x42\x00", 2);
    // The third request of the connection chain, the device's UUID: the
    // firmware, and with it the kind, is not known yet.
    QTest::newRow("information") << int(ZuROVUrazev::CS_GET_INFO)
                                 << QStringList{QStringLiteral("Communication Failure"),
                                                QStringLiteral("MC did not provide all the required information.\n"
                                                               "Further communication may misbehave"),
                                                QStringLiteral("Unknown Device"),
                                                QStringLiteral("Connected device 255 () is not known")}
                                 << true << 0x01 << 6 << QByteArray("AB01");
    QTest::newRow("upload") << int(ZuROVUrazev::CS_WRITE_ASM_BIN)
                            << QStringList{QStringLiteral("Communication Error"), QStringLiteral("MC is not responding")}
                            << false << 0x22 << 0 << QByteArray(4, '\0');
}

QString ZuROVUrazevDeviceTest::shownState()
{
    // Joins state, log, status-bar message and message-mark tooltip into one string, so a single
    // comparison covers all four.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(int(m_window->state))
        .arg(logText(), m_window->ui->statusbar->currentMessage(), m_window->messageStatus->toolTip());
}

void ZuROVUrazevDeviceTest::replyTimeout()
{
    QFETCH(int, state);
    QFETCH(QStringList, boxes);
    QFETCH(bool, staysConnected);
    QFETCH(int, command);
    QFETCH(int, sub);
    QFETCH(QByteArray, lateData);
    QPointer<FakeMessenger> fake = attach();
    fake->setPollTime(100);
    m_window->state = ZuROVUrazev::Cfg_States(state);
    // The device's kind is not known before its firmware reply.
    QCOMPARE(m_window->device.kind, ZuROVUrazev::D_Unknown);
    // Shortened so the time-out comes soon after the request.
    m_window->msgTimer.setInterval(50);
    QVERIFY(m_window->sendCfgPacket(quint8(command), quint16(sub), QByteArray(), false));
    // The time-out has ended the exchange before its box opened, and the
    // window is not done with it before its last box has closed: a late
    // answer changes nothing behind any of them (no state, log line, status
    // text or message mark). It comes over the link where the link stays;
    // where the link has gone, the window no longer hears the transport,
    // which is still there while the box is open.
    QList<int> stateInBox;
    QList<bool> linkInBox;
    QList<bool> transportInBox;
    QStringList shownAtBox;
    QStringList shownAfterLate;
    ModalDriver modal;
    // Runs inside each box: records state, whether the window still has a messenger and whether
    // the fake still exists, snapshots what is shown, injects the late answer if the fake is
    // there, snapshots again and clicks Ok.
    const auto inBox = [&](QWidget *window) {
        stateInBox.append(int(m_window->state));
        linkInBox.append(m_window->messenger != nullptr);
        transportInBox.append(fake);
        shownAtBox.append(shownState());
        if (fake)
            fake->inject(FakeMessenger::mcReply(quint8(command), quint16(sub), lateData, 0x0042, 0x0042));
        shownAfterLate.append(shownState());
        if (auto *box = qobject_cast<QMessageBox *>(window))
            box->button(QMessageBox::Ok)->click();
    };
    // boxes holds title and text pairs, so the number of boxes is half its length; one handler is
    // queued for each box.
    const int count = boxes.size() / 2;
    for (int i = 0; i < count; ++i)
        modal.then(inBox);
    // Waits up to 10 s until every expected box has been seen.
    QTRY_COMPARE_WITH_TIMEOUT(modal.seen().size(), count, 10000);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(modal.seen().at(i).title, boxes.at(2 * i));
        QCOMPARE(modal.seen().at(i).text, boxes.at(2 * i + 1));
        QCOMPARE(stateInBox.at(i), int(ZuROVUrazev::CS_IDLE));
        QCOMPARE(linkInBox.at(i), staysConnected);
        QVERIFY(transportInBox.at(i));
        QCOMPARE(shownAfterLate.at(i), shownAtBox.at(i));
    }
    // Where the link stays: after a short wait the window keeps the same messenger, the poll time
    // is back to 500, the exchange is idle and the device is in DS_Messaging.
    if (staysConnected) {
        QTest::qWait(100);
        QVERIFY(fake);
        QCOMPARE(m_window->messenger, fake.data());
        QCOMPARE(fake->pollTime(), 500);
        QCOMPARE(int(m_window->state), int(ZuROVUrazev::CS_IDLE));
        QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Messaging);
    } else {
        // Otherwise the fake is destroyed, the window drops its messenger and the connection mark
        // reads "Not connected".
        QTRY_VERIFY_WITH_TIMEOUT(fake.isNull(), 10000);
        QVERIFY(!m_window->messenger);
        QCOMPARE(m_window->connectionStatus->toolTip(), QStringLiteral("Not connected"));
    }
    QCOMPARE(modal.seen().size(), count);
    // No queued handler is left unused, so no box opened beyond the expected ones.
    QCOMPARE(modal.unanswered(), 0);
}

void ZuROVUrazevDeviceTest::informationBoxOwnerGoes_data()
{
    QTest::addColumn<QString>("inside");
    // 0: the time-out's box; 1: the unknown-device box that follows it.
    QTest::addColumn<int>("box");
    // Six rows: the window closed, the window deleted or the link lost, each inside the time-out
    // box or inside the unknown-device box.
    for (const int box : {0, 1}) {
        const char *where = box == 0 ? "time-out box" : "unknown-device box";
        QTest::addRow("window closed in the %s", where) << "close" << box;
        QTest::addRow("window deleted in the %s", where) << "delete" << box;
        QTest::addRow("link lost in the %s", where) << "lose" << box;
    }
}

// Inside the information time-out box, or the unknown-device box that
// follows it, the window is closed or deleted, or its link goes; a late
// reply then still changes nothing, and the end of the box touches nothing
// that has gone.
void ZuROVUrazevDeviceTest::informationBoxOwnerGoes()
{
    QFETCH(QString, inside);
    QFETCH(int, box);
    QPointer<FakeMessenger> fake = attach();
    // A guarded pointer, so the end of the test can tell whether the window survived the handler.
    const QPointer<ZuROVUrazev> window = m_window;
    m_window->state = ZuROVUrazev::CS_GET_INFO;
    m_window->msgTimer.setInterval(50);
    // The same request as the information row of replyTimeout, sent in CS_GET_INFO.
    QVERIFY(m_window->sendCfgPacket(1, 6, QByteArray(), false));
    QString logBeforeLate;
    QString logAfterLate;
    ModalDriver modal;
    // For the second box the time-out box is answered with Ok, so the handler below runs in the
    // unknown-device box instead.
    if (box == 1)
        modal.press(QMessageBox::Ok);
    modal.then([&](QWidget *w) {
        // Guarded, since deleting the window may take the box with it before the Ok click.
        const QPointer<QWidget> shown = w;
        if (inside == QLatin1String("delete")) {
            // m_window is cleared so that cleanup does not delete the window a second time.
            delete m_window;
            m_window = nullptr;
        } else if (inside == QLatin1String("close")) {
            QVERIFY(m_window->close());
        } else {
            fake->close();
        }
        // A lost link is announced from the event loop.
        QTest::qWait(20);
        if (window)
            logBeforeLate = logText();
        // The late reply is injected only while the fake exists, and the log is read before and
        // after only while the window exists.
        if (fake)
            fake->inject(FakeMessenger::mcReply(0x01, 6, QByteArray("AB01"), 0x0042, 0x0042));
        if (window)
            logAfterLate = logText();
        if (auto *message = qobject_cast<QMessageBox *>(shown.data()))
            message->button(QMessageBox::Ok)->click();
    });
    // Waits up to 10 s until box+1 boxes have been seen.
    QVERIFY(modal.waitSeen(box + 1, 10000));
    // In every row, including close and delete, the transport ends up destroyed.
    QTRY_VERIFY(fake.isNull());
    QCOMPARE(logAfterLate, logBeforeLate);
    QTest::qWait(50);
    // After the extra wait no further box has opened, and the last one seen is the box the row
    // acted in.
    QCOMPARE(modal.seen().size(), box + 1);
    QCOMPARE(modal.seen().last().title,
             box == 0 ? QStringLiteral("Communication Failure") : QStringLiteral("Unknown Device"));
    QCOMPARE(modal.unanswered(), 0);
    // Only the delete row loses the window; in the others it keeps no messenger and is idle.
    QCOMPARE(window.isNull(), inside == QLatin1String("delete"));
    if (window) {
        QVERIFY(!window->messenger);
        QCOMPARE(int(window->state), int(ZuROVUrazev::CS_IDLE));
    }
}

void ZuROVUrazevDeviceTest::disconnectMidChainShowsNoBox()
{
    QPointer<FakeMessenger> fake = attach();
    m_window->state = ZuROVUrazev::CS_GET_INFO;
    m_window->postUpload = ZuROVUrazev::PU_Launch;
    m_window->msgTimer.setInterval(50);
    QVERIFY(m_window->sendCfgPacket(1, 3, QByteArray(), false));
    // The ping timer runs as well, so a ping due after the disconnect must not raise a box either.
    m_window->pingTimer.start(50);
    ModalDriver modal;
    fake->close();
    QTRY_VERIFY_WITH_TIMEOUT(fake.isNull(), 10000);
    // 300 ms covers several 50 ms periods of both timers after the transport is gone.
    QTest::qWait(300);
    QVERIFY(modal.seen().isEmpty());
    // The chain is dropped without a box: the exchange is idle and the post-upload launch is
    // cleared.
    QCOMPARE(int(m_window->state), int(ZuROVUrazev::CS_IDLE));
    QCOMPARE(int(m_window->postUpload), int(ZuROVUrazev::PU_NOP));
}

void ZuROVUrazevDeviceTest::gpioMapping_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<int>("pins");
    QTest::addColumn<QString>("inTable");
    // A hint is pin, slash, label; "PA0-255/D0" maps 256 pins with labels counting up from D0, so
    // D255 goes to PA255; a run of 257 pins is rejected, leaving the map empty and the raw hint
    // text in the table.
    QTest::newRow("raw label in the map, escaped in the table")
        << QStringLiteral("PA5/<b>") << QStringLiteral("<b>") << QStringLiteral("PA5") << 1 << QStringLiteral("&lt;b&gt;");
    QTest::newRow("run of 256 pins") << QStringLiteral("PA0-255/D0") << QStringLiteral("D255") << QStringLiteral("PA255")
                                     << 256 << QStringLiteral("PA0");
    QTest::newRow("run of 257 pins is unreadable")
        << QStringLiteral("PA0-256/D0") << QString() << QString() << 0 << QStringLiteral("PA0-256");
}

void ZuROVUrazevDeviceTest::gpioMapping()
{
    QFETCH(QString, hint);
    QFETCH(QString, label);
    QFETCH(QString, pin);
    QFETCH(int, pins);
    QFETCH(QString, inTable);
    m_window->device.info = QStringLiteral("Connected to <b>fake</b><br><br>");
    // A stale entry; since the map size must equal pins exactly, parsing has to clear it, even
    // when the hint is rejected.
    m_window->device.gpioMap.insert(QStringLiteral("old"), QStringLiteral("PB0"));
    m_window->parseGpioMapping(hint);
    QCOMPARE(m_window->device.gpioMap.size(), pins);
    if (!label.isEmpty())
        QCOMPARE(m_window->device.gpioMap.value(label), pin);
    // The existing info text is kept as a prefix with the table after it, and labels are
    // HTML-escaped there, so no "<b><b>" can appear.
    QVERIFY(m_window->device.info.startsWith(QStringLiteral("Connected to <b>fake</b><br><br>")));
    QVERIFY2(m_window->device.info.contains(inTable), qPrintable(m_window->device.info));
    QVERIFY(!m_window->device.info.contains(QStringLiteral("<b><b>")));
}

QTEST_MAIN(ZuROVUrazevDeviceTest)
#include "zurovurazev_device_test.moc"
