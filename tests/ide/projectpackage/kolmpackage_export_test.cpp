/*
 * Exercises KolmPackageExport end to end. Each test builds a project with PackageFixture, makes
 * the export from it and a package name, calls writeTo, and reads the archive back with readZip to
 * check entry order, data, ZIP flags and the messages log. The export's entries() list is compared
 * with what lands in the archive, so the planned and the written contents must agree. Each failure
 * case (a vanished source, a cancel, an unwritable target, writes cut short by FailingWrites)
 * checks that an older p.zip keeps its bytes and that nothing else is left in its folder.
 * initTestCase runs once before all tests, and the EFBIG rows rely on it.
 */
#include <QtTest>

#include <QRandomGenerator>

#include <cerrno>

#include "failing_writes.h"
#include "file_size_signal.h"
#include "kolmpackageexport.h"
#include "kolmpackageprogress.h"
#include "package_fixture.h"
#include "zip_reader.h"

namespace {

// Decodes each entry name from UTF-8 and keeps the order readZip returned, so a test can compare
// the archive's sequence with a plain string list.
QStringList names(const QList<ZipEntry>& entries)
{
    QStringList list;
    for (const ZipEntry& entry : entries)
        list.append(QString::fromUtf8(entry.name));
    return list;
}

// The fixed seed 40 gives the same bytes on every run, and bounded(256) yields 0 to 255, each
// stored as a char. Random data barely compresses, so a 512 KiB file still makes an archive far
// larger than the 64 KiB write limit used below.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(40);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

} // namespace

// Each private slot is one QtTest case; a slot ending in _data supplies the rows that QFETCH reads
// in the slot of the same name.
class KolmPackageExportTest : public QObject
{
    Q_OBJECT

private slots:
    // As the programs do: a write past a lowered file size limit fails.
    void initTestCase() { ignoreFileSizeSignal(); }

    // With no project, the constructor itself logs the error before writeTo is called; writeTo
    // then fails without creating the archive.
    void noProjectLogsAndWritesNothing()
    {
        PackageFixture fixture;
        KolmPackageExport package(nullptr, QString());
        QVERIFY(!package.hasProject());
        QCOMPARE(texts(package.messages()), QStringList{"E: No active project to export"});
        QVERIFY(!package.writeTo(fixture.path("p.zip")));
        QVERIFY(!QFile::exists(fixture.path("p.zip")));
    }

    // proposedPath joins the given folder and the package name with a .zip suffix: "/home/u" and
    // "p" give "/home/u/p.zip".
    void proposesNameInDirectory()
    {
        PackageFixture fixture;
        const auto project = fixture.load();
        QVERIFY(project);
        QCOMPARE(KolmPackageExport(project.get(), "p").proposedPath("/home/u"),
                 QString("/home/u/p.zip"));
    }

    // The order checked here is the manifest first, then the source files, the misc item, the
    // board package, and the project file last.
    void packsManifestFilesItemsAndProjectInOrder()
    {
        PackageFixture fixture;
        const auto project = fixture.load();
        QVERIFY(project);
        KolmPackageExport package(project.get(), "p");
        QVERIFY(package.writeTo(fixture.path("p.zip")));

        const QList<ZipEntry> entries = readZip(readBytes(fixture.path("p.zip")));
        QCOMPARE(names(entries), (QStringList{".manifest", "main.kos", "lib/util.kos",
                                              "schematic.svg", "board.kbsp", "p.kcpro"}));
        // The manifest is compact JSON naming the package and its project file, and it is compared
        // byte for byte.
        QCOMPARE(entries.first().data, QByteArray(R"({"name":"p","project":"p.kcpro"})"));
        for (const ZipEntry& entry : entries) {
            // Method 8 is ZIP deflate, so every entry is compressed, the manifest included.
            QCOMPARE(entry.method, quint16(8));
            QVERIFY(entry.flags & 0x0800);  // names in UTF-8
            // Every entry but the manifest must equal the fixture's file at the same relative
            // path.
            if (entry.name != ".manifest")
                QCOMPARE(entry.data, readBytes(fixture.proj(QString::fromUtf8(entry.name))));
        }
        // Each packed file is logged in archive order. The external note follows, because the
        // default fixture's project has an item outside it, and the success line comes last.
        QCOMPARE(texts(package.messages()),
                 (QStringList{"I: Exported main.kos", "I: Exported lib/util.kos",
                              "I: Exported schematic.svg", "I: Exported board.kbsp",
                              "I: Exported p.kcpro",
                              "I: Project p contains external files which have not been exported",
                              "I: Project p exported"}));
    }

    // Only items inside the project directory are packed; every other one
    // counts as external. The project file always comes last.
    void itemsOutsideTheProjectAreExternal_data()
    {
        // items is a JSON fragment spliced in after the files list; entries is the expected
        // entries() list, which never holds the manifest; external says whether the external note
        // is logged.
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("external");
        QTest::newRow("none") << QByteArray(R"("misc": [])") << QStringList{"main.kos", "p.kcpro"}
                              << false;
        QTest::newRow("local") << QByteArray(R"("misc": [{"name": "schematic.svg"}], "bsp": "board.kbsp")")
                               << QStringList{"main.kos", "schematic.svg", "board.kbsp", "p.kcpro"}
                               << false;
        // "../side" leaves the project folder, so this item is not packed.
        QTest::newRow("beside") << QByteArray(R"("misc": [{"name": "../side/c.kos"}])")
                                << QStringList{"main.kos", "p.kcpro"} << true;
        // The path climbs out through lib, so once normalised it lies outside the project.
        QTest::newRow("climbing") << QByteArray(R"("misc": [{"name": "lib/../../side/c.kos"}])")
                                  << QStringList{"main.kos", "p.kcpro"} << true;
        QTest::newRow("absolute elsewhere") << QByteArray(R"("misc": [{"name": "/etc/hostname"}])")
                                            << QStringList{"main.kos", "p.kcpro"} << true;
        QTest::newRow("built-in board") << QByteArray(R"("bsp": "sys://board.kbsp")")
                                        << QStringList{"main.kos", "p.kcpro"} << true;
        // A misc item with no name cannot be packed, so it counts as external.
        QTest::newRow("unnamed") << QByteArray(R"("misc": [{"type": "schematic"}])")
                                 << QStringList{"main.kos", "p.kcpro"} << true;
    }
    void itemsOutsideTheProjectAreExternal()
    {
        QFETCH(QByteArray, items);
        QFETCH(QStringList, entries);
        QFETCH(bool, external);
        PackageFixture fixture;
        // The project file is the fixed main file, followed by the row's fragment and a closing
        // brace.
        fixture.writeProjectFile(R"({"name": "p", "files": [
            {"name": "main.kos", "path": "", "flags": ["main"]}], )" + items + "}");
        const auto project = fixture.load();
        QVERIFY(project);
        KolmPackageExport package(project.get(), "p");
        QCOMPARE(package.entries(), entries);
        QVERIFY(package.writeTo(fixture.path("p.zip")));
        // mid(1) drops the manifest, which the archive holds first but entries() does not list.
        QCOMPARE(names(readZip(readBytes(fixture.path("p.zip")))).mid(1), entries);
        QCOMPARE(texts(package.messages()).contains(
                     "I: Project p contains external files which have not been exported"),
                 external);
    }

    void boardPackageByAbsolutePathInsideIsPackedRelative()
    {
        PackageFixture fixture;
        // The bsp value is the board's absolute path inside the project, and it must be stored as
        // the relative board.kbsp.
        fixture.writeProjectFile(R"({"name": "p", "files": [
            {"name": "main.kos", "path": "", "flags": ["main"]}], "bsp": ")"
                                 + fixture.proj("board.kbsp").toUtf8() + "\"}");
        const auto project = fixture.load();
        QVERIFY(project);
        QCOMPARE(KolmPackageExport(project.get(), "p").entries(),
                 (QStringList{"main.kos", "board.kbsp", "p.kcpro"}));
    }

    // The export takes what it needs when it is made, so the window may
    // close the project while its save dialog is open.
    void projectClosedBeforeWritingStillExports()
    {
        PackageFixture fixture;
        auto project = fixture.load();
        QVERIFY(project);
        KolmPackageExport package(project.get(), "p");
        // Destroying the project before writeTo shows the export no longer reads it. The count of
        // 6 is the manifest plus the five files of the default fixture.
        project.reset();
        QVERIFY(package.writeTo(fixture.path("p.zip")));
        QCOMPARE(readZip(readBytes(fixture.path("p.zip"))).size(), 6);
    }

    void unicodeNamesAreStoredAsUtf8()
    {
        PackageFixture fixture;
        const QString name = QString::fromUtf8("Grüße ✓.kos");
        writeBytes(fixture.proj(name), "int g;\n");
        fixture.writeProjectFile(R"({"name": "p", "files": [
            {"name": "main.kos", "path": "", "flags": ["main"]},
            {"name": ")" + name.toUtf8() + R"(", "path": "", "flags": []}]})");
        const auto project = fixture.load();
        QVERIFY(project);
        QVERIFY(KolmPackageExport(project.get(), "p").writeTo(fixture.path("p.zip")));
        const QList<ZipEntry> entries = readZip(readBytes(fixture.path("p.zip")));
        // Index 2 follows the manifest at 0 and main.kos at 1; the name must keep its UTF-8 bytes
        // and carry the UTF-8 flag.
        QCOMPARE(entries.at(2).name, name.toUtf8());
        QVERIFY(entries.at(2).flags & 0x0800);
    }

    void replacesAnOlderPackage()
    {
        PackageFixture fixture;
        // A larger older file must be replaced whole, so reading back finds a complete six-entry
        // archive.
        QVERIFY(writeBytes(fixture.path("p.zip"), QByteArray(100000, 'x')));
        const auto project = fixture.load();
        QVERIFY(project);
        QVERIFY(KolmPackageExport(project.get(), "p").writeTo(fixture.path("p.zip")));
        QCOMPARE(readZip(readBytes(fixture.path("p.zip"))).size(), 6);
    }

    void missingSourceStopsAndKeepsTheOlderPackage()
    {
        PackageFixture fixture;
        QVERIFY(writeBytes(fixture.path("p.zip"), "older"));
        const auto project = fixture.load();
        QVERIFY(project);
        // The source is removed after load, so the export finds it missing only while writing.
        QVERIFY(QFile::remove(fixture.proj("lib/util.kos")));
        KolmPackageExport package(project.get(), "p");
        QVERIFY(!package.writeTo(fixture.path("p.zip")));
        // main.kos was already reported when lib/util.kos failed, and no success line follows.
        QCOMPARE(texts(package.messages()),
                 (QStringList{"I: Exported main.kos",
                              "E: Export failed - cannot read source file lib/util.kos"}));
        QCOMPARE(readBytes(fixture.path("p.zip")), QByteArray("older"));
        // No other file whose name starts with p.zip, such as a partial archive, is left beside
        // it.
        QCOMPARE(QDir(fixture.path("")).entryList({"p.zip*"}, QDir::Files), QStringList{"p.zip"});
    }

    // A cancel stops the export and keeps the older package as it was,
    // with no temporary file beside it; the progress counts to its total.
    void cancelKeepsTheOlderPackage()
    {
        PackageFixture fixture;
        const auto project = fixture.load();
        QVERIFY(project);
        QVERIFY(writeBytes(fixture.path("out/p.zip"), "older"));
        KolmPackageProgress progress;
        // Cancelled before writeTo starts, the export logs only the cancel.
        progress.cancel();
        KolmPackageExport package(project.get(), "p");
        QVERIFY(!package.writeTo(fixture.path("out/p.zip"), &progress));
        QCOMPARE(texts(package.messages()), QStringList{"I: Export cancelled"});
        // Hidden is included so that a dot-named leftover would also show.
        QCOMPARE(QDir(fixture.path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"p.zip"});
        QCOMPARE(readBytes(fixture.path("out/p.zip")), QByteArray("older"));

        KolmPackageProgress counted;
        QVERIFY(KolmPackageExport(project.get(), "p").writeTo(fixture.path("out/p.zip"), &counted));
        // On a successful run, a fresh progress ends with done equal to a nonzero total.
        QVERIFY(counted.total() > 0);
        QCOMPARE(counted.done(), counted.total());
    }

    // An archive that cannot be made where it was asked for names the
    // system's reason, and nothing is left there.
    void unwritablePathIsReported_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("error");
        // ENOENT: the parent folder is missing. ENOTDIR: main.kos is a file standing where a
        // folder is needed.
        QTest::newRow("a folder that does not exist") << "missing/dir/p.zip" << ENOENT;
        QTest::newRow("a file in the folder's place") << "main.kos/p.zip" << ENOTDIR;
    }

    void unwritablePathIsReported()
    {
        QFETCH(QString, target);
        QFETCH(int, error);
        PackageFixture fixture;
        const auto project = fixture.load();
        QVERIFY(project);
        const QString path = fixture.proj(target);
        // The project folder's listing must match before and after, so no parent folder or partial
        // file was made.
        const QStringList before = QDir(fixture.proj("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        KolmPackageExport package(project.get(), "p");
        QVERIFY(!package.writeTo(path));
        QCOMPARE(texts(package.messages()),
                 QStringList{"E: Export failed - cannot write to " + path + ": " + qt_error_string(error)});
        QCOMPARE(QDir(fixture.proj("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // A write that fails part way (a nearly full disk, a file size limit)
    // names the system's reason, reports no success and leaves the older
    // package as it was.
    void writeFailureKeepsTheOlderPackage_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("no space") << ENOSPC;
        QTest::newRow("file size limit") << EFBIG;
    }

    void writeFailureKeepsTheOlderPackage()
    {
        QFETCH(int, error);
        PackageFixture fixture;
        // 512 KiB of random bytes keeps the archive well past the 64 KiB limit, so the write fails
        // part way through.
        QVERIFY(writeBytes(fixture.proj("main.kos"), randomBytes(512 * 1024)));
        QVERIFY(writeBytes(fixture.path("p.zip"), "older"));
        const auto project = fixture.load();
        QVERIFY(project);
        KolmPackageExport package(project.get(), "p");
        {
            // FailingWrites lives only in this block, around this one writeTo.
            const FailingWrites failing(error, fixture.path(""), 64 * 1024);
            QVERIFY(failing.active());
            QVERIFY(!package.writeTo(fixture.path("p.zip")));
        }
        const QStringList log = texts(package.messages());
        // The last message names the archive write and the text of the injected error.
        QCOMPARE(log.last(), "E: Export failed - cannot write to archive: " + qt_error_string(error));
        QVERIFY(!log.contains("I: Project p exported"));
        QCOMPARE(readBytes(fixture.path("p.zip")), QByteArray("older"));
        QCOMPARE(QDir(fixture.path("")).entryList({"p.zip*"}, QDir::Files), QStringList{"p.zip"});
    }
};

QTEST_GUILESS_MAIN(KolmPackageExportTest)
#include "kolmpackage_export_test.moc"
