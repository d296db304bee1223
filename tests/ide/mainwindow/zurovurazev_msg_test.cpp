// The main window's message console against the fake transport: the
// packets of the script, device core and hardware sections, the refused
// sends, the replies and how they fill the page, the hex and text modes,
// the board package lists, and a flood of script messages. Keeps the
// picture artefacts/message_console.png.

#include "zurovurazev.h"

#include "fake_connection.h"
#include "ide_resources.h"
#include "page_fixture.h"
#include "qmaterialfont.h"
#include "qnumberinput.h"
#include "qstatuslabel.h"
#include "window_session.h"
#include "turn_updates.h"
#include "ui_zurovurazev.h"
#include "zuhal_packet.h"

#include <QDir>
#include <QJsonValue>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

// The Hal base overlaps the address of peripheral "b", so that an OR and a
// sum of the two differ; "a" has no registers.
const QByteArray Board = R"(<?xml version="1.0" encoding="UTF-8"?>
<Platform name="Console" abi="4">
  <Ram address="0x20000000" size="0x400"/>
  <Rom address="0x08001000"/>
  <Hal address="0x40000000">
    <Peripheral name="b" address="0x40000000">
      <Register name="VALUE" offset="0x04"/>
    </Peripheral>
    <Peripheral name="A" address="0x00100000">
      <Register name="Z" offset="0x00"/>
      <Register name="B" offset="0x08"/>
      <Register name="a" offset="0x0C"/>
    </Peripheral>
    <Peripheral name="a" address="0x00200000"/>
  </Hal>
</Platform>
)";

// Serves as both the device address and the host's own address in attach() by default, and as the
// sender of most injected replies; when the two addresses are equal, packets go out with source
// 0xFFFF.
constexpr quint16 Device = 0x0042;

// Builds a payload from small integers, each truncated to one byte, so rows can spell zero bytes
// in mid-payload, which a QByteArray built from a C string would stop at.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

// Each test gets a fresh window from init(); only attach() sets m_fake, and only openProject()
// gives the window a board package.
class ZuROVUrazevMsgTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void packetHeader_data();
    void packetHeader();
    void scriptPayload_data();
    void scriptPayload();
    void mcPayload_data();
    void mcPayload();
    void halPayload_data();
    void halPayload();
    void halWithoutBoardPackage();
    void refusedSends_data();
    void refusedSends();
    void refusedCharacterIsNamed_data();
    void refusedCharacterIsNamed();
    void getEmptiesTheValueField();

    void halReply_data();
    void halReply();
    void mcReply_data();
    void mcReply();
    void indicatorOnlyWithPageHidden_data();
    void indicatorOnlyWithPageHidden();
    void repliesUpdateFieldsOncePerTurn();
    void pendingReplyDoesNotUndoGet();

    void scriptFieldModes();
    void dataFieldModes();
    void boardPackageLists();
    void noPeripheralsDisablesGroup();

    void scriptMessageFlood();
    void logAppendsInSlices();
    void picture();

private:
    // Connects a fake messenger to the window and keeps it in m_fake, which sentPayload() and
    // every inject() go through.
    FakeMessenger *attach(quint16 address = Device, quint16 local = Device);
    // Opens a project with the console's board package.
    void openProject(const QByteArray &board = Board);
    // Flushes the waiting log lines first, so the text holds every line logged so far and not just
    // those the panel has taken on its own.
    QString logText();
    QString lastLogLine();
    // The index-th packet the fake recorded; the caller must have checked that there are more than
    // index of them.
    QByteArray sentPayload(int index = 0);

    std::unique_ptr<WindowSession> m_session;
    std::unique_ptr<ProjectFolder> m_folder;
    ZuROVUrazev *m_window = nullptr;
    // A copy of the window's ui pointer, taken again in init() for each new window.
    Ui_ZuROVUrazev *ui = nullptr;
    // Stays null in tests that never call attach(), which refusedSends relies on to skip the
    // sent-packet check.
    FakeMessenger *m_fake = nullptr;
};

void ZuROVUrazevMsgTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevMsgTest::init()
{
    m_session = std::make_unique<WindowSession>();
    m_window = m_session->make();
    ui = m_window->ui;
    // Cleared here because the previous test's fake went with its window, and a stale pointer
    // would make `if (m_fake)` pass.
    m_fake = nullptr;
}

void ZuROVUrazevMsgTest::cleanup()
{
    m_session.reset();
    m_window = nullptr;
    // Reset after the session, so the window that opened a project from this folder is gone before
    // the folder is.
    m_folder.reset();
}

FakeMessenger *ZuROVUrazevMsgTest::attach(quint16 address, quint16 local)
{
    m_fake = connectFake(m_window, address, local);
    return m_fake;
}

void ZuROVUrazevMsgTest::openProject(const QByteArray &board)
{
    m_folder = std::make_unique<ProjectFolder>();
    m_folder->write(QStringLiteral("main.kos"), "var main() { return 0; }\n");
    m_folder->write(QStringLiteral("board.kbsp"), board);
    // Points the project at the board file, so the window loads its peripherals and registers when
    // it opens the project.
    m_folder->json().insert(QStringLiteral("bsp"), QStringLiteral("board.kbsp"));
    delete m_folder->load();
    m_window->code_open(m_folder->path(QStringLiteral("demo.kcpro")));
    // As in any helper, a failing QVERIFY here only returns from openProject; the test is marked
    // failed, but the caller goes on.
    QVERIFY(m_window->ui->projectPage->boardPackage());
}

QString ZuROVUrazevMsgTest::logText()
{
    m_window->flushLog();
    return ui->logBrowser->toPlainText();
}

QString ZuROVUrazevMsgTest::lastLogLine()
{
    m_window->flushLog();
    return ui->logBrowser->document()->lastBlock().text();
}

QByteArray ZuROVUrazevMsgTest::sentPayload(int index)
{
    return m_fake->sent().at(index).data();
}

void ZuROVUrazevMsgTest::packetHeader_data()
{
    // Rows give the attach addresses, the expected packet source, the button's section (0 script,
    // 1 MC, otherwise HAL Get) and the expected destination port, which equals the section in
    // every row; a relay row, where address and local differ, expects the local address as source
    // rather than 0xFFFF.
    QTest::addColumn<quint16>("address");
    QTest::addColumn<quint16>("local");
    QTest::addColumn<quint16>("source");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("port");
    QTest::newRow("script, attached device") << quint16(Device) << quint16(Device) << quint16(0xFFFF) << 0 << 0;
    QTest::newRow("script, through a relay") << quint16(0x00A1) << quint16(Device) << quint16(Device) << 0 << 0;
    QTest::newRow("MC, attached device") << quint16(Device) << quint16(Device) << quint16(0xFFFF) << 1 << 1;
    QTest::newRow("HAL, through a relay") << quint16(0x00A1) << quint16(Device) << quint16(Device) << 3 << 3;
}

void ZuROVUrazevMsgTest::packetHeader()
{
    QFETCH(quint16, address);
    QFETCH(quint16, local);
    QFETCH(quint16, source);
    QFETCH(int, section);
    QFETCH(int, port);
    attach(address, local);
    // With no project open the HAL group is disabled, and click() on a disabled button does
    // nothing, so it is enabled by hand.
    ui->msgHalGroup->setEnabled(true);
    // The console goes in clear, whatever the chat's lock says.
    ui->chatCryptTool->setChecked(true);
    // Only the script section reads this field; the MC and HAL sends ignore it.
    ui->msgKolmTxDataEdit->setText(QStringLiteral("41"));
    if (section == 0)
        ui->msgKolmSendButton->click();
    else if (section == 1)
        ui->msgMcSendButton->click();
    else
        ui->msgHalGetButton->click();
    QCOMPARE(m_fake->sent().size(), 1);
    const ZuHalPacket &p = m_fake->sent().first();
    // The first serialized byte is expected to be zero even with the chat's lock checked above.
    QCOMPARE(uchar(p.serialize()[0]), uchar(0));
    QCOMPARE(int(p.dstPort()), port);
    // Every section sends from source port 2.
    QCOMPARE(int(p.srcPort()), 2);
    QCOMPARE(p.destination(), address);
    QCOMPARE(p.source(), source);
    // A send starts no reply timer and leaves the state idle: the console does not wait for an
    // answer.
    QVERIFY(!m_window->msgTimer.isActive());
    QCOMPARE(int(m_window->state), int(ZuROVUrazev::CS_IDLE));
    QCOMPARE(lastLogLine(), QStringLiteral("Packet sent to MC port %1").arg(port));
    QCOMPARE(ui->statusbar->currentMessage(), QStringLiteral("Message sent"));
}

void ZuROVUrazevMsgTest::scriptPayload_data()
{
    // Mode 0 is hex and 1 is text. In hex, anything that is not a hex digit is dropped, so
    // "4g1:42" keeps "41" and "42" and sends "AB"; in text, é goes out as its Latin-1 byte 0xE9;
    // 58 bytes is the most a device takes, and refusedSends tries 59.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("hex with blanks") << 0 << QStringLiteral("41 42 43") << QByteArray("ABC");
    QTest::newRow("stray characters skipped") << 0 << QStringLiteral("4g1:42") << QByteArray("AB");
    QTest::newRow("empty") << 0 << QString() << QByteArray();
    QTest::newRow("text") << 1 << QStringLiteral("Hi there") << QByteArray("Hi there");
    QTest::newRow("Latin-1 beyond ASCII") << 1 << QStringLiteral("\u00e9t\u00e9") << QByteArray("\xe9t\xe9");
    QTest::newRow("58 bytes, all a device takes") << 1 << QString(58, 'x') << QByteArray(58, 'x');
}

void ZuROVUrazevMsgTest::scriptPayload()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QByteArray, payload);
    attach();
    ui->msgKolmTypeCombo->setCurrentIndex(mode);
    ui->msgKolmTxDataEdit->setText(text);
    ui->msgKolmSendButton->click();
    QCOMPARE(m_fake->sent().size(), 1);
    QCOMPARE(sentPayload(), payload);
}

void ZuROVUrazevMsgTest::mcPayload_data()
{
    // The MC payload is the command byte, the parameter as two little-endian bytes (4 gives 04
    // 00), then the data; 55 data bytes plus that 3-byte head make the 58 a device takes.
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("0x23/4 with 01 02") << true << QStringLiteral("01 02") << bytes({0x23, 0x04, 0x00, 0x01, 0x02});
    QTest::newRow("no data") << true << QString() << bytes({0x23, 0x04, 0x00});
    QTest::newRow("text data") << false << QStringLiteral("ok") << bytes({0x23, 0x04, 0x00, 'o', 'k'});
    QTest::newRow("55 data bytes, all the field takes")
        << false << QString(55, 'x') << bytes({0x23, 0x04, 0x00}) + QByteArray(55, 'x');
}

void ZuROVUrazevMsgTest::mcPayload()
{
    QFETCH(bool, hex);
    QFETCH(QString, data);
    QFETCH(QByteArray, payload);
    attach();
    // The command is given in hex and the parameter in decimal; both reach the payload as 0x23 and
    // 0x04.
    ui->msgMcCommandInput->setText(QStringLiteral("0x23"));
    ui->msgMcParamInput->setText(QStringLiteral("4"));
    (hex ? ui->msgMcHexRadio : ui->msgMcAsciiRadio)->setChecked(true);
    ui->msgMcDataInput->setText(data);
    ui->msgMcSendButton->click();
    QCOMPARE(m_fake->sent().size(), 1);
    QCOMPARE(sentPayload(), payload);
}

void ZuROVUrazevMsgTest::halPayload_data()
{
    // The HAL payload is an operation code (Get 0, Set 1, Read 2, Write 3, Send&Receive 4), a
    // little-endian 32-bit address, then data. For A.B the address is 0x40000000 | 0x00100000 |
    // 0x08 = 0x40100008, sent as 08 00 10 40; Set's 0x01020304 follows as 04 03 02 01. With no
    // register, the address is the Hal base 0x40000000 alone, without a's 0x00200000.
    QTest::addColumn<QString>("peripheral");
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QByteArray>("payload");
    // b.VALUE: 0x40000000 | 0x40000004, not their sum.
    QTest::newRow("Get, OR of base and register")
        << "b" << "VALUE" << "Get" << QString() << true << bytes({0, 0x04, 0, 0, 0x40});
    QTest::newRow("Set, value little-endian")
        << "A" << "B" << "Set" << "0x01020304" << true << bytes({1, 0x08, 0, 0x10, 0x40, 4, 3, 2, 1});
    QTest::newRow("Read") << "A" << "Z" << "Read" << QString() << true << bytes({2, 0, 0, 0x10, 0x40});
    QTest::newRow("Write hex") << "A" << "a" << "Write" << "0a 0B" << true
                               << bytes({3, 0x0C, 0, 0x10, 0x40, 0x0A, 0x0B});
    QTest::newRow("Send&Receive text") << "A" << "a" << "Send&Receive" << "hi" << false
                                       << bytes({4, 0x0C, 0, 0x10, 0x40, 'h', 'i'});
    QTest::newRow("blank hex Write sends no data") << "A" << "a" << "Write" << "  " << true
                                                   << bytes({3, 0x0C, 0, 0x10, 0x40});
    QTest::newRow("peripheral without registers: the base alone")
        << "a" << QString() << "Read" << QString() << true << bytes({2, 0, 0, 0, 0x40});
}

void ZuROVUrazevMsgTest::halPayload()
{
    QFETCH(QString, peripheral);
    QFETCH(QString, reg);
    QFETCH(QString, button);
    QFETCH(QString, input);
    QFETCH(bool, hex);
    QFETCH(QByteArray, payload);
    openProject();
    attach();
    ui->msgHalPeriphCombo->setCurrentText(peripheral);
    // On a non-editable combo, setCurrentText only selects an existing item, so this confirms the
    // name was in the list; for "a" both the register combo and the expected text are empty.
    QCOMPARE(ui->msgHalPeriphCombo->currentText(), peripheral);
    ui->msgHalRegisterCombo->setCurrentText(reg);
    QCOMPARE(ui->msgHalRegisterCombo->currentText(), reg);
    (hex ? ui->msgHalHexRadio : ui->msgHalAsciiRadio)->setChecked(true);
    // Set reads the value field; every other operation reads the data field.
    if (button == QLatin1String("Set"))
        ui->msgHalValueInput->setText(input);
    else
        ui->msgHalDataEdit->setText(input);
    QPushButton *const buttons[] = {ui->msgHalGetButton, ui->msgHalSetButton, ui->msgHalReadButton,
                                    ui->msgHalWriteButton, ui->msgHalTransceiveButton};
    bool clicked = false;
    for (QPushButton *b : buttons) {
        // Removing every '&' lets the row's "Send&Receive" match the button whatever mnemonic
        // markers its text carries.
        if (b->text().remove(QLatin1Char('&')) == QString(button).remove(QLatin1Char('&'))) {
            b->click();
            clicked = true;
        }
    }
    QVERIFY(clicked);
    QCOMPARE(m_fake->sent().size(), 1);
    // Compared as hex text, so a failure prints readable bytes.
    QCOMPARE(sentPayload().toHex(' '), payload.toHex(' '));
}

// Without a board package the group stays disabled, so the slot is called directly; Read still
// goes out, with an all-zero address and no data.
void ZuROVUrazevMsgTest::halWithoutBoardPackage()
{
    attach();
    QVERIFY(!ui->msgHalGroup->isEnabled());
    m_window->on_msgHalReadButton_clicked();
    QCOMPARE(m_fake->sent().size(), 1);
    QCOMPARE(sentPayload(), bytes({2, 0, 0, 0, 0}));
}

// Each row: the situation, the button, the error logged; nothing is sent.
// "long" fills the button's data field as text to 59 payload bytes, one
// more than a device takes; "cyrillic" puts a character without a Latin-1
// code in it.
void ZuROVUrazevMsgTest::refusedSends_data()
{
    // Each length row makes 59 payload bytes: script 59 characters, MC 56 plus its 3-byte head,
    // Write and Send&Receive 54 plus their 5-byte head. The MC refusal counts only the 56 typed
    // bytes against its 55. The seven buttons times three device situations add 21 rows, and the
    // two empty-field rows cover only the operations that require data.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("error");
    const QString tooLong = QStringLiteral("Cannot send message - 59 bytes, a device takes at most 58");
    const QString noCode = QStringLiteral("Cannot send message - the character \"\u0416\" has no Latin-1 code");
    // The Device Core's field holds the data after the command's 3-byte
    // head: its refusal counts the bytes typed there against its own limit.
    const QString mcTooLong = QStringLiteral("Cannot send message - 56 data bytes, the data field takes at most 55");
    for (const char *button : {"script", "mc", "write", "transceive"}) {
        QTest::addRow("%s, 59 bytes", button) << "long" << button << (button == QLatin1String("mc") ? mcTooLong : tooLong);
        QTest::addRow("%s, a character without a code", button) << "cyrillic" << button << noCode;
    }
    const QString noDevice = QStringLiteral("Cannot send message - no device");
    const QString busy = QStringLiteral("Cannot send message - device busy");
    const QString refused = QStringLiteral("Cannot send message - device not connected");
    const QString empty = QStringLiteral("Cannot send HAL data - data field is empty");
    for (const char *button : {"script", "mc", "get", "set", "read", "write", "transceive"}) {
        QTest::addRow("%s, no device", button) << "none" << button << noDevice;
        QTest::addRow("%s, busy", button) << "busy" << button << busy;
        QTest::addRow("%s, refused", button) << "refused" << button << refused;
    }
    QTest::newRow("empty Write") << "empty" << "write" << empty;
    QTest::newRow("empty Send&Receive") << "empty" << "transceive" << empty;
}

void ZuROVUrazevMsgTest::refusedSends()
{
    QFETCH(QString, situation);
    QFETCH(QString, button);
    QFETCH(QString, error);
    // "none" leaves m_fake null, so the window has no device at all.
    if (situation != QLatin1String("none"))
        attach();
    if (situation == QLatin1String("busy"))
        m_window->state = ZuROVUrazev::CS_GET_INFO;
    if (situation == QLatin1String("refused"))
        m_fake->setRefuseSends(true);
    // The HAL data field gets "01" except in "empty", so Write and Send&Receive are refused for
    // the situation under test and not for an empty field.
    ui->msgHalDataEdit->setText(situation == QLatin1String("empty") ? QString() : QStringLiteral("01"));
    ui->msgHalGroup->setEnabled(true);
    if (situation == QLatin1String("long") || situation == QLatin1String("cyrillic")) {
        // The payload's head before the data: MC 3 bytes, HAL 5.
        const int head = button == QLatin1String("script") ? 0 : button == QLatin1String("mc") ? 3 : 5;
        const QString text = situation == QLatin1String("long") ? QString(59 - head, 'x') : QStringLiteral("a\u0416b");
        // All three sections are put in text mode, so each character counts as one byte and the
        // Cyrillic letter has no byte to become.
        ui->msgKolmTypeCombo->setCurrentIndex(1);
        ui->msgMcAsciiRadio->setChecked(true);
        ui->msgHalAsciiRadio->setChecked(true);
        // The same text goes into every field; only the clicked button's field decides the
        // refusal.
        for (QLineEdit *field : {ui->msgKolmTxDataEdit, ui->msgMcDataInput, ui->msgHalDataEdit})
            field->setText(text);
    }
    const QMap<QString, QPushButton *> buttons{
        {"script", ui->msgKolmSendButton}, {"mc", ui->msgMcSendButton},         {"get", ui->msgHalGetButton},
        {"set", ui->msgHalSetButton},      {"read", ui->msgHalReadButton},      {"write", ui->msgHalWriteButton},
        {"transceive", ui->msgHalTransceiveButton}};
    buttons.value(button)->click();
    if (m_fake)
        QVERIFY(m_fake->sent().isEmpty());
    QCOMPARE(lastLogLine(), error);
    // The whole log, not just its last line, must be free of a send.
    QVERIFY(!logText().contains(QStringLiteral("Packet sent")));
    QVERIFY(!m_window->msgTimer.isActive());
}

// Each row: a text-mode field's text and how the refusal names the first
// character without a Latin-1 code in it: a visible one as itself, one that
// shows as nothing or as a blank by its code point.
void ZuROVUrazevMsgTest::refusedCharacterIsNamed_data()
{
    // Blank or invisible characters are named as U+ and uppercase hex with at least four digits
    // (U+E0001 has five); visible ones appear as themselves, a character beyond the first plane as
    // its whole surrogate pair.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    // Builds a one-character string from a code point; above U+FFFF that is two UTF-16 units.
    const auto ucs4 = [](uint code) { return QString::fromUcs4(&code, 1); };
    // The no-break space U+00A0 has a Latin-1 code and passes, so the first refused character is
    // U+2028.
    QTest::newRow("line separator after a no-break space")
        << QStringLiteral("a\u00a0b\u2028c") << "U+2028";
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029") << "U+2029";
    QTest::newRow("em space") << QStringLiteral("a\u2003b") << "U+2003";
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << "U+3000";
    QTest::newRow("zero-width space") << QStringLiteral("a\u200bb") << "U+200B";
    QTest::newRow("zero-width no-break space") << QStringLiteral("a\ufeffb") << "U+FEFF";
    QTest::newRow("private use") << QStringLiteral("\ue000") << "U+E000";
    QTest::newRow("unassigned") << QStringLiteral("a\u0378") << "U+0378";
    QTest::newRow("combining accent") << QStringLiteral("e\u0301") << "U+0301";
    QTest::newRow("tag beyond the first plane") << QString(QLatin1Char('a') + ucs4(0xE0001)) << "U+E0001";
    QTest::newRow("cyrillic letter") << QStringLiteral("a\u0416b") << QStringLiteral("\u0416");
    QTest::newRow("euro sign") << QStringLiteral("5\u20ac") << QStringLiteral("\u20ac");
    QTest::newRow("emoji beyond the first plane") << ucs4(0x1F600) << ucs4(0x1F600);
}

void ZuROVUrazevMsgTest::refusedCharacterIsNamed()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    attach();
    // The MC data field in text mode stands in for every text field here.
    ui->msgMcAsciiRadio->setChecked(true);
    ui->msgMcDataInput->setText(text);
    ui->msgMcSendButton->click();
    QVERIFY(m_fake->sent().isEmpty());
    QCOMPARE(lastLogLine(),
             QStringLiteral("Cannot send message - the character \"%1\" has no Latin-1 code").arg(named));
}

// No device is attached: Get empties the value field before the send is refused. The group is
// disabled, so the slot is called directly.
void ZuROVUrazevMsgTest::getEmptiesTheValueField()
{
    ui->msgHalValueInput->setText(QStringLiteral("17"));
    m_window->on_msgHalGetButton_clicked();
    QCOMPARE(ui->msgHalValueInput->text(), QString());
    QCOMPARE(lastLogLine(), QStringLiteral("Cannot send message - no device"));
}

// Each row: the reply's payload, the HAL radio, the log lines expected in
// order, the value and data fields afterwards (both start as "7").
void ZuROVUrazevMsgTest::halReply_data()
{
    // The reply head is code 0 and address 0x40100004 in little-endian order, which the "Received"
    // line names; withCode replaces only the code byte. In decimal, GET bytes 2A 01 00 00 read
    // 0x012A = 298. SET's FF FF FF FF is logged unsigned as 4294967295. READ in hex shows the zero
    // byte ("ab0041"), while text stops at it ("hi"). Code 7 logs receipt and changes no field.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("data");
    // Whether the reply counts as received: status "Reply received" and the new-message indicator.
    QTest::addColumn<bool>("received");
    const QByteArray head = bytes({0, 0x04, 0x00, 0x10, 0x40});
    auto withCode = [&](int code, const QByteArray &rest) {
        QByteArray p = head;
        p[0] = char(code);
        return p + rest;
    };
    const QString line = QStringLiteral("Received MC/HAL reply from the device with the address 0x40100004");
    QTest::newRow("under 5 bytes") << bytes({0, 1, 2, 3}) << true
                                   << QStringList{"Invalid HAL packet - too short"} << "7" << "7" << false;
    QTest::newRow("GET, 4 bytes, hex") << withCode(0, bytes({0x2A, 0, 0, 0})) << true << QStringList{line}
                                       << "0x2a" << "7" << true;
    QTest::newRow("GET, 4 bytes, decimal") << withCode(0, bytes({0x2A, 0x01, 0, 0})) << false
                                           << QStringList{line} << "298" << "7" << true;
    QTest::newRow("GET, 3 data bytes") << withCode(0, bytes({1, 2, 3})) << true
                                       << QStringList{"Invalid HAL GET packet - wrong size"} << "7" << "7"
                                       << false;
    QTest::newRow("SET result") << withCode(1, bytes({0xFF, 0xFF, 0xFF, 0xFF})) << true
                                << QStringList{"HAL SET/WRITE returned 4294967295 (0xffffffff)", line} << "7"
                                << "7" << true;
    QTest::newRow("WRITE result") << withCode(3, bytes({5, 0, 0, 0})) << true
                                  << QStringList{"HAL SET/WRITE returned 5 (0x00000005)", line} << "7" << "7"
                                  << true;
    QTest::newRow("SET wrong size") << withCode(1, bytes({1, 2})) << true
                                    << QStringList{"HAL SET/WRITE returned an error"} << "7" << "7" << false;
    QTest::newRow("READ empty") << withCode(2, {}) << true
                                << QStringList{"HAL READ did not return any data", line} << "7" << "" << true;
    QTest::newRow("SEND&RECV empty") << withCode(4, {}) << true
                                     << QStringList{"HAL SEND&RECV did not return any data", line} << "7" << ""
                                     << true;
    QTest::newRow("READ, hex") << withCode(2, bytes({0xAB, 0, 0x41})) << true << QStringList{line} << "7"
                               << "ab0041" << true;
    QTest::newRow("SEND&RECV, text up to zero") << withCode(4, bytes({'h', 'i', 0, 'x'})) << false
                                                << QStringList{line} << "7" << "hi" << true;
    QTest::newRow("code 7") << withCode(7, bytes({1})) << true << QStringList{line} << "7" << "7" << true;
}

void ZuROVUrazevMsgTest::halReply()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, hex);
    QFETCH(QStringList, lines);
    QFETCH(QString, value);
    QFETCH(QString, data);
    QFETCH(bool, received);
    attach();
    // HAL replies reach the console in every state, from any sender.
    m_window->state = ZuROVUrazev::CS_GET_CFG;
    (hex ? ui->msgHalHexRadio : ui->msgHalAsciiRadio)->setChecked(true);
    ui->msgHalValueInput->setText(QStringLiteral("7"));
    ui->msgHalDataEdit->setText(QStringLiteral("7"));
    // A page other than the console, so the indicator can show when a reply is received.
    m_window->pagesel_clicked(ZuROVUrazev::T_Script);
    // Cleared so the status check below sees only what the reply sets.
    ui->statusbar->clearMessage();
    // Marks where the reply's lines begin; the log before it holds the attach messages.
    m_window->logInfo(QStringLiteral("before"));
    // Port 3 is HAL, and the sender 0x0099 is neither the attached device nor the local address.
    QVERIFY(m_fake->inject(FakeMessenger::toHost(3, payload, 0x0099)));
    // Applies the field updates queued this turn now, rather than at the end of the turn.
    m_window->consoleUpdates->applyNow();
    const QStringList log = logText().split(QLatin1Char('\n'));
    QCOMPARE(log.mid(log.indexOf(QStringLiteral("before")) + 1), lines);
    QCOMPARE(ui->msgHalValueInput->text(), value);
    QCOMPARE(ui->msgHalDataEdit->text(), data);
    // A received reply sets "Reply received"; a SET/WRITE error puts its own log line in the
    // status; a short packet or a wrong-size GET leaves the status empty.
    if (received)
        QCOMPARE(ui->statusbar->currentMessage(), QStringLiteral("Reply received"));
    else if (lines.first().startsWith(QLatin1String("HAL SET/WRITE")))
        QCOMPARE(ui->statusbar->currentMessage(), lines.first());
    else
        QCOMPARE(ui->statusbar->currentMessage(), QString());
    // A non-null pixmap means the new-message indicator is on.
    QCOMPARE(!m_window->messageStatus->pixmap(Qt::ReturnByValue).isNull(), received);
    QVERIFY(m_fake->sent().isEmpty());
}

void ZuROVUrazevMsgTest::mcReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("data");
    // Command 0x20 is shown as 32 and parameter 34 12 as 0x1234 = 4660; a reply of just the 3-byte
    // head empties the data field.
    QTest::newRow("3 bytes empty the data") << bytes({0x20, 0x34, 0x12}) << true << "32" << "4660" << "";
    QTest::newRow("data as hex") << bytes({1, 4, 0, 0x45, 0x4D, 0xFF}) << true << "1" << "4" << "454dff";
    QTest::newRow("data as text to the zero") << bytes({1, 4, 0, 'E', 'M', 0, 'U'}) << false << "1" << "4" << "EM";
}

void ZuROVUrazevMsgTest::mcReply()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, hex);
    QFETCH(QString, command);
    QFETCH(QString, param);
    QFETCH(QString, data);
    attach();
    (hex ? ui->msgMcHexRadio : ui->msgMcAsciiRadio)->setChecked(true);
    // "99" is there so that emptying the field, or replacing it, is seen.
    ui->msgMcDataInput->setText(QStringLiteral("99"));
    QVERIFY(m_fake->inject(FakeMessenger::toHost(1, payload, Device)));
    m_window->consoleUpdates->applyNow();
    QCOMPARE(ui->msgMcCommandInput->text(), command);
    QCOMPARE(ui->msgMcParamInput->text(), param);
    QCOMPARE(ui->msgMcDataInput->text(), data);
    QCOMPARE(lastLogLine(), QStringLiteral("Received reply from the MC core"));
    QCOMPARE(ui->statusbar->currentMessage(), QStringLiteral("Reply received"));
}

void ZuROVUrazevMsgTest::indicatorOnlyWithPageHidden_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("shown");
    QTest::newRow("MC reply, script page") << int(ZuROVUrazev::T_Script) << 1 << true;
    QTest::newRow("MC reply, console shown") << int(ZuROVUrazev::T_Messages) << 1 << false;
    QTest::newRow("HAL reply, chat page") << int(ZuROVUrazev::T_Chat) << 3 << true;
    QTest::newRow("HAL reply, console shown") << int(ZuROVUrazev::T_Messages) << 3 << false;
}

void ZuROVUrazevMsgTest::indicatorOnlyWithPageHidden()
{
    QFETCH(int, page);
    QFETCH(int, port);
    QFETCH(bool, shown);
    attach();
    m_window->pagesel_clicked(page);
    // The indicator starts off, so any pixmap below comes from the reply.
    m_window->messageStatus->off();
    // MC 1/0, or a HAL reply of code 7.
    const QByteArray payload = port == 1 ? bytes({1, 0, 0}) : bytes({7, 0, 0, 0, 0});
    QVERIFY(m_fake->inject(FakeMessenger::toHost(uchar(port), payload, Device)));
    // No applyNow here: the indicator changes as the reply arrives, not at the end of the turn.
    QCOMPARE(!m_window->messageStatus->pixmap(Qt::ReturnByValue).isNull(), shown);
    if (shown)
        QCOMPARE(m_window->messageStatus->toolTip(), QStringLiteral("New message"));
}

void ZuROVUrazevMsgTest::repliesUpdateFieldsOncePerTurn()
{
    attach();
    for (int i = 1; i <= 3; ++i) {
        // MC reply i sets command i, parameter i and data byte i; port 0 carries the script
        // message "msg i".
        QVERIFY(m_fake->inject(FakeMessenger::toHost(1, bytes({i, i, 0, i}), Device)));
        QVERIFY(m_fake->inject(FakeMessenger::toHost(0, QByteArray("msg ") + QByteArray::number(i), Device)));
    }
    // Nothing yet: the fields change once, at the end of the turn.
    QCOMPARE(ui->msgKolmRxDataEdit->text(), QString());
    // The log already holds all three replies, while the fields still wait for the turn to end.
    QCOMPARE(logText().count(QStringLiteral("Received reply from the MC core")), 3);
    // QTRY runs the event loop until the turn ends; the last reply of each kind wins, so the
    // command is 3 and the data is "03".
    QTRY_COMPARE(ui->msgKolmRxDataEdit->text(), QStringLiteral("msg 3"));
    QCOMPARE(ui->msgMcCommandInput->text(), QStringLiteral("3"));
    QCOMPARE(ui->msgMcDataInput->text(), QStringLiteral("03"));
}

// A reply still waiting for the end of its turn when the user presses Get
// does not fill the field that Get emptied.
void ZuROVUrazevMsgTest::pendingReplyDoesNotUndoGet()
{
    attach();
    // A HAL GET reply with value 9, queued but not yet applied.
    QVERIFY(m_fake->inject(FakeMessenger::toHost(3, bytes({0, 0, 0, 0, 0, 9, 0, 0, 0}), Device)));
    m_window->on_msgHalGetButton_clicked();
    QCOMPARE(ui->msgHalValueInput->text(), QString());
    // Lets the turn end, when the queued update would otherwise fill the field again.
    QTest::qWait(20);
    QCOMPARE(ui->msgHalValueInput->text(), QString());
}

void ZuROVUrazevMsgTest::scriptFieldModes()
{
    QCOMPARE(ui->msgKolmTypeCombo->currentIndex(), 0);
    QVERIFY(!ui->msgKolmTxDataEdit->validator());
    ui->msgKolmTxDataEdit->setText(QStringLiteral("41 42 43"));
    ui->msgKolmTypeCombo->setCurrentIndex(1);
    // Going from hex to text decodes the bytes; going back to hex writes them without blanks and
    // installs the window's shared hex validator.
    QCOMPARE(ui->msgKolmTxDataEdit->text(), QStringLiteral("ABC"));
    QVERIFY(!ui->msgKolmTxDataEdit->validator());
    ui->msgKolmTypeCombo->setCurrentIndex(0);
    QCOMPARE(ui->msgKolmTxDataEdit->text(), QStringLiteral("414243"));
    QCOMPARE(ui->msgKolmTxDataEdit->validator(), m_window->hexValidator);
    // Text with a zero byte ends there.
    ui->msgKolmTxDataEdit->setText(QStringLiteral("41 00 42"));
    ui->msgKolmTypeCombo->setCurrentIndex(1);
    QCOMPARE(ui->msgKolmTxDataEdit->text(), QStringLiteral("A"));
}

void ZuROVUrazevMsgTest::dataFieldModes()
{
    // Both data fields start in hex with the shared validator; switching to text decodes the hex
    // and drops the validator, and switching back encodes each character as its Latin-1 byte, so
    // "Ké!" becomes 4b e9 21 and returns unchanged.
    for (QLineEdit *field : {ui->msgMcDataInput, ui->msgHalDataEdit}) {
        QRadioButton *text = field == ui->msgMcDataInput ? ui->msgMcAsciiRadio : ui->msgHalAsciiRadio;
        QRadioButton *hex = field == ui->msgMcDataInput ? ui->msgMcHexRadio : ui->msgHalHexRadio;
        QVERIFY(hex->isChecked());
        QCOMPARE(field->validator(), m_window->hexValidator);
        QString typed = QStringLiteral("4x");
        int at = 2;
        // The validator refuses a non-hex character as the user types.
        QCOMPARE(field->validator()->validate(typed, at), QValidator::Invalid);
        field->setText(QStringLiteral("41 42"));
        text->setChecked(true);
        QCOMPARE(field->text(), QStringLiteral("AB"));
        QVERIFY(!field->validator());
        field->setText(QStringLiteral("K\u00e9!"));
        hex->setChecked(true);
        QCOMPARE(field->text(), QStringLiteral("4be921"));
        text->setChecked(true);
        QCOMPARE(field->text(), QStringLiteral("K\u00e9!"));
    }
}

void ZuROVUrazevMsgTest::boardPackageLists()
{
    QVERIFY(!ui->msgHalGroup->isEnabled());
    openProject();
    QVERIFY(ui->msgHalGroup->isEnabled());
    QStringList peripherals;
    for (int i = 0; i < ui->msgHalPeriphCombo->count(); ++i)
        peripherals << ui->msgHalPeriphCombo->itemText(i);
    // The file lists b, A, a; the combo sorts by code point, as the registers confirm: B, Z, a
    // rather than a, B, Z. Those registers are A's, so A is selected first.
    QCOMPARE(peripherals, (QStringList{"A", "a", "b"}));
    QStringList registers;
    for (int i = 0; i < ui->msgHalRegisterCombo->count(); ++i)
        registers << ui->msgHalRegisterCombo->itemText(i);
    QCOMPARE(registers, (QStringList{"B", "Z", "a"}));
    // Index 1 is "a", which has no registers; index 2 is "b", with VALUE.
    ui->msgHalPeriphCombo->setCurrentIndex(1);
    QCOMPARE(ui->msgHalRegisterCombo->count(), 0);
    ui->msgHalPeriphCombo->setCurrentIndex(2);
    QCOMPARE(ui->msgHalRegisterCombo->itemText(0), QStringLiteral("VALUE"));
    // Closing the project disables the group and keeps the lists.
    m_window->on_actionClose_Script_triggered();
    QVERIFY(!ui->msgHalGroup->isEnabled());
    QCOMPARE(ui->msgHalPeriphCombo->count(), 3);
}

void ZuROVUrazevMsgTest::noPeripheralsDisablesGroup()
{
    // A Hal element with no peripherals: the project opens but leaves the group disabled and both
    // lists empty.
    openProject(R"(<?xml version="1.0" encoding="UTF-8"?>
<Platform name="Bare" abi="4"><Ram address="0x20000000" size="0x400"/><Rom address="0x08001000"/>
<Hal address="0x40000000"/></Platform>
)");
    QVERIFY(!ui->msgHalGroup->isEnabled());
    QCOMPARE(ui->msgHalPeriphCombo->count(), 0);
    QCOMPARE(ui->msgHalRegisterCombo->count(), 0);
}

// 10,000 script messages in one burst: every one is logged, the panel keeps
// its newest lines, and the field shows the last message.
void ZuROVUrazevMsgTest::scriptMessageFlood()
{
    attach();
    const int burst = 10000;
    for (int i = 0; i < burst; ++i)
        QVERIFY(m_fake->inject(FakeMessenger::toHost(0, QByteArray("message ") + QByteArray::number(i), Device)));
    // QTRY runs the event loop until the last message's turn has reached the field.
    QTRY_COMPARE(ui->msgKolmRxDataEdit->text(), QStringLiteral("message 9999"));
    // Script messages are logged with the prefix "PLC: ".
    QCOMPARE(lastLogLine(), QStringLiteral("PLC: message 9999"));
    QVERIFY(ui->logBrowser->document()->blockCount() <= ZuROVUrazev::LogLines);
    // The panel is capped at LogLines, yet more than half of the burst stays shown.
    QVERIFY(ui->logBrowser->document()->blockCount() > burst / 2);
    QVERIFY(m_fake->sent().isEmpty());
}

// A flood of log lines reaches the panel a slice per turn, in order.
void ZuROVUrazevMsgTest::logAppendsInSlices()
{
    // Two whole slices and part of a third, so the panel needs three turns.
    const int lines = ZuROVUrazev::LogSlice * 2 + 500;
    for (int i = 0; i < lines; ++i)
        m_window->logInfo(QStringLiteral("line %1").arg(i));
    // Appends only one slice, so the panel holds exactly LogSlice lines.
    m_window->flushLog(ZuROVUrazev::LogSlice);
    QCOMPARE(ui->logBrowser->document()->blockCount(), ZuROVUrazev::LogSlice);
    QCOMPARE(ui->logBrowser->document()->lastBlock().text(), QStringLiteral("line %1").arg(ZuROVUrazev::LogSlice - 1));
    // The rest arrives over later turns of the event loop.
    QTRY_COMPARE(ui->logBrowser->document()->blockCount(), lines);
    QCOMPARE(ui->logBrowser->document()->lastBlock().text(), QStringLiteral("line %1").arg(lines - 1));
    // The second slice starts with the line right after the first slice, so no line falls between
    // slices.
    QCOMPARE(ui->logBrowser->document()->findBlockByNumber(ZuROVUrazev::LogSlice).text(),
             QStringLiteral("line %1").arg(ZuROVUrazev::LogSlice));
}

void ZuROVUrazevMsgTest::picture()
{
    openProject();
    attach();
    // A fixed size keeps the saved picture and the layout checks below comparable from run to run.
    m_window->resize(900, 600);
    m_window->pagesel_clicked(ZuROVUrazev::T_Messages);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    ui->msgKolmTxDataEdit->setText(QStringLiteral("41 42 43"));
    ui->msgKolmSendButton->click();
    // One reply per section, so every receive field in the picture has content: script text, an MC
    // reply and a HAL GET of 0x2A.
    QVERIFY(m_fake->inject(FakeMessenger::toHost(0, QByteArray("ABC"), Device)));
    QVERIFY(m_fake->inject(FakeMessenger::toHost(1, bytes({1, 4, 0, 'E', 'M', 'U'}), Device)));
    ui->msgHalRegTypeCombo->setCurrentIndex(0);
    QVERIFY(m_fake->inject(FakeMessenger::toHost(3, bytes({0, 0x04, 0, 0, 0x40, 0x2A, 0, 0, 0}), Device)));
    // Queued field updates, waiting log lines and pending paint events are all applied before the
    // checks and the grab.
    m_window->consoleUpdates->applyNow();
    m_window->flushLog();
    QApplication::processEvents();
    QCOMPARE(ui->msgKolmRxDataEdit->text(), QStringLiteral("ABC"));
    // The HAL row's type combo shows its whole text, and the value field
    // starts right of its arrow.
    QComboBox *type = ui->msgHalRegTypeCombo;
    QVERIFY2(type->width() >= type->sizeHint().width(), qPrintable(QString::number(type->width())));
    QVERIFY(ui->msgHalRegValueStack->geometry().left() > type->geometry().right());
    const QImage image = ui->zumsgPage->grab().toImage();
    QVERIFY(!image.isNull());
    // KOLM_SCREENSHOT_DIR must be defined when the test is compiled; mkpath creates it if it is
    // missing.
    QDir().mkpath(QStringLiteral(KOLM_SCREENSHOT_DIR));
    QVERIFY(image.save(QStringLiteral(KOLM_SCREENSHOT_DIR "/message_console.png")));
}

QTEST_MAIN(ZuROVUrazevMsgTest)
#include "zurovurazev_msg_test.moc"
