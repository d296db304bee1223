// Writing a whole file: a write the system takes only in part (a nearly full
// disk, a file size limit) keeps the old file byte for byte and names the
// system's reason.

#include "failing_writes.h"
#include "file_bytes.h"
#include "whole_file_writer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

class WholeFileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void failedWriteKeepsOldFileAndNamesReason_data()
    {
        QTest::addColumn<int>("error"); // ENOSPC: a nearly full disk; EFBIG: a file size limit
        QTest::addColumn<int>("room");  // the bytes the new file gets
        QTest::addColumn<int>("size");  // the bytes written
        // Qt's write buffer takes 16 KiB; more goes to the system at once.
        QTest::newRow("no space, a small file") << ENOSPC << 10 << 100;
        QTest::newRow("no space, a file past the write buffer") << ENOSPC << 20000 << 256 * 1024;
        QTest::newRow("file size limit, a small file") << EFBIG << 16 << 100;
        QTest::newRow("file size limit, a file past the write buffer") << EFBIG << 20000 << 256 * 1024;
    }

    void failedWriteKeepsOldFileAndNamesReason()
    {
        QFETCH(int, error);
        QFETCH(int, room);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("main.kos");
        const QByteArray old = "var main() {\n    return 0;\n}\n";
        writeBytes(path, old);

        QString reason;
        bool written = false;
        {
            const FailingWrites failing(error, dir.path(), room);
            QVERIFY(failing.active());
            written = writeWholeFile(path, QByteArray(size, 'k'), &reason);
        }

        QVERIFY(!written);
        QCOMPARE(reason, qt_error_string(error));
        QCOMPARE(readBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"main.kos"});
    }
};

QTEST_GUILESS_MAIN(WholeFileWriterTest)
#include "whole_file_writer_test.moc"
