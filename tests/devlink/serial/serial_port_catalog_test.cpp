// The serial ports a blacklist names: semicolon-separated entries matched
// against whole port names, "*" and "?" the only wildcards.

#include "serial_port_catalog.h"

#include <QtTest>

class SerialPortCatalogTest : public QObject
{
    Q_OBJECT

private slots:
    // The "left" column is true when the port is named by the blacklist and so left out. "*"
    // matches any run of characters, none included, and "?" matches exactly one. An entry must
    // match the whole name and letter case counts.
    void blackListed_data()
    {
        QTest::addColumn<QString>("blackList");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("left");

        QTest::newRow("empty list") << "" << "ttyS0" << false;
        QTest::newRow("star") << "ttyS*" << "ttyS0" << true;
        QTest::newRow("star, several characters") << "ttyS*" << "ttyS12" << true;
        QTest::newRow("star, none") << "ttyS*" << "ttyS" << true;
        QTest::newRow("star, other prefix") << "ttyS*" << "ttyACM0" << false;
        QTest::newRow("star alone") << "*" << "ttyACM0" << true;
        QTest::newRow("question mark, one character") << "ttyUSB?" << "ttyUSB1" << true;
        QTest::newRow("question mark, two characters") << "ttyUSB?" << "ttyUSB10" << false;
        QTest::newRow("question mark, none") << "ttyUSB?" << "ttyUSB" << false;
        QTest::newRow("whole name only") << "ttyS" << "ttyS0" << false;
        QTest::newRow("no match inside a name") << "S0" << "ttyS0" << false;
        QTest::newRow("exact name") << "ttyACM0" << "ttyACM0" << true;
        QTest::newRow("second entry") << "ttyS*;ttyACM0" << "ttyACM0" << true;
        QTest::newRow("blanks around entries") << " ttyS1 ; ttyACM0 " << "ttyACM0" << true;
        // Blank and empty entries are skipped: they neither break the list nor match a port, as
        // the row after shows.
        QTest::newRow("empty entries") << ";;ttyACM0;" << "ttyACM0" << true;
        QTest::newRow("empty entries match nothing") << ";;" << "ttyACM0" << false;
        QTest::newRow("letter case counts") << "TTYS*" << "ttyS0" << false;
        // Characters that are special in regular expressions are matched as themselves; only "*"
        // and "?" are wildcards.
        QTest::newRow("dot is a dot") << "tty.*" << "ttyS0" << false;
        QTest::newRow("brackets are brackets") << "ttyS[0]" << "ttyS0" << false;
        QTest::newRow("bracketed name") << "ttyS[0]" << "ttyS[0]" << true;
        // Only a semicolon separates entries, so "ttyS0, ttyACM0" is one entry that matches
        // neither port.
        QTest::newRow("commas do not separate") << "ttyS0, ttyACM0" << "ttyACM0" << false;
    }

    void blackListed()
    {
        QFETCH(QString, blackList);
        QFETCH(QString, port);
        // QTEST checks the result against the "left" column of the current row.
        QTEST(serial_port_catalog::blackListed(blackList, port), "left");
    }
};

QTEST_GUILESS_MAIN(SerialPortCatalogTest)
#include "serial_port_catalog_test.moc"
