// The numeric settings read from a settings file as another version, a
// crash or a hand edit may leave it: a value that is absent, not a number
// or out of range gives the default, and the ping's shorter values its
// least; an on/off value other than true, false, 1 or 0 gives the default;
// a text value is read as the text the file holds.

#include "app_settings.h"
#include "temp_settings.h"

#include <QGuiApplication>
#include <QSettings>
#include <QtTest>

// Data-driven QtTest: each _data slot adds named rows and its paired slot fetches one row per run.
// It stores the value under the setting's key in a fresh temporary settings file and compares what
// the reader returns.
class AppSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void value_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // The font-size default is the application font's point size, so rows whose size is
        // refused expect this value.
        const int font = QGuiApplication::font().pointSize();
        QTest::newRow("tab width absent") << "tab" << QVariant() << 4;
        // Tab widths 0 to 99 are kept, and 100 is the first that is refused. Text past int and
        // text that is not a plain integer, such as "1e9", also give the default of 4.
        QTest::newRow("tab width 0") << "tab" << QVariant(0) << 0;
        QTest::newRow("tab width 99") << "tab" << QVariant(99) << 99;
        QTest::newRow("tab width 100") << "tab" << QVariant(100) << 4;
        QTest::newRow("tab width 2147483647") << "tab" << QVariant("2147483647") << 4;
        QTest::newRow("tab width past int") << "tab" << QVariant("4294967300") << 4;
        QTest::newRow("tab width -3") << "tab" << QVariant("-3") << 4;
        QTest::newRow("tab width 1e9") << "tab" << QVariant("1e9") << 4;
        QTest::newRow("tab width 1000000000") << "tab" << QVariant(1000000000) << 4;
        QTest::newRow("font size 12") << "font" << QVariant(12) << 12;
        QTest::newRow("font size 4") << "font" << QVariant(4) << font;
        QTest::newRow("font size 1001") << "font" << QVariant(1001) << font;
        QTest::newRow("font size text") << "font" << QVariant("large") << font;
        // Port 0 is refused for the emulator and gives 5542, while the mesh port accepts 0. That
        // shows the two ports have different lower bounds.
        QTest::newRow("emulator port 0") << "port" << QVariant(0) << 5542;
        QTest::newRow("emulator port abc") << "port" << QVariant("abc") << 5542;
        QTest::newRow("emulator port 1") << "port" << QVariant(1) << 1;
        QTest::newRow("emulator port 65535") << "port" << QVariant(65535) << 65535;
        QTest::newRow("emulator port 65536") << "port" << QVariant(65536) << 5542;
        QTest::newRow("mesh port 0") << "mesh" << QVariant(0) << 0;
        QTest::newRow("mesh port -1") << "mesh" << QVariant(-1) << 54242;
        QTest::newRow("poll 50") << "poll" << QVariant(50) << 500;
        QTest::newRow("poll 4294967295") << "poll" << QVariant("4294967295") << 500;
        QTest::newRow("editor theme 2") << "theme" << QVariant(2) << 2;
        QTest::newRow("editor theme 7") << "theme" << QVariant(7) << 0;
        QTest::newRow("ping absent") << "ping" << QVariant() << 3000;
        // Ping values below 1000 and text that is not a number give 1000, and text past int gives
        // INT_MAX. An absent ping still gives the default of 3000.
        QTest::newRow("ping 500") << "ping" << QVariant(500) << 1000;
        QTest::newRow("ping 1500") << "ping" << QVariant(1500) << 1500;
        QTest::newRow("ping not a number") << "ping" << QVariant("soon") << 1000;
        QTest::newRow("ping past int") << "ping" << QVariant("99999999999") << 2147483647;
        QTest::newRow("USB VID absent") << "vid" << QVariant() << 0x0483;
        QTest::newRow("USB VID zz") << "vid" << QVariant("zz") << 0x0483;
        QTest::newRow("USB VID 0") << "vid" << QVariant(0) << 0;
        QTest::newRow("USB PID 65535") << "pid" << QVariant(65535) << 65535;
        // 99999 is past 65535, so the product ID falls back to its default.
        QTest::newRow("USB PID 99999") << "pid" << QVariant(99999) << 0xA26A;
        QTest::newRow("serial speed absent") << "baud" << QVariant() << 115200;
        QTest::newRow("serial speed abc") << "baud" << QVariant("abc") << 115200;
        QTest::newRow("serial speed 0") << "baud" << QVariant(0) << 115200;
        QTest::newRow("serial speed 250000") << "baud" << QVariant(250000) << 250000;
        QTest::newRow("serial speed past int") << "baud" << QVariant("4294967296") << 115200;
        QTest::newRow("flow control 2") << "flow" << QVariant(2) << 2;
        QTest::newRow("flow control 7") << "flow" << QVariant(7) << 0;
        QTest::newRow("flow control -1") << "flow" << QVariant(-1) << 0;
    }

    void value()
    {
        QFETCH(QString, setting);
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        // Maps each row's short key to the setting it exercises. Every row's setting must be one
        // of these keys, because the value is dereferenced without a check.
        const QMap<QString, const IntSetting *> settings{
            {"tab", &AppSettings::EditorTabWidth}, {"font", &AppSettings::EditorFontSize},
            {"port", &AppSettings::EmulatorPort},  {"mesh", &AppSettings::MeshPort},
            {"poll", &AppSettings::Poll},          {"theme", &AppSettings::EditorTheme},
            {"ping", &AppSettings::Ping},          {"vid", &AppSettings::UsbVendorId},
            {"pid", &AppSettings::UsbProductId},   {"baud", &AppSettings::SerialBaud},
            {"flow", &AppSettings::SerialFlowControl}};
        const IntSetting &read = *settings.value(setting);
        TempSettings temp;
        // An invalid QVariant means the row stores nothing, so the key stays absent.
        if (stored.isValid())
            temp.set(read.name(), stored);
        // Read back from the file, as a start finds it.
        QCOMPARE(read.value(QSettings()), expected);
    }

    // On/off settings: true, false, 1 or 0; other text gives the default,
    // the table's or, for the dark theme, the one its reader gives.
    void boolValue_data()
    {
        QTest::addColumn<bool>("runTime");
        QTest::addColumn<bool>("defaultOn");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        // Every mix of reader kind and default adds the same nine rows, 36 in all, named like "abc
        // (default on, given)".
        for (const bool runTime : {false, true}) {
            for (const bool on : {false, true}) {
                const QByteArray of = QByteArray(on ? " (default on" : " (default off")
                                      + (runTime ? ", given)" : ")");
                // Absent, "abc", 2 and empty text expect the default, so the expected value equals
                // `on` whatever it is.
                QTest::newRow("absent" + of) << runTime << on << QVariant() << on;
                QTest::newRow("true" + of) << runTime << on << QVariant(true) << true;
                QTest::newRow("false" + of) << runTime << on << QVariant(false) << false;
                QTest::newRow("TRUE" + of) << runTime << on << QVariant("TRUE") << true;
                QTest::newRow("1" + of) << runTime << on << QVariant(1) << true;
                QTest::newRow("0" + of) << runTime << on << QVariant("0") << false;
                QTest::newRow("abc" + of) << runTime << on << QVariant("abc") << on;
                QTest::newRow("2" + of) << runTime << on << QVariant(2) << on;
                QTest::newRow("empty" + of) << runTime << on << QVariant("") << on;
            }
        }
    }

    void boolValue()
    {
        QFETCH(bool, runTime);
        QFETCH(bool, defaultOn);
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        // LogShow is the setting whose table default is on, and TimeSync the one whose default is
        // off. The next line checks that premise before any value is read.
        const BoolSetting &read = defaultOn ? AppSettings::LogShow : AppSettings::TimeSync;
        QCOMPARE(read.defaultValue, defaultOn);
        // Rows marked given store under DarkMode's key and read it with the default passed at the
        // call, not the one from the table.
        const QString key = runTime ? AppSettings::DarkMode.name() : read.name();
        TempSettings temp;
        if (stored.isValid())
            temp.set(key, stored);
        const QSettings settings;
        QCOMPARE(runTime ? AppSettings::DarkMode.value(settings, defaultOn) : read.value(settings), expected);
    }

    // Text settings: what is stored, a list as its items joined by ", ",
    // nothing as empty.
    void textValue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("text") << QVariant("ttyS*;ttyUSB?") << "ttyS*;ttyUSB?";
        // A list stored under the key reads back as its items joined by ", ".
        QTest::newRow("line with commas") << QVariant(QStringList{"ttyS*", "ttyACM0"}) << "ttyS*, ttyACM0";
        // A stored number reads back as its decimal text.
        QTest::newRow("number") << QVariant(5) << "5";
    }

    void textValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        TempSettings temp;
        if (stored.isValid())
            temp.set(AppSettings::SerialBlackList.name(), stored);
        QCOMPARE(AppSettings::SerialBlackList.value(QSettings()), expected);
    }
};

// QTEST_MAIN creates the application object that QGuiApplication::font() in value_data needs.
QTEST_MAIN(AppSettingsTest)
#include "app_settings_test.moc"
