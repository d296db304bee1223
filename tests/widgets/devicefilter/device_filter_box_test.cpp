// The device filter box: defaults on empty settings, the keys it writes
// under the caller's group and under "Serial", and reading them back.

#include "text_room.h"
#include "usbdevicefilterbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks a child up by type and object name. findChild searches the whole tree under the box, so
// nested parts are found too. A name or type that does not match gives null.
template <typename T>
T *part(USBDeviceFilterBox &box, const char *name)
{
    return box.findChild<T *>(QLatin1String(name));
}

} // namespace

class DeviceFilterBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function. Every function gets a new QSettings on the same ini file in
    // the shared temporary folder, and clear() empties it, so no function or data row sees values
    // left by an earlier one.
    void init()
    {
        QVERIFY(dir.isValid());
        settings = new QSettings(dir.filePath(QStringLiteral("filter.ini")), QSettings::IniFormat);
        settings->clear();
    }

    // Pairs with init: the QSettings made there is freed after each function, so the next init can
    // make it again.
    void cleanup()
    {
        delete settings;
    }

    // With nothing stored, readSettings shows the defaults. The second argument, "Pellam", becomes
    // the product text and checks its box. The spin boxes show hex without padding: 0x483 is 1155
    // and 0xa26a is 41578. The speed list starts with seven entries.
    void defaultsOnEmptySettings()
    {
        USBDeviceFilterBox box;
        box.readSettings(*settings, QStringLiteral("Pellam"), QStringLiteral("USB"));
        box.show();
        QCOMPARE(box.title(), QStringLiteral("Device Filter"));
        QCOMPARE(part<QSpinBox>(box, "vidSpin")->text(), QStringLiteral("0x483"));
        QCOMPARE(part<QSpinBox>(box, "pidSpin")->text(), QStringLiteral("0xa26a"));
        QCOMPARE(part<QLineEdit>(box, "vendorEdit")->text(), QStringLiteral("Halvane Devices"));
        QVERIFY(part<QCheckBox>(box, "vendorCheck")->isChecked());
        QCOMPARE(part<QLineEdit>(box, "productEdit")->text(), QStringLiteral("Pellam"));
        QVERIFY(part<QCheckBox>(box, "productCheck")->isChecked());
        QCOMPARE(part<QComboBox>(box, "uartSpeedCombo")->currentText(), QStringLiteral("115200"));
        QCOMPARE(part<QComboBox>(box, "uartSpeedCombo")->count(), 7);
        QCOMPARE(part<QComboBox>(box, "uartFlowCombo")->currentText(), QStringLiteral("None"));
        QVERIFY(part<QLineEdit>(box, "uartBlackList")->text().isEmpty());
    }

    // Any four-digit identifier shows whole in the box's own size: the
    // spin boxes measure themselves on "0x0" and "0xffff" only.
    void identifiersFitTheirBoxes()
    {
        USBDeviceFilterBox box;
        box.readSettings(*settings, QString(), QStringLiteral("USB"));
        box.show();
        // Waits until the window is on screen, so the spin boxes have their final layout size
        // before the room for text is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        for (const char *name : {"vidSpin", "pidSpin"}) {
            QSpinBox *spin = part<QSpinBox>(box, name);
            // The width the spin's inner line edit leaves for text, compared below with the pixel
            // advance of the shown number.
            const int room = textRoom(spin->findChild<QLineEdit *>());
            // Glyph widths differ by digit, so every hex digit is tried four times over. For
            // example 'a' gives "aaaa", which is 0xaaaa, 43690, shown as "0xaaaa".
            for (QChar digit : QStringLiteral("0123456789abcdef")) {
                spin->setValue(QString(4, digit).toInt(nullptr, 16));
                QVERIFY2(spin->fontMetrics().horizontalAdvance(spin->text()) <= room, qPrintable(spin->text()));
            }
        }
    }

    void emptyDefaultProductIsUnchecked()
    {
        USBDeviceFilterBox box;
        // The box is checked first, so the test only passes if readSettings clears the check for
        // an empty default product rather than leaving it as it was.
        part<QCheckBox>(box, "productCheck")->setChecked(true);
        box.readSettings(*settings, QString(), QStringLiteral("USB"));
        QVERIFY(!part<QCheckBox>(box, "productCheck")->isChecked());
    }

    // Group "Boot" holds VID, PID, Vendor and Product, but speed, flow control and blacklist
    // always go under "Serial", never under the group. Unchanged values are written too (PID
    // 0xA26A), and an unchecked vendor is stored as an empty string.
    void writesUnderGroupAndSerial()
    {
        USBDeviceFilterBox box;
        box.readSettings(*settings, QStringLiteral("Pellam"), QStringLiteral("Boot"));
        part<QSpinBox>(box, "vidSpin")->setValue(0xFFFF);
        part<QCheckBox>(box, "vendorCheck")->setChecked(false);
        part<QComboBox>(box, "uartSpeedCombo")->setCurrentText(QStringLiteral("9600"));
        part<QComboBox>(box, "uartFlowCombo")->setCurrentIndex(2);
        part<QLineEdit>(box, "uartBlackList")->setText(QStringLiteral("ttyS*;ttyACM0"));
        box.writeSettings(*settings, QStringLiteral("Boot"));

        QCOMPARE(settings->value(QStringLiteral("Boot/VID")).toInt(), 0xFFFF);
        QCOMPARE(settings->value(QStringLiteral("Boot/PID")).toInt(), 0xA26A);
        QCOMPARE(settings->value(QStringLiteral("Boot/Vendor")).toString(), QString());
        QCOMPARE(settings->value(QStringLiteral("Boot/Product")).toString(), QStringLiteral("Pellam"));
        QCOMPARE(settings->value(QStringLiteral("Serial/Baud")).toUInt(), 9600u);
        QCOMPARE(settings->value(QStringLiteral("Serial/FlowCtrl")).toInt(), 2);
        QCOMPARE(settings->value(QStringLiteral("Serial/BlackList")).toString(), QStringLiteral("ttyS*;ttyACM0"));
        QVERIFY(!settings->contains(QStringLiteral("Boot/Baud")));

        // A second box reads the written keys back. An empty stored vendor comes back as empty
        // text with its box unchecked.
        USBDeviceFilterBox again;
        again.readSettings(*settings, QStringLiteral("Pellam"), QStringLiteral("Boot"));
        QCOMPARE(part<QSpinBox>(again, "vidSpin")->value(), 0xFFFF);
        QVERIFY(part<QLineEdit>(again, "vendorEdit")->text().isEmpty());
        QVERIFY(!part<QCheckBox>(again, "vendorCheck")->isChecked());
        QCOMPARE(part<QComboBox>(again, "uartFlowCombo")->currentIndex(), 2);
        QCOMPARE(part<QComboBox>(again, "uartSpeedCombo")->currentText(), QStringLiteral("9600"));
    }

    // A stored value that is not a number or out of range shows the
    // setting's default, the value the device link reads in its place, and
    // is written as that; a valid one shows as it is and is written back
    // unchanged, a speed that is not among the list's entries included.
    void storedValueShownAsReadAndKept_data()
    {
        // Each row stores a value under a full key, reads it with group "USB", and names the
        // widget to inspect, the text it must show and the string the key must hold after
        // writeSettings. Stored numbers compare in decimal: the VID default shows as "0x483" and
        // is stored as "1155".
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QString>("stores");
        QTest::newRow("VID not a number") << "USB/VID" << QVariant("zz") << "vidSpin" << "0x483" << "1155";
        QTest::newRow("VID negative") << "USB/VID" << QVariant(-1) << "vidSpin" << "0x483" << "1155";
        QTest::newRow("VID past 16 bits") << "USB/VID" << QVariant(65536) << "vidSpin" << "0x483" << "1155";
        QTest::newRow("VID 0x1234") << "USB/VID" << QVariant("4660") << "vidSpin" << "0x1234" << "4660";
        // 99999 is past 16 bits, so the PID default 0xa26a is shown and written as its decimal,
        // 41578.
        QTest::newRow("PID past 16 bits") << "USB/PID" << QVariant(99999) << "pidSpin" << "0xa26a" << "41578";
        QTest::newRow("PID 0xffff") << "USB/PID" << QVariant(65535) << "pidSpin" << "0xffff" << "65535";
        QTest::newRow("speed not a number")
            << "Serial/Baud" << QVariant("abc") << "uartSpeedCombo" << "115200" << "115200";
        QTest::newRow("speed 0") << "Serial/Baud" << QVariant(0) << "uartSpeedCombo" << "115200" << "115200";
        QTest::newRow("speed negative")
            << "Serial/Baud" << QVariant(-9600) << "uartSpeedCombo" << "115200" << "115200";
        QTest::newRow("speed 9600") << "Serial/Baud" << QVariant(9600) << "uartSpeedCombo" << "9600" << "9600";
        QTest::newRow("speed off the list")
            << "Serial/Baud" << QVariant(250000) << "uartSpeedCombo" << "250000" << "250000";
        // There are three flow choices (index 2 is used above), so 7 and -1 fall back to index 0,
        // "None", and are stored as "0".
        QTest::newRow("flow control 7") << "Serial/FlowCtrl" << QVariant(7) << "uartFlowCombo" << "None" << "0";
        QTest::newRow("flow control -1") << "Serial/FlowCtrl" << QVariant(-1) << "uartFlowCombo" << "None" << "0";
        QTest::newRow("flow control text")
            << "Serial/FlowCtrl" << QVariant("hw") << "uartFlowCombo" << "None" << "0";
        QTest::newRow("flow control 1") << "Serial/FlowCtrl" << QVariant(1) << "uartFlowCombo" << "Hardware" << "1";
        // A settings file reads a line with commas back as a list.
        QTest::newRow("blacklist with commas")
            << "Serial/BlackList" << QVariant(QStringList{"ttyS*", "ttyACM0"}) << "uartBlackList"
            << "ttyS*, ttyACM0" << "ttyS*, ttyACM0";
        QTest::newRow("blacklist") << "Serial/BlackList" << QVariant("ttyS*;ttyUSB?") << "uartBlackList"
                                   << "ttyS*;ttyUSB?" << "ttyS*;ttyUSB?";
    }

    // The stored value is read with an empty default product, then written back under the same
    // "USB" group. The widget is checked by its type, falling through to a line edit.
    void storedValueShownAsReadAndKept()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, widget);
        QFETCH(QString, shows);
        QFETCH(QString, stores);
        settings->setValue(key, value);
        USBDeviceFilterBox box;
        box.readSettings(*settings, QString(), QStringLiteral("USB"));
        QWidget *shown = part<QWidget>(box, qPrintable(widget));
        if (auto *spin = qobject_cast<QSpinBox *>(shown))
            QCOMPARE(spin->text(), shows);
        else if (auto *combo = qobject_cast<QComboBox *>(shown))
            QCOMPARE(combo->currentText(), shows);
        else
            QCOMPARE(qobject_cast<QLineEdit *>(shown)->text(), shows);
        box.writeSettings(*settings, QStringLiteral("USB"));
        // Numbers written as ints come back through toString as decimal text, which is why the
        // stores column holds "1155" and not "0x483".
        QCOMPARE(settings->value(key).toString(), stores);
    }

    // A speed off the list takes its place among the entries, in order.
    void speedOffTheListJoinsTheList()
    {
        // 250000 is not one of the seven default speeds. It is inserted between 230400 and 460800,
        // making eight entries, and its item data holds the number itself.
        settings->setValue(QStringLiteral("Serial/Baud"), 250000);
        USBDeviceFilterBox box;
        box.readSettings(*settings, QString(), QStringLiteral("USB"));
        const auto *combo = part<QComboBox>(box, "uartSpeedCombo");
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries.append(combo->itemText(i));
        QCOMPARE(entries, QString("9600 19200 38400 57600 115200 230400 250000 460800").split(' '));
        QCOMPARE(combo->currentData().toInt(), 250000);
    }

    // The key makers join the group and the field name with a slash. They take any group, not only
    // "USB".
    void keyMakers()
    {
        QCOMPARE(USBDeviceFilterBox::vid_entry(QStringLiteral("USB")), QStringLiteral("USB/VID"));
        QCOMPARE(USBDeviceFilterBox::pid_entry(QStringLiteral("USB")), QStringLiteral("USB/PID"));
        QCOMPARE(USBDeviceFilterBox::vendor_entry(QStringLiteral("G")), QStringLiteral("G/Vendor"));
        QCOMPARE(USBDeviceFilterBox::product_entry(QStringLiteral("G")), QStringLiteral("G/Product"));
    }

private:
    // Made once with the test object and shared by every function, so the ini file always lives in
    // the same folder. It is removed when the test object is destroyed.
    QTemporaryDir dir;
    // Owned by the test: made in init, deleted in cleanup, so it is null between functions.
    QSettings *settings = nullptr;
};

QTEST_MAIN(DeviceFilterBoxTest)
#include "device_filter_box_test.moc"
