/*
 * Exercises QComPort::setupComPortFromSettings and setupComPortFromHash on a pseudo-terminal that
 * ListedPty makes the only listed serial port. Each test function, and each data row, gets a new
 * terminal and an INI file of its own in a temporary folder, emptied before use. The settings form
 * opens the port, applies the group's Baud, Parity, Bits, FlowCtrl and StopBits values, and writes
 * defaults for keys that are missing or invalid. The defaults are 115200, no parity, 8 bits, no
 * flow control and one stop bit. The hash form reads the same keys but writes nothing, and a port
 * that is not listed is refused by both forms.
 */
#include "pty_pair.h"
#include "qcomport.h"

#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class QComPortTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyGroupGetsDefaults();
    void storedValuesApplied();
    void validKeysKeptWithoutBaud_data();
    void validKeysKeptWithoutBaud();
    void invalidValueRepaired_data();
    void invalidValueRepaired();
    void badBaudRateRepaired_data();
    void badBaudRateRepaired();
    void unlistedPortRefused();
    void hashFormUsesDefaultsWithoutWriting();

private:
    QSettings &settings() { return *m_settings; }

    // Lives as long as the test object, so every INI file of the run lies in one temporary folder,
    // removed with it.
    QTemporaryDir m_dir;
    std::unique_ptr<ListedPty> m_pty;
    std::unique_ptr<QSettings> m_settings;
};

// The file is named after the test function, which every row of a data-driven test shares, so
// clear() is what keeps one row's values out of the next.
void QComPortTest::init()
{
    QVERIFY(m_dir.isValid());
    m_pty = std::make_unique<ListedPty>();
    QVERIFY(m_pty->isValid());
    m_settings = std::make_unique<QSettings>(m_dir.filePath(QTest::currentTestFunction() + QStringLiteral(".ini")),
                               QSettings::IniFormat);
    m_settings->clear();
}

// Drops the settings first, then the terminal; resetting the terminal closes both ends and ends
// its listing.
void QComPortTest::cleanup()
{
    m_settings.reset();
    m_pty.reset();
}

// With nothing stored, the port opens at the defaults and all five keys are written with them.
void QComPortTest::emptyGroupGetsDefaults()
{
    QSerialPort port;
    QVERIFY2(QComPort::setupComPortFromSettings(m_pty->path(), settings(), "Serial", port),
             qPrintable(port.errorString()));
    QVERIFY(port.isOpen());
    QCOMPARE(port.baudRate(), 115200);
    QCOMPARE(port.dataBits(), QSerialPort::Data8);
    QCOMPARE(port.parity(), QSerialPort::NoParity);
    QCOMPARE(port.flowControl(), QSerialPort::NoFlowControl);
    QCOMPARE(port.stopBits(), QSerialPort::OneStop);
    QCOMPARE(settings().value("Serial/Baud").toInt(), 115200);
    QCOMPARE(settings().value("Serial/Parity").toInt(), 0);
    QCOMPARE(settings().value("Serial/Bits").toInt(), 8);
    QCOMPARE(settings().value("Serial/FlowCtrl").toInt(), 0);
    QCOMPARE(settings().value("Serial/StopBits").toInt(), 1);
}

// Stored numbers map onto QSerialPort's enum values: parity 2 is EvenParity, bits 7 is Data7, stop
// bits 2 is TwoStop.
void QComPortTest::storedValuesApplied()
{
    settings().setValue("RS485/Baud", 9600);
    settings().setValue("RS485/Parity", 2);
    settings().setValue("RS485/Bits", 7);
    settings().setValue("RS485/StopBits", 2);
    QSerialPort port;
    QVERIFY2(QComPort::setupComPortFromSettings(m_pty->path(), settings(), "RS485", port),
             qPrintable(port.errorString()));
    QCOMPARE(port.baudRate(), 9600);
    QCOMPARE(port.parity(), QSerialPort::EvenParity);
    QCOMPARE(port.dataBits(), QSerialPort::Data7);
    QCOMPARE(port.stopBits(), QSerialPort::TwoStop);
    // The missing key is filled in; the stored ones stay.
    QCOMPARE(settings().allKeys().size(), 5);
    QCOMPARE(settings().value("RS485/FlowCtrl").toInt(), 0);
    QCOMPARE(settings().value("RS485/Baud").toInt(), 9600);
    QCOMPARE(settings().value("RS485/Bits").toInt(), 7);
}

// Two groups, four keys and two ways of having no usable baud give 16 rows. Each stores a valid
// but non-default value: parity 3 (odd), 6 bits, flow control 2 (software) or two stop bits.
void QComPortTest::validKeysKeptWithoutBaud_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QVariant>("baud");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("stored");

    const struct {
        const char *suffix;
        int value;
    } keys[] = {{"/Parity", 3}, {"/Bits", 6}, {"/FlowCtrl", 2}, {"/StopBits", 2}};
    for (const char *group : {"Serial", "RS485"}) {
        for (const auto &key : keys) {
            QTest::addRow("%s%s, no baud", group, key.suffix) << group << QVariant() << key.suffix << key.value;
            QTest::addRow("%s%s, empty baud", group, key.suffix) << group << QVariant("") << key.suffix << key.value;
        }
    }
}

// A group without a usable speed keeps every valid key: the port opens with
// what is stored, and only what is missing or invalid is written.
void QComPortTest::validKeysKeptWithoutBaud()
{
    QFETCH(QString, group);
    QFETCH(QVariant, baud);
    QFETCH(QString, suffix);
    QFETCH(int, stored);
    // A null QVariant stands for no Baud key at all; the empty string is stored as a Baud key with
    // no rate in it.
    if (baud.isValid())
        settings().setValue(group + "/Baud", baud);
    settings().setValue(group + suffix, stored);
    QSerialPort port;
    QVERIFY2(QComPort::setupComPortFromSettings(m_pty->path(), settings(), group, port),
             qPrintable(port.errorString()));

    const QHash<QString, int> defaults = {
        {"/Baud", 115200}, {"/Parity", 0}, {"/Bits", 8}, {"/FlowCtrl", 0}, {"/StopBits", 1}};
    QHash<QString, int> expected = defaults;
    // Every key should hold its default except the one stored, which must survive. Baud is the
    // empty or missing one, so it reads back as 115200.
    expected[suffix] = stored;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(settings().value(group + it.key()).toInt(), it.value());
    QCOMPARE(port.baudRate(), 115200);
    // Comparing as int works because the stored numbers equal QSerialPort's enum values, for
    // example parity 3 and OddParity.
    QCOMPARE(int(port.parity()), expected.value("/Parity"));
    QCOMPARE(int(port.dataBits()), expected.value("/Bits"));
    QCOMPARE(int(port.flowControl()), expected.value("/FlowCtrl"));
    QCOMPARE(int(port.stopBits()), expected.value("/StopBits"));
}

// Each row holds a number that is not one of QSerialPort's values for that key, or is not a number
// at all. Parity 1 is unused between NoParity 0 and EvenParity 2. Flow control stops at 2, and
// stop bits are 1, 2 or 3.
void QComPortTest::invalidValueRepaired_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("repaired");

    QTest::newRow("parity 1") << "/Parity" << QVariant(1) << 0;
    QTest::newRow("parity 6") << "/Parity" << QVariant(6) << 0;
    QTest::newRow("parity text") << "/Parity" << QVariant("even") << 0;
    QTest::newRow("bits 9") << "/Bits" << QVariant(9) << 8;
    QTest::newRow("bits 4") << "/Bits" << QVariant(4) << 8;
    // 4294967304 is 2^32 + 8, so a conversion that wrapped to 32 bits would read 8 and keep it.
    // Left unrepaired, the string reads back through toInt() as 0, not 8, so the row demands that
    // 8 be written.
    QTest::newRow("bits 8 plus 2^32") << "/Bits" << QVariant("4294967304") << 8;
    QTest::newRow("flow control 3") << "/FlowCtrl" << QVariant(3) << 0;
    QTest::newRow("flow control -1") << "/FlowCtrl" << QVariant(-1) << 0;
    QTest::newRow("stop bits 0") << "/StopBits" << QVariant(0) << 1;
    QTest::newRow("stop bits 4") << "/StopBits" << QVariant(4) << 1;
}

void QComPortTest::invalidValueRepaired()
{
    QFETCH(QString, suffix);
    QFETCH(QVariant, stored);
    QFETCH(int, repaired);
    // A valid baud, so the one bad key is the only thing to repair and the port's rate shows the
    // stored value was used.
    settings().setValue("Serial/Baud", 57600);
    settings().setValue("Serial" + suffix, stored);
    QSerialPort port;
    QVERIFY2(QComPort::setupComPortFromSettings(m_pty->path(), settings(), "Serial", port),
             qPrintable(port.errorString()));
    QCOMPARE(settings().value("Serial" + suffix).toInt(), repaired);
    QCOMPARE(port.baudRate(), 57600);
    QCOMPARE(port.parity(), QSerialPort::NoParity);
    QCOMPARE(port.dataBits(), QSerialPort::Data8);
    QCOMPARE(port.flowControl(), QSerialPort::NoFlowControl);
    QCOMPARE(port.stopBits(), QSerialPort::OneStop);
}

// Rates that are text, negative, zero or past the int range, each sent through both forms.
void QComPortTest::badBaudRateRepaired_data()
{
    QTest::addColumn<bool>("fromHash");
    QTest::addColumn<QVariant>("stored");

    for (const bool fromHash : {false, true}) {
        const char *form = fromHash ? "hash" : "settings";
        QTest::addRow("%s, text", form) << fromHash << QVariant("fast");
        QTest::addRow("%s, negative", form) << fromHash << QVariant(-9600);
        QTest::addRow("%s, zero", form) << fromHash << QVariant(0);
        QTest::addRow("%s, past int", form) << fromHash << QVariant("99999999999");
    }
}

// A stored baud rate that is no rate opens the port at the default rate (and
// the settings form writes the default back), instead of failing every open.
void QComPortTest::badBaudRateRepaired()
{
    QFETCH(bool, fromHash);
    QFETCH(QVariant, stored);
    QSerialPort port;
    if (fromHash) {
        // The hash holds only the bad baud; the other keys come from the defaults.
        QVERIFY2(QComPort::setupComPortFromHash(m_pty->path(), {{"Serial/Baud", stored}}, "Serial", port),
                 qPrintable(port.errorString()));
        // The hash form leaves the settings file untouched even when it falls back.
        QVERIFY(settings().allKeys().isEmpty());
    } else {
        settings().setValue("Serial/Baud", stored);
        QVERIFY2(QComPort::setupComPortFromSettings(m_pty->path(), settings(), "Serial", port),
                 qPrintable(port.errorString()));
        QCOMPARE(settings().value("Serial/Baud").toInt(), 115200);
    }
    QVERIFY(port.isOpen());
    QCOMPARE(port.baudRate(), 115200);
}

// The listing made here replaces the terminal's listing until it goes out of scope, so the
// terminal's path is not among the listed ports.
void QComPortTest::unlistedPortRefused()
{
    ScopedPortListing nothingListed({});
    QSerialPort port;
    QVERIFY(!QComPort::setupComPortFromSettings(m_pty->path(), settings(), "Serial", port));
    QVERIFY(!port.isOpen());
    // Refused before any setup: the QSerialPort gets no port name and no key is written.
    QCOMPARE(port.portName(), QString());
    QVERIFY(settings().allKeys().isEmpty());
    QVERIFY(!QComPort::setupComPortFromHash(m_pty->path(), {}, "Serial", port));
    QVERIFY(!port.isOpen());
}

// Parity 1 is no QSerialPort value, so it falls back to no parity as in invalidValueRepaired. The
// valid rate and 6 data bits are used, and the missing keys take their defaults.
void QComPortTest::hashFormUsesDefaultsWithoutWriting()
{
    const QHash<QString, QVariant> values = {
        {"RS485/Baud", 19200}, {"RS485/Parity", 1}, {"RS485/Bits", 6}};
    QSerialPort port;
    QVERIFY2(QComPort::setupComPortFromHash(m_pty->path(), values, "RS485", port),
             qPrintable(port.errorString()));
    QCOMPARE(port.baudRate(), 19200);
    QCOMPARE(port.parity(), QSerialPort::NoParity);
    QCOMPARE(port.dataBits(), QSerialPort::Data6);
    QCOMPARE(port.stopBits(), QSerialPort::OneStop);
    QCOMPARE(port.flowControl(), QSerialPort::NoFlowControl);
}

QTEST_GUILESS_MAIN(QComPortTest)
#include "qcomport_test.moc"
