/*
 * Checks checkFirmwarePackage against crafted package bytes. Each data row gives the bytes, the
 * board the simulated bootloader reports and whether its status can be read. It also gives the
 * expected warning, description, image offset and status-read count. checkPackage writes the bytes
 * to a temporary file, reopens it read-only and hands it to the check with two callbacks: one
 * reads status through a SimulatedHidBootloader, the other records warnings. The rows imply a
 * 12-byte header with the description length little-endian at offset 8, then the description
 * padded to four bytes, then the image.
 */
#include "dfu_package.h"
#include "firmware_package.h"
#include "hid_bootloader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

constexpr uint32_t Board = 0x00C0FFEE;
const QByteArray Image = QByteArray::fromHex("0001020304050607");

// Overwrites the little-endian description length at offset 8 in a copy of the package and leaves
// the rest intact, so a row can claim more description than the file holds.
QByteArray withInfoLength(QByteArray package, uint32_t infoLength)
{
    qToLittleEndian<quint32>(infoLength, package.data() + 8);
    return package;
}

const QString Invalid = QStringLiteral("Firmware package is invalid");
const QString NotPackage = QStringLiteral("fw.dfu is not a firmware package");
const QString Incompatible =
    QStringLiteral("Incompatible hardware detected.\nfw.dfu firmware package is designed for a different board");

} // namespace

class DfuPackageTest : public QObject
{
    Q_OBJECT

private slots:
    void checkPackage_data();
    void checkPackage();
};

void DfuPackageTest::checkPackage_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<uint>("board");
    QTest::addColumn<bool>("statusReadable");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("info");
    QTest::addColumn<int>("imageOffset");
    QTest::addColumn<int>("statusReads");

    // An empty description and a 4-byte image give 12 header bytes plus 4, so the image starts at
    // offset 12. Every row expecting 0 status reads is rejected before the board is asked.
    const QByteArray smallest = firmwarePackage(Board, QByteArray(), Image.left(4));
    QTest::newRow("15 bytes") << smallest.left(15) << Board << true << Invalid << QString() << -1 << 0;
    QTest::newRow("16 bytes, no info") << smallest << Board << true << QString() << QString() << 12 << 1;
    QByteArray bigEndian = smallest;
    qToBigEndian<quint32>(0x424210F0, bigEndian.data());
    QTest::newRow("magic written big-endian") << bigEndian << Board << true << NotPackage << QString() << -1 << 0;
    QTest::newRow("another board") << smallest << Board + 1 << true << Incompatible << QString() << -1 << 1;
    // A failed status read gives the same incompatible-hardware warning as a mismatched board,
    // after one read.
    QTest::newRow("status unreadable") << smallest << Board << false << Incompatible << QString() << -1 << 1;

    // The 5-byte description is padded to 8, so the image begins at 12 + 8 = 20, the same offset
    // as for the unpadded 8-byte one below.
    QTest::newRow("info length 5, padded")
        << firmwarePackage(Board, "YWJj=", Image) << Board << true << QString() << "abc" << 20 << 1;
    QTest::newRow("info length 8, no padding")
        << firmwarePackage(Board, "YWJjZGVm", Image) << Board << true << QString() << "abcdef" << 20 << 1;
    // The decoded text stops at the first NUL, but all 12 encoded characters are still skipped, so
    // the image starts at 12 + 12 = 24.
    QTest::newRow("info ends at NUL")
        << firmwarePackage(Board, QByteArray("abc\0xyz", 7).toBase64(), Image) << Board << true << QString() << "abc"
        << 24 << 1;
    // Only padding: the description comes out empty, yet its 4 bytes are still skipped and the
    // image starts at 16.
    QTest::newRow("info decodes to nothing")
        << firmwarePackage(Board, "====", Image) << Board << true << QString() << QString() << 16 << 1;

    const QByteArray withInfo = firmwarePackage(Board, "YWJjZGVm", Image);
    QTest::newRow("info past the end")
        << withInfoLength(withInfo, 100) << Board << true << Invalid << QString() << -1 << 0;
    // 0xFFFFFFFD plus the 12-byte header, or rounded up to a multiple of four, overflows 32 bits;
    // the row expects rejection, not a wrapped small offset.
    QTest::newRow("info length near 4 GiB")
        << withInfoLength(withInfo, 0xFFFFFFFDu) << Board << true << Invalid << QString() << -1 << 0;
    // A description that runs to the end of the file and leaves no image is rejected.
    QTest::newRow("empty image, info to the end")
        << firmwarePackage(Board, "YWJjZGVm", QByteArray()) << Board << true << Invalid << QString() << -1 << 0;
    // The description is a version text: a few KiB at most, whatever the
    // header claims.
    const QByteArray longest = QByteArray(DfuPackageHeader::MaxInfoLength / 4 * 3, 'v').toBase64();
    // MaxInfoLength/4*3 bytes encode to at most MaxInfoLength characters, which is the largest
    // description accepted; the row below adds four characters to go over it.
    QTest::newRow("info at the bound") << firmwarePackage(Board, longest, Image) << Board << true << QString()
                                       << QString(longest.size() / 4 * 3, 'v') << 12 + longest.size() << 1;
    QTest::newRow("info over the bound")
        << firmwarePackage(Board, longest + "YWJj", Image) << Board << true << Invalid << QString() << -1 << 0;
    QTest::newRow("info with markup stays text")
        << firmwarePackage(Board, QByteArray("<b>x</b> & y").toBase64(), Image) << Board << true << QString()
        << "<b>x</b> & y" << 28 << 1;
    QByteArray huge = firmwarePackage(Board, QByteArray(), Image);
    // One byte past MaxFileSize; this is rejected with no status read.
    huge.resize(int(DfuPackageHeader::MaxFileSize) + 1);
    QTest::newRow("larger than any bootloader takes") << huge << Board << true << Invalid << QString() << -1 << 0;
    QTest::newRow("empty image, padding to the end")
        << firmwarePackage(Board, "YWJj=", QByteArray()) << Board << true << Invalid << QString() << -1 << 0;
}

void DfuPackageTest::checkPackage()
{
    QFETCH(QByteArray, package);
    QFETCH(uint, board);
    QFETCH(bool, statusReadable);
    QFETCH(QString, warning);
    QFETCH(int, imageOffset);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("fw.dfu")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(package), qint64(package.size()));
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));

    SimulatedHidBootloader bootloader;
    bootloader.status.hardwareId = board;
    bootloader.failFeatureReads = !statusReadable;
    QStringList warnings;
    bool openAtWarning = false;
    FirmwarePackage checked;
    // Sentinel value: a rejected package must leave both the info and the image fields untouched.
    checked.info = QStringLiteral("unset");
    const bool accepted = checkFirmwarePackage(
        file, &checked, [&](DFUStatus *status) { return getStatus(&bootloader, status); },
        [&](const QString &message) {
            warnings.append(message);
            // Notes whether the file was still open when any warning arrived.
            openAtWarning = openAtWarning || file.isOpen();
        });

    QCOMPARE(accepted, warning.isEmpty());
    QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
    // Counts the status requests the bootloader saw, which shows whether the board was asked
    // before the bytes were judged.
    QTEST(int(bootloader.featureReads.size()), "statusReads");
    // Read once and closed, before a warning box could run its event loop.
    QVERIFY(!openAtWarning);
    QVERIFY(!file.isOpen());
    if (!accepted) {
        QCOMPARE(checked.info, QStringLiteral("unset"));
        QVERIFY(checked.image.isEmpty());
        return;
    }
    QTEST(checked.info, "info");
    QCOMPARE(checked.image, package.mid(imageOffset));
}

QTEST_GUILESS_MAIN(DfuPackageTest)
#include "dfu_package_test.moc"
