// Writing a whole file: a write the system takes only in part (a nearly full
// disk, a file size limit) keeps the old file byte for byte and names the
// system's reason, also where the file is written in place.

#include "failing_writes.h"
#include "file_bytes.h"
#include "file_size_signal.h"
#include "read_only_folder.h"
#include "whole_file_writer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

class WholeFileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    // As the programs do: a write past a lowered file size limit fails.
    void initTestCase() { ignoreFileSizeSignal(); }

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

    // A writable file in a folder that takes no new file is written in
    // place. Bytes it holds are written over without new room; a longer
    // text needs room past them.
    void inPlace_data()
    {
        QTest::addColumn<int>("error");     // ENOSPC: a nearly full disk; EFBIG: a file size limit
        QTest::addColumn<int>("room");      // the bytes the file may grow by, or the file size limit
        QTest::addColumn<bool>("reserves"); // room can be reserved ahead on the full disk
        QTest::addColumn<int>("size");      // the bytes written; the old file holds 25,649
        QTest::addColumn<bool>("written");
        const int old = 25649;
        QTest::newRow("no space, a longer text") << ENOSPC << 8 << true << old + 100 << false;
        QTest::newRow("no space, a longer text past the write buffer") << ENOSPC << 8 << true << 256 * 1024 << false;
        QTest::newRow("no space that can be reserved ahead, a longer text")
            << ENOSPC << 8 << false << old + 100 << false;
        QTest::newRow("no space that can be reserved ahead, nothing left") << ENOSPC << 0 << false << old + 1 << false;
        QTest::newRow("no space, a text as long") << ENOSPC << 0 << false << old << true;
        QTest::newRow("no space, a shorter text") << ENOSPC << 0 << false << 100 << true;
        QTest::newRow("file size limit at the old size, a longer text") << EFBIG << old << true << old + 100 << false;
        QTest::newRow("file size limit, a longer text past the write buffer")
            << EFBIG << old + 20000 << true << 256 * 1024 << false;
    }

    void inPlace()
    {
        QFETCH(int, error);
        QFETCH(int, room);
        QFETCH(bool, reserves);
        QFETCH(int, size);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("main.kos");
        QByteArray old;
        for (int line = 0; old.size() < 25649; ++line)
            old += QByteArray::number(line).rightJustified(24, ' ') + '\n';
        old.resize(25649);
        writeBytes(path, old);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
        const QByteArray text(size, 'n');

        QString reason;
        bool done = false;
        {
            const FailingWrites failing(error, dir.path(), std::size_t(room), reserves);
            QVERIFY(failing.active());
            const ReadOnlyFolder folder(QFile::encodeName(dir.path()).toStdString());
            QVERIFY(folder.active());
            QVERIFY(!QFile(dir.filePath("probe")).open(QIODevice::WriteOnly));
            done = writeWholeFile(path, text, &reason, true);
        }

        QCOMPARE(done, written);
        QCOMPARE(readBytes(path), written ? text : old);
        QCOMPARE(reason, written ? QString() : qt_error_string(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"main.kos"});
    }
};

QTEST_GUILESS_MAIN(WholeFileWriterTest)
#include "whole_file_writer_test.moc"
