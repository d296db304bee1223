/*
 * Exercises KolmPackageImport. Archives built with ZipBuilder, or written by KolmPackageExport,
 * are saved as root/in.zip; open() reads the package description, extractTo unpacks into a target,
 * and the messages() log is checked. m_root is a temporary folder that init empties before every
 * test and seeds with outside/keep.txt, which escaping entries would reach. The helpers build on
 * each other: importPackage runs open and extractTo; failsLeavingNothing snapshots every entry
 * under root around a failing extract; correctedImportsIntoTheDefaultFolder then shows that a good
 * package still lands in docs/p. Tests cover refusals made before any write, failures and cancels
 * during writing that must undo what was written, and how names and descriptions are read.
 */
#include <QtTest>

#include <cerrno>

#include "failing_writes.h"
#include "file_size_signal.h"
#include "kolmpackageexport.h"
#include "kolmpackageimport.h"
#include "kolmpackageprogress.h"
#include "package_fixture.h"
#include "zip_builder.h"

namespace {

// The description most packages use: name p and project file p.kcpro, the same bytes the export
// test expects KolmPackageExport to write.
const QByteArray kManifest = "{\"name\":\"p\",\"project\":\"p.kcpro\"}";

// Asks the import to stop once it has done `at` units of work, as the
// progress dialog's Cancel does from the window.
class CancelAfter : public KolmPackageProgress
{
public:
    explicit CancelAfter(qint64 at) : m_at(at) {}
    // The base add runs first, so done() already includes this chunk, and the cancel happens once
    // the count reaches m_at. The check runs only inside add, so a threshold of 0 needs an
    // explicit cancel before any work.
    void add(qint64 done) override
    {
        KolmPackageProgress::add(done);
        if (this->done() >= m_at)
            cancel();
    }

private:
    // The threshold, in the same units that done() counts.
    qint64 m_at;
};

} // namespace

class KolmPackageImportTest : public QObject
{
    Q_OBJECT

private:
    // root/in.zip holds the archive; root/t is the target; everything else
    // under root must stay as it was.
    QTemporaryDir m_root;

    QString path(const QString& name) const { return m_root.filePath(name); }
    // Most tests extract into root/t, and a missing t shows that nothing was made.
    QString target() const { return path("t"); }

    // Overwrites root/in.zip on every call and returns its path.
    QString package(const QByteArray& bytes) const
    {
        writeBytes(path("in.zip"), bytes);
        return path("in.zip");
    }

    // Opens and extracts into the target; the import's log in *log.
    bool importPackage(const QByteArray& bytes, QStringList* log)
    {
        KolmPackageImport importer(package(bytes));
        // The && stops after a failed open, so extractTo is attempted only on an opened package;
        // the log is taken in both cases.
        const bool ok = importer.open() && importer.extractTo(target());
        *log = texts(importer.messages());
        return ok;
    }

    // What lies under root outside the target and the package.
    QMap<QString, QByteArray> outside() const
    {
        QMap<QString, QByteArray> files = PackageFixture::files(m_root.path());
        files.remove("in.zip");
        for (const QString& name : files.keys()) {
            if (name.startsWith("t/"))
                files.remove(name);
        }
        return files;
    }

    // Every file, folder and link under root but the package, so that a
    // folder left behind shows as well as a file.
    QMap<QString, QByteArray> everything() const
    {
        // A link is recorded by its target before the isDir test, which would also be true for a
        // link to a folder, so a changed or added link shows. Names are relative to root.
        QMap<QString, QByteArray> found;
        QDirIterator it(m_root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QString name = QDir(m_root.path()).relativeFilePath(info.filePath());
            if (info.isSymLink())
                found.insert(name, "link to " + info.symLinkTarget().toUtf8());
            else if (info.isDir())
                found.insert(name, "folder");
            else
                found.insert(name, readBytes(info.filePath()));
        }
        // in.zip is dropped because package() rewrites it between snapshots.
        found.remove("in.zip");
        return found;
    }

    // Imports a package that must fail into `into`, else into its default
    // folder below root/docs, which the import then makes; afterwards
    // everything under root is as it was. The import's log in *log.
    void failsLeavingNothing(const QByteArray& bytes, QStringList* log, const QString& into = QString())
    {
        // The snapshot is taken before package() writes in.zip, and everything() leaves in.zip
        // out, so only the import's effects can differ.
        const QMap<QString, QByteArray> before = everything();
        KolmPackageImport importer(package(bytes));
        QVERIFY(importer.open());
        // An empty into selects the default target under root/docs. docs does not exist yet, so a
        // failed import must remove docs again for the final comparison to hold.
        const QString target = into.isEmpty() ? importer.defaultTarget(path("docs")) : into;
        QVERIFY(!target.isEmpty());
        // A QVERIFY here ends only this helper, so callers check QTest::currentTestFailed before
        // going on.
        QVERIFY(!importer.extractTo(target));
        *log = texts(importer.messages());
        QCOMPARE(everything(), before);
    }

    // After a failed import the corrected package goes into the default
    // folder, without asking for another.
    void correctedImportsIntoTheDefaultFolder(const QByteArray& bytes)
    {
        KolmPackageImport importer(package(bytes));
        QVERIFY(importer.open());
        // Being offered docs/p again shows that the failed import left nothing at that path.
        QCOMPARE(importer.defaultTarget(path("docs")), path("docs/p"));
        QVERIFY(importer.extractTo(path("docs/p")));
        QCOMPARE(importer.projectFile(), path("docs/p/p.kcpro"));
    }

private slots:
    // As the programs do: a write past a lowered file size limit fails.
    void initTestCase() { ignoreFileSizeSignal(); }

    void init()
    {
        // init runs before every test function and every data row, so each starts from an empty
        // root holding only outside/keep.txt.
        QDir(m_root.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_root.path()));
        QVERIFY(writeBytes(path("outside/keep.txt"), "keep"));
    }

    void exportedProjectRoundTripsByteForByte()
    {
        PackageFixture fixture;
        // The project file is written by hand, so its content is fixed, and the real export then
        // writes the package the import must read.
        fixture.writeProjectFile(R"({"name": "p", "files": [
            {"name": "main.kos", "path": "", "flags": ["main"]},
            {"name": "util.kos", "path": "lib", "flags": []}],
            "misc": [{"name": "schematic.svg", "type": "schematic"}],
            "bsp": "board.kbsp"})");
        const auto project = fixture.load();
        QVERIFY(project);
        QVERIFY(KolmPackageExport(project.get(), "p").writeTo(path("in.zip")));

        KolmPackageImport importer(path("in.zip"));
        QVERIFY(importer.open());
        QCOMPARE(importer.name(), QString("p"));
        QCOMPARE(importer.project(), QString("p.kcpro"));
        // defaultTarget is the base folder joined with the package name.
        QCOMPARE(importer.defaultTarget(path("docs")), path("docs") + "/p");
        QVERIFY(importer.extractTo(path("docs/p")));
        QCOMPARE(importer.projectFile(), path("docs/p/p.kcpro"));

        // Every file in the project folder, contents included, must reappear under docs/p.
        QMap<QString, QByteArray> expected = PackageFixture::files(fixture.path("proj"));
        QCOMPARE(PackageFixture::files(path("docs/p")), expected);
        // One line per file, naming the package, in archive order, then the success line.
        QCOMPARE(texts(importer.messages()),
                 (QStringList{"I: Imported main.kos from p", "I: Imported lib/util.kos from p",
                              "I: Imported schematic.svg from p", "I: Imported board.kbsp from p",
                              "I: Imported p.kcpro from p", "I: Successfully imported project p"}));
        // The imported project loads where it landed.
        KolmProject imported;
        // Loading the new project file with KolmProject shows the unpacked project works where it
        // landed.
        QVERIFY(imported.load(importer.projectFile()));
    }

    void fileInSubdirectoriesWithoutDirectoryEntries()
    {
        QStringList log;
        // There is no entry for lib or lib/deep, so extractTo must make the parent folders itself.
        QVERIFY(importPackage(ZipBuilder().manifest(kManifest).add("lib/deep/x.kos", "x")
                           .add("p.kcpro", "{}").bytes(), &log));
        QCOMPARE(readBytes(target() + "/lib/deep/x.kos"), QByteArray("x"));
    }

    void directoryEntriesAreCreated()
    {
        QStringList log;
        // empty/ holds no files, so only its directory entry makes that folder.
        QVERIFY(importPackage(ZipBuilder().manifest(kManifest).add("empty/", "").add("sub/", "")
                           .add("sub/x", "x").add("p.kcpro", "{}").bytes(), &log));
        QVERIFY(QFileInfo(target() + "/empty").isDir());
        QCOMPARE(readBytes(target() + "/sub/x"), QByteArray("x"));
        QVERIFY(!log.join('\n').contains("empty"));  // directories are not logged
    }

    // An import never replaces a file: a package with a file of the same
    // name as one in the target is refused before anything is written.
    void existingFilesAreNeverReplaced_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::newRow("at the top") << "main.kos";
        QTest::newRow("in a folder") << "lib/util.kos";
        QTest::newRow("a link inside the target") << "link.kos";
    }
    void existingFilesAreNeverReplaced()
    {
        QFETCH(QString, existing);
        // The target holds two files and link.kos, a link to main.kos, so each row's name clashes
        // with something already there.
        QVERIFY(writeBytes(target() + "/main.kos", "old main"));
        QVERIFY(writeBytes(target() + "/lib/util.kos", "old util"));
        QVERIFY(QFile::link(target() + "/main.kos", target() + "/link.kos"));
        const QMap<QString, QByteArray> before = PackageFixture::files(target());
        QStringList log;
        // new.kos and lib/ come before the clashing entry; the unchanged target shows that neither
        // was written before the refusal.
        QVERIFY(!importPackage(ZipBuilder().manifest(kManifest).add("new.kos", "new").add("lib/", "")
                               .add(existing.toUtf8(), "new").add("p.kcpro", "{}").bytes(), &log));
        // The refusal is the only message, and it quotes the clashing path with native separators.
        QCOMPARE(log, QStringList{"E: Import refused - " + QDir::toNativeSeparators(target() + "/" + existing)
                                  + " already exists; import into an empty or new folder"});
        QCOMPARE(PackageFixture::files(target()), before);
    }

    // Past a bound the package is refused from its directory alone, before
    // anything is written; within the bounds it is unpacked.
    void boundsAreCheckedBeforeWriting_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("refusal");
        const QString in = path("in.zip");
        ZipBuilder many;
        many.manifest(kManifest);
        // maxEntries files plus the manifest make one entry too many, so the description counts
        // toward the limit.
        for (int i = 0; i < KolmPackageImport::maxEntries; ++i)
            many.add("f" + QByteArray::number(i), "");
        // One entry of 258 MiB of zeros passes the 256 MiB total on its own; first.kos before it
        // must not be written either.
        QTest::newRow("one entry of zeros past the total")
            << ZipBuilder().manifest(kManifest).add("first.kos", "1").addZeros("bomb.bin", 258u << 20).bytes()
            << "Import refused - " + in + " would unpack to more than 256 MiB";
        // Two 129 MiB entries are each below the total but add up to 258 MiB.
        QTest::newRow("entries that add up past the total")
            << ZipBuilder().manifest(kManifest).addZeros("a.bin", 129u << 20).addZeros("b.bin", 129u << 20).bytes()
            << "Import refused - " + in + " would unpack to more than 256 MiB";
        // 20 MiB of zeros stays under the total, so only the growth ratio refuses it.
        QTest::newRow("zeros that grow past the ratio")
            << ZipBuilder().manifest(kManifest).add("p.kcpro", "{}").addZeros("zeros.bin", 20u << 20).bytes()
            << "Import refused - " + in + " would grow more than 200 times when unpacked";
        QTest::newRow("more entries than allowed (with the description)")
            << many.bytes() << "Import refused - " + in + " holds more than 10000 files";
        // This row must import, so the ratio is not applied to a package this small.
        QTest::newRow("small zeros below the ratio's floor")
            << ZipBuilder().manifest(kManifest).add("p.kcpro", "{}").addZeros("zeros.bin", 512u << 10).bytes()
            << QString();
    }
    void boundsAreCheckedBeforeWriting()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, refusal);
        QStringList log;
        const bool imported = importPackage(package, &log);
        // An empty refusal marks the row that must import, and its zeros are read back in full.
        if (refusal.isEmpty()) {
            QVERIFY2(imported, qPrintable(log.join('\n')));
            QCOMPARE(readBytes(target() + "/zeros.bin"), QByteArray(512 << 10, '\0'));
            return;
        }
        QVERIFY(!imported);
        QCOMPARE(log, QStringList{"E: " + refusal});
        // A refused package never creates the target folder.
        QVERIFY(!QFileInfo::exists(target()));
    }

    // A cancel part way removes every file and folder the import made, the
    // target's missing parents too, and leaves what was there before.
    void cancelLeavesNothing_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<qint64>("cancelAt");
        // Four 1 MiB files come in the order a.kos, lib/b.kos, lib/deep/c.kos, d.kos. The row
        // names place 2 MiB + 10 in the third file and 3 MiB + 10 in d.kos.
        QTest::newRow("new target, in the third file") << false << qint64(2 * (1 << 20) + 10);
        QTest::newRow("new target, before the first byte") << false << qint64(0);
        QTest::newRow("existing target, in the last file") << true << qint64(3 * (1 << 20) + 10);
    }
    void cancelLeavesNothing()
    {
        QFETCH(bool, targetExists);
        QFETCH(qint64, cancelAt);
        // A new target lies two levels below t, so t itself and t/new must be removed as well.
        const QString into = targetExists ? target() : target() + "/new/deeper";
        if (targetExists)
            QVERIFY(writeBytes(target() + "/keep.txt", "keep"));
        const QByteArray mega(1 << 20, 'x');
        KolmPackageImport importer(package(ZipBuilder().manifest(kManifest).add("a.kos", mega).add("lib/", "")
                                               .add("lib/b.kos", mega).add("lib/deep/c.kos", mega)
                                               .add("d.kos", mega).add("p.kcpro", "{}").bytes()));
        // Taken after in.zip is written, so only the import's own files could differ.
        const QMap<QString, QByteArray> before = PackageFixture::files(m_root.path());
        QVERIFY(importer.open());
        CancelAfter progress(cancelAt);
        // CancelAfter checks only inside add, so the zero row cancels before any work.
        if (cancelAt == 0)
            progress.cancel();
        QVERIFY(!importer.extractTo(into, &progress));
        QCOMPARE(texts(importer.messages()).last(), QString("I: Import cancelled"));
        // Comparing keys shows that no file was added or removed, and the next line covers the
        // folder t itself.
        QCOMPARE(PackageFixture::files(m_root.path()).keys(), before.keys());
        QCOMPARE(QFileInfo::exists(target()), targetExists);
        if (targetExists)
            QCOMPARE(QDir(target()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{"keep.txt"});
    }

    // A name that holds a NUL is logged whole, the NUL shown as "\0".
    void nulInANameIsShownEscaped()
    {
        QStringList log;
        // The name is 18 bytes with a NUL after ok.txt; giving the length keeps the bytes past the
        // NUL.
        QVERIFY(!importPackage(ZipBuilder().manifest(kManifest).add(QByteArray("ok.txt\0/../../evil", 18), "x")
                               .bytes(), &log));
        // The logged name shows the NUL as a backslash and a zero and keeps the rest, so the whole
        // entry is visible.
        QCOMPARE(log, QStringList{"E: Import failed - invalid entry ok.txt\\0/../../evil"});
    }

    // Each of these names would write outside the target, or is no name:
    // the import is refused with the entry named before anything is
    // written, the entries before it included; the corrected package then
    // imports into the default folder.
    void hostileEntryNamesWriteNothingOutside_data()
    {
        QTest::addColumn<QByteArray>("name");
        // The rows cover parent steps, backslash separators, absolute paths under root, the root
        // itself, a drive letter, and names that resolve to the target itself.
        QTest::newRow("parent") << QByteArray("../evil");
        QTest::newRow("parent of parent") << QByteArray("../../evil");
        QTest::newRow("climbing from a folder") << QByteArray("lib/../../outside/keep.txt");
        QTest::newRow("parent directory entry") << QByteArray("../evil/");
        QTest::newRow("windows parent") << QByteArray("..\\outside\\keep.txt");
        // This absolute name points at outside/keep.txt, which the comparison in
        // failsLeavingNothing watches.
        QTest::newRow("absolute") << path("outside/keep.txt").toUtf8();
        QTest::newRow("absolute directory") << path("outside/new/").toUtf8();
        QTest::newRow("root") << QByteArray("/");
        QTest::newRow("drive") << QByteArray("C:/evil");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("the target itself") << QByteArray(".");
        // 13 bytes with the NUL after a; giving the length keeps the climbing tail.
        QTest::newRow("nul in name") << QByteArray("a\0/../../evil", 13);
    }
    void hostileEntryNamesWriteNothingOutside()
    {
        QFETCH(QByteArray, name);
        QStringList log;
        // first.kos comes before the bad entry, so its absence after the failure shows the check
        // runs before any write.
        failsLeavingNothing(ZipBuilder().manifest(kManifest).add("first.kos", "1").add(name, "evil")
                                .add("p.kcpro", "{}").bytes(), &log);
        // failsLeavingNothing stops only itself on a failed check, so the test returns here.
        if (QTest::currentTestFailed())
            return;
        // A single message means first.kos was never reported as imported.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.last().startsWith("E: Import failed - invalid entry "), qPrintable(log.last()));
        correctedImportsIntoTheDefaultFolder(
            ZipBuilder().manifest(kManifest).add("first.kos", "1").add("p.kcpro", "{}").bytes());
    }

    // Names that clash with each other are refused before anything is
    // written: a file named twice, or one path both a file and a folder.
    void clashingNamesAreRefusedBeforeWriting_data()
    {
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<QString>("refusal");
        const QString twice = "Import refused - the package holds %1 more than once";
        const QString both = "Import refused - the package holds %1 both as a file and as a folder";
        QTest::newRow("a file twice") << QByteArrayList{"main.kos", "main.kos"} << twice.arg("main.kos");
        // lib//./a.kos normalises to lib/a.kos, and the refusal quotes the normalised name.
        QTest::newRow("a file twice, spelt differently")
            << QByteArrayList{"lib/a.kos", "lib//./a.kos"} << twice.arg("lib/a.kos");
        QTest::newRow("a file, then a file in it") << QByteArrayList{"x", "x/y"} << both.arg("x");
        // x/y/z makes x/y a folder, so a later file x/y clashes with it; the refusal names the
        // shared path.
        QTest::newRow("a file in a folder, then the folder as a file")
            << QByteArrayList{"x/y/z", "x/y"} << both.arg("x/y");
        QTest::newRow("a folder entry, then a file") << QByteArrayList{"x/", "x"} << both.arg("x");
        QTest::newRow("a file, then a folder entry") << QByteArrayList{"x", "x/"} << both.arg("x");
    }
    void clashingNamesAreRefusedBeforeWriting()
    {
        QFETCH(QByteArrayList, names);
        QFETCH(QString, refusal);
        ZipBuilder faulty;
        // first.kos comes first and p.kcpro last, with the clashing names between them.
        faulty.manifest(kManifest).add("first.kos", "1");
        for (const QByteArray& name : names)
            faulty.add(name, "data");
        QStringList log;
        failsLeavingNothing(faulty.add("p.kcpro", "{}").bytes(), &log);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(log, QStringList{"E: " + refusal});
        // The corrected package keeps only the first of the clashing names, which imports fine on
        // its own.
        correctedImportsIntoTheDefaultFolder(
            ZipBuilder().manifest(kManifest).add("first.kos", "1").add(names.first(), "data")
                .add("p.kcpro", "{}").bytes());
    }

    // A link already in the target must not carry an entry out of it: the
    // import is refused before anything is written, saying which link.
    void linksInTheTargetAreNotFollowedOutside_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("link");
        QTest::newRow("a file in a linked folder") << QByteArray("lib/x.kos") << "lib";
        QTest::newRow("a folder in a linked folder") << QByteArray("lib/new/") << "lib";
        // No folder a exists behind the link, yet the path still passes through lib and is
        // refused.
        QTest::newRow("deeper in a linked folder") << QByteArray("lib/a/b.kos") << "lib";
        QTest::newRow("a linked file") << QByteArray("main.kos") << "main.kos";
    }
    void linksInTheTargetAreNotFollowedOutside()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, link);
        // The target is made first so that the two links can be placed in it.
        QVERIFY(QDir().mkpath(target()));
        // lib leads to root/outside and main.kos to outside/keep.txt, both outside the target.
        QVERIFY(QFile::link(path("outside"), target() + "/lib"));
        QVERIFY(QFile::link(path("outside/keep.txt"), target() + "/main.kos"));
        QStringList log;
        failsLeavingNothing(ZipBuilder().manifest(kManifest).add("first.kos", "1").add(name, "evil")
                                .add("p.kcpro", "{}").bytes(), &log, target());
        // The entry name is quoted as stored, and the link with native separators.
        QCOMPARE(log, QStringList{"E: Import refused - " + name + " would be written through the link "
                                  + QDir::toNativeSeparators(target() + "/" + link)
                                  + ", which leads outside the target folder"});
    }

    void linkInsideTheTargetIsUsed()
    {
        QVERIFY(QDir().mkpath(target() + "/real"));
        // lib links to real, inside the target, so it is followed and x.kos lands in real.
        QVERIFY(QFile::link(target() + "/real", target() + "/lib"));
        QStringList log;
        QVERIFY(importPackage(ZipBuilder().manifest(kManifest).add("lib/x.kos", "x")
                           .add("p.kcpro", "{}").bytes(), &log));
        QCOMPARE(readBytes(target() + "/real/x.kos"), QByteArray("x"));
    }

    void notAPackage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("text") << QByteArray("this is no zip archive\n");
        // The first 40 bytes of a package holding only its manifest are not a readable archive.
        QTest::newRow("truncated zip") << ZipBuilder().manifest(kManifest).bytes().left(40);
        QTest::newRow("no manifest") << ZipBuilder().add("p.kcpro", "{}").bytes();
        // The description counts only at the top level of the archive.
        QTest::newRow("manifest in a folder") << ZipBuilder().add("x/.manifest", kManifest).bytes();
        QTest::newRow("empty archive") << ZipBuilder().bytes();
    }
    void notAPackage()
    {
        QFETCH(QByteArray, bytes);
        QStringList log;
        QVERIFY(!importPackage(bytes, &log));
        // Every row gives the same single message, naming the package file.
        QCOMPARE(log, QStringList{"E: " + path("in.zip") + " is not a Kolm package"});
        QVERIFY(!QFileInfo::exists(target()));
    }

    void missingPackageFile()
    {
        KolmPackageImport importer(path("nothing.zip"));
        // A missing file reads as no package, with the same message as a broken one.
        QVERIFY(!importer.open());
        QCOMPARE(texts(importer.messages()),
                 QStringList{"E: " + path("nothing.zip") + " is not a Kolm package"});
        // extractTo after a failed open also fails.
        QVERIFY(!importer.extractTo(target()));
    }

    void invalidDescription_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("string") << QByteArray("\"p\"");
        QTest::newRow("not json") << QByteArray("name=p");
        QTest::newRow("binary") << QByteArray("\xff\xfe\0\x01", 4);
        // 100000 nested arrays must be rejected like any other bad description.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') + QByteArray(100000, ']');
        // The row stays well-formed JSON with name and project, padded with a 1 MiB string, and is
        // still refused.
        QTest::newRow("huge object")
            << kManifest.left(kManifest.size() - 1) + ",\"pad\":\"" + QByteArray(1 << 20, 'x') + "\"}";
    }
    void invalidDescription()
    {
        QFETCH(QByteArray, manifest);
        QStringList log;
        // p.kcpro is present, so only the description is at fault.
        QVERIFY(!importPackage(ZipBuilder().manifest(manifest).add("p.kcpro", "{}").bytes(), &log));
        QCOMPARE(log, QStringList{"E: " + path("in.zip")
                                  + " is not a Kolm package: its description is invalid"});
        QVERIFY(!QFileInfo::exists(target()));
    }

    // Only the exact name is skipped; another spelling is a description
    // and an ordinary file at once.
    void manifestNameIgnoresCaseButOnlyTheExactNameIsSkipped()
    {
        QStringList log;
        // The description is found under .MANIFEST, so open succeeds, yet the entry is also
        // written as an ordinary file; no .manifest appears.
        QVERIFY(importPackage(ZipBuilder().add(".MANIFEST", kManifest).add("p.kcpro", "{}").bytes(), &log));
        QCOMPARE(readBytes(target() + "/.MANIFEST"), kManifest);
        QVERIFY(!QFileInfo::exists(target() + "/.manifest"));
    }

    // The default target is taken without asking only when the name is one
    // plain component and nothing is there yet.
    void defaultTarget_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fresh") << kManifest << "docs" << "docs/p";
        // docs/there and docs/file are made before each row, so those names are already taken.
        QTest::newRow("exists") << QByteArray(R"({"name":"there"})") << "docs" << "";
        QTest::newRow("a file there") << QByteArray(R"({"name":"file"})") << "docs" << "";
        QTest::newRow("no base") << kManifest << "" << "";
        QTest::newRow("no name") << QByteArray(R"({"project":"p.kcpro"})") << "docs" << "";
        QTest::newRow("name not a string") << QByteArray(R"({"name":5})") << "docs" << "";
        QTest::newRow("parent") << QByteArray(R"({"name":".."})") << "docs" << "";
        QTest::newRow("climbing") << QByteArray(R"({"name":"../x"})") << "docs" << "";
        QTest::newRow("two parts") << QByteArray(R"({"name":"a/b"})") << "docs" << "";
        QTest::newRow("absolute") << QByteArray(R"({"name":"/tmp/x"})") << "docs" << "";
        // The JSON escape puts a NUL inside the name.
        QTest::newRow("nul") << QByteArray(R"({"name":"..\u0000x"})") << "docs" << "";
    }
    void defaultTarget()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(path("docs/there")));
        QVERIFY(writeBytes(path("docs/file"), "x"));
        // A package holding only a description is enough, since defaultTarget needs no extraction.
        KolmPackageImport importer(package(ZipBuilder().manifest(manifest).bytes()));
        QVERIFY(importer.open());
        // An empty base is passed as an empty string, not as root.
        const QString resolved = base.isEmpty() ? QString() : path(base);
        QCOMPARE(importer.defaultTarget(resolved), expected.isEmpty() ? QString() : path(expected));
    }

    // A "project" that is no plain file name counts as missing, even where
    // a file of that name exists.
    void projectFileMustBeAPlainNameInTheTarget_data()
    {
        QTest::addColumn<QByteArray>("project");
        QTest::newRow("missing") << QByteArray("none.kcpro");
        QTest::newRow("parent") << QByteArray("../outside/keep.txt");
        QTest::newRow("absolute") << path("outside/keep.txt").toUtf8();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a directory") << QByteArray("lib");
    }
    void projectFileMustBeAPlainNameInTheTarget()
    {
        QFETCH(QByteArray, project);
        KolmPackageImport importer(package(
            ZipBuilder().manifest("{\"name\":\"p\",\"project\":\"" + project + "\"}")
                .add("lib/", "").add("main.kos", "x").bytes()));
        QVERIFY(importer.open());
        // Extraction runs through, but extractTo reports failure and projectFile stays empty.
        QVERIFY(!importer.extractTo(target()));
        QCOMPARE(importer.projectFile(), QString());
        QCOMPARE(texts(importer.messages()).last(),
                 "E: Project p imported, but the project file " + QString::fromUtf8(project)
                     + " does not exist");
        QCOMPARE(readBytes(target() + "/main.kos"), QByteArray("x"));  // extracted files stay
    }

    // An entry that fails once writing has begun (damaged data, a size
    // that lies, a name too deep for the file system) stops the import, and
    // what the import wrote is removed: the files before it and the folders
    // it made. A target that existed keeps what it held.
    void damagedEntryLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("flipABit");
        QTest::addColumn<int>("claimedSize");  // 0: the true size
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QString>("error");
        const QString damaged = "Import failed (package damaged) - file lib/main.kos is not readable";
        QByteArray deep;
        // 2100 levels of d/ make a 4200-byte folder path before x.kos.
        for (int level = 0; level < 2100; ++level)
            deep += "d/";
        // Each row is made twice, once into a new folder and once into a folder that already holds
        // keep.txt.
        for (const bool exists : {false, true}) {
            const QByteArray into = exists ? ", into a folder that exists" : "";
            QTest::newRow("damaged data" + into) << QByteArray("lib/main.kos") << true << 0 << exists << damaged;
            QTest::newRow("a size larger than the data" + into)
                << QByteArray("lib/main.kos") << false << 1000 << exists << damaged;
            QTest::newRow("a size smaller than the data" + into)
                << QByteArray("lib/main.kos") << false << 4 << exists << damaged;
            QTest::newRow("a name 2100 folders deep" + into)
                << deep + "x.kos" << false << 0 << exists << QString("Import failed - cannot create directory ");
        }
    }
    void damagedEntryLeavesNoFile()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, flipABit);
        QFETCH(int, claimedSize);
        QFETCH(bool, targetExists);
        QFETCH(QString, error);
        if (targetExists)
            QVERIFY(writeBytes(target() + "/keep.txt", "keep"));
        const QByteArray source = "void main() { }\n";
        // The faulty entry goes after a file and a folder that are written.
        const auto withEntry = [&](bool faulty) {
            ZipBuilder builder;
            builder.manifest(kManifest).add("first.kos", "1").add("lib/", "");
            // A nonzero claimedSize records that size for the entry in place of its true length.
            if (faulty && claimedSize)
                builder.addClaiming(name, source, quint32(claimedSize));
            else if (faulty)
                builder.add(name, source);
            QByteArray bytes = builder.add("p.kcpro", "{}").bytes();
            if (faulty && flipABit) {
                // In the first copy of the source found in the archive, the low bit of its sixth
                // byte is flipped.
                const int at = bytes.indexOf(source);
                bytes[at + 5] = char(bytes[at + 5] ^ 0x01);
            }
            return bytes;
        };
        QStringList log;
        // An existing target is passed as it is; otherwise the default docs/p is made and must
        // vanish again.
        failsLeavingNothing(withEntry(true), &log, targetExists ? target() : QString());
        if (QTest::currentTestFailed())
            return;
        // Nothing is said to be imported that the failure took back, and a
        // long path is cut as a diagnostic's quote.
        QCOMPARE(log.size(), 1);
        // The log's single line starts with the expected error, and for the deep name it stays
        // under 300 characters although the path is over 4200 bytes.
        QVERIFY2(log.last().startsWith("E: " + error), qPrintable(log.last().left(200)));
        QVERIFY2(log.last().size() < 300, qPrintable(log.last().left(400)));
        correctedImportsIntoTheDefaultFolder(withEntry(false));
    }

    // The same on a deflated entry, as the export writes them.
    void damagedDeflatedEntryIsReported()
    {
        PackageFixture fixture;
        // 200000 k characters plus end give the export a long, highly compressible file.
        QVERIFY(writeBytes(fixture.proj("main.kos"), QByteArray(200000, 'k') + "end"));
        const auto project = fixture.load();
        QVERIFY(project);
        QVERIFY(KolmPackageExport(project.get(), "p").writeTo(path("in.zip")));
        QByteArray bytes = readBytes(path("in.zip"));
        // The first match of main.kos, plus its 8 bytes and 40 more, picks the byte whose 0x20 bit
        // is flipped.
        const int at = bytes.indexOf("main.kos") + 8 + 40;  // inside its data
        bytes[at] = char(bytes[at] ^ 0x20);
        QStringList log;
        QVERIFY(!importPackage(bytes, &log));
        QCOMPARE(log.last(), QString("E: Import failed (package damaged) - file main.kos is not readable"));
        // The damaged entry leaves no partial main.kos in the target.
        QVERIFY(!QFileInfo::exists(target() + "/main.kos"));
    }

    void fileWhereADirectoryIsCannotBeWritten()
    {
        QVERIFY(QDir().mkpath(target() + "/lib"));
        QStringList log;
        // lib already exists as a folder, so the file entry lib cannot be written; only the
        // message prefix is checked, because the reason is the system's.
        QVERIFY(!importPackage(ZipBuilder().manifest(kManifest).add("lib", "x").bytes(), &log));
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith("E: Import failed - cannot write to " + target() + "/lib: "),
                 qPrintable(log.first()));
    }

    void directoryWhereAFileIsCannotBeCreated()
    {
        QVERIFY(writeBytes(target() + "/lib", "a file"));
        QStringList log;
        // lib is a file, so the folder needed for lib/x.kos cannot be made.
        QVERIFY(!importPackage(ZipBuilder().manifest(kManifest).add("lib/x.kos", "x").bytes(), &log));
        QCOMPARE(log, QStringList{"E: Import failed - cannot create directory " + target() + "/lib"});
    }

    void targetThatCannotBeCreated()
    {
        // blocked is a file, so no folder can be made beneath it; this message starts with Cannot
        // and names only the target.
        QVERIFY(writeBytes(path("blocked"), "a file"));
        KolmPackageImport importer(package(ZipBuilder().manifest(kManifest).bytes()));
        QVERIFY(importer.open());
        QVERIFY(!importer.extractTo(path("blocked/t")));
        QCOMPARE(texts(importer.messages()),
                 QStringList{"E: Cannot create directory " + path("blocked/t")});
    }

    // A write that fails part way (a nearly full disk, a file size limit)
    // names the system's reason and leaves no part of the file behind.
    void writeFailureLeavesNoFile_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("no space") << ENOSPC;
        QTest::newRow("file size limit") << EFBIG;
    }

    void writeFailureLeavesNoFile()
    {
        QFETCH(int, error);
        // One 256 KiB entry is enough to run past the 100 000 bytes of room set below.
        KolmPackageImport importer(package(ZipBuilder().manifest(kManifest)
                                               .add("main.kos", QByteArray(256 * 1024, 'k')).bytes()));
        QVERIFY(importer.open());
        {
            // The room ends inside the second 64 KiB piece, which the system
            // then takes only in part.
            const FailingWrites failing(error, m_root.path(), 100 * 1000);
            QVERIFY(failing.active());
            QVERIFY(!importer.extractTo(target()));
        }
        // The only message names the file and the text of the injected error.
        QCOMPARE(texts(importer.messages()),
                 QStringList{QString("E: Import failed - cannot write to %1/main.kos: %2")
                                 .arg(target(), qt_error_string(error))});
        // No file, whole or partial, is left in the target.
        QCOMPARE(PackageFixture::files(target()), (QMap<QString, QByteArray>()));
    }

    // Names are UTF-8 whether or not the archive flags them so.
    void namesAreReadAsUtf8()
    {
        const QByteArray name = QString::fromUtf8("Grüße ✓.kos").toUtf8();
        QStringList log;
        QVERIFY(importPackage(ZipBuilder().manifest(R"({"name":"Проект","project":"p.kcpro"})")
                           .add(name, "flagged").add("ä/" + name, "unflagged", false)
                           .add("p.kcpro", "{}").bytes(), &log));
        QCOMPARE(readBytes(target() + "/" + QString::fromUtf8(name)), QByteArray("flagged"));
        QCOMPARE(readBytes(target() + QString::fromUtf8("/ä/") + QString::fromUtf8(name)),
                 QByteArray("unflagged"));
        // The Cyrillic package name from the description reaches the final log line intact.
        QCOMPARE(log.last(), QString::fromUtf8("I: Successfully imported project Проект"));
    }

    // Names longer than QuaZip's short name buffer arrive whole.
    void longNamesArriveWhole()
    {
        // Each part is 200 bytes, 405 in all with the slash and the suffix.
        const QByteArray name = QByteArray(200, 'a') + "/" + QByteArray(200, 'b') + ".kos";
        QStringList log;
        QVERIFY(importPackage(ZipBuilder().manifest(kManifest).add(name, "long").add("p.kcpro", "{}").bytes(),
                       &log));
        QCOMPARE(readBytes(target() + "/" + QString::fromUtf8(name)), QByteArray("long"));
    }

    void relativeTargetIsTakenFromTheWorkingDirectory()
    {
        // The working directory is restored before QVERIFY, which would otherwise return with it
        // still changed.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_root.path()));
        KolmPackageImport importer(package(ZipBuilder().manifest(kManifest).add("p.kcpro", "{}").bytes()));
        // rel is relative, so it is resolved against root while root is the working directory.
        const bool ok = importer.open() && importer.extractTo("rel");
        QDir::setCurrent(previous);
        QVERIFY(ok);
        // projectFile is the absolute path under root.
        QCOMPARE(importer.projectFile(), path("rel/p.kcpro"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, and the moc include supplies the
// Q_OBJECT code for the classes in this file.
QTEST_GUILESS_MAIN(KolmPackageImportTest)
#include "kolmpackage_import_test.moc"
