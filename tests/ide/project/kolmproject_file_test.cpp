// Creating, loading and saving ".kcpro" project files.

#include "failing_writes.h"
#include "file_size_signal.h"
#include "kolmproject.h"
#include "project_test_support.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

// Returns the message Qt's JSON parser gives for the text, so the expected "corrupted" messages
// follow QJsonDocument's own wording instead of a copied string.
QString parserText(const QByteArray& text)
{
    QJsonParseError error;
    // The parsed document is thrown away; only the error that the parse fills in is used.
    QJsonDocument::fromJson(text, &error);
    return error.errorString();
}

// Carries an unknown top-level key and an unknown per-entry key ("comment") so round trips can
// show both survive; main.kos is listed second, so the main file is found by its flag, not by
// position.
const QByteArray kProject = R"({
    "name": "blink",
    "output": "out/blink.kcs",
    "unknown": {"kept": [1, 2, 3]},
    "files": [
        {"name": "util.kos", "path": "lib", "flags": [], "comment": "kept too"},
        {"name": "main.kos", "path": "", "flags": ["main"]}
    ]
})";

} // namespace

// Each test function and row runs in a fresh temporary directory holding main.kos, blink.kos and
// lib/util.kos; init builds it and cleanup deletes it.
class KolmProjectFileTest : public QObject
{
    Q_OBJECT

private:
    // Recreated by init each time, so files that one row writes never reach the next row.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // A loaded copy of kProject at "p.kcpro".
    void loadProject(KolmProject& project)
    {
        // QVERIFY in this helper returns only from the helper on failure; the test is already
        // marked failed, but the caller goes on running.
        QVERIFY(writeBytes(path("p.kcpro"), kProject));
        QVERIFY(project.load(path("p.kcpro")));
    }

    // Loading `file` fails with the one message ("{file}" stands for the
    // path) and leaves the project without a path and a main file.
    static void expectLoadFailure(const QString& file, QString message)
    {
        // A fresh project has never had a path, so the checks below show that a failed load does
        // not set one either.
        KolmProject project;
        QSignalSpy errors(&project, &KolmProject::error);
        QVERIFY(!project.load(file));
        QCOMPARE(errors.size(), 1);
        // The message is taken by value so replace can edit this copy and leave the table's string
        // alone.
        QCOMPARE(errors.at(0).at(0).toString(), message.replace("{file}", file));
        QVERIFY(project.fileName().isEmpty());
        QVERIFY(project.mainFile().isNull());
    }

private slots:
    // As the programs do: a write past a lowered file size limit fails.
    void initTestCase() { ignoreFileSizeSignal(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(writeBytes(path("main.kos"), "main() {}\n"));
        QVERIFY(writeBytes(path("blink.kos"), "main() {}\n"));
        // kProject lists util.kos with path "lib"; without this file loading it would fail on a
        // missing file.
        QVERIFY(writeBytes(path("lib/util.kos"), "\n"));
    }

    // Destroying the QTemporaryDir removes the directory and everything the test wrote there.
    void cleanup() { m_dir.reset(); }

    void loadFailure_data()
    {
        // QByteArray() is null while QByteArray("") is empty but not null, which keeps "no file"
        // apart from "empty file".
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<QString>("message");    // "{file}" stands for the path

        QTest::newRow("unreadable")
            << QByteArray() << "Cannot read {file}: No such file or directory";
        QTest::newRow("not JSON")
            << QByteArray("{\"files\": [") << "Project file is corrupted: " + parserText("{\"files\": [");
        QTest::newRow("empty file")
            << QByteArray("") << "Project file is corrupted: " + parserText("");
        // Valid JSON with an array at the top gets its own message, not the parser's.
        QTest::newRow("top-level array")
            << QByteArray("[{\"name\": \"main.kos\", \"path\": \"\", \"flags\": [\"main\"]}]")
            << "Project file is invalid";
        QTest::newRow("entry not an object")
            << QByteArray(R"({"files": [{"name": "main.kos", "path": "", "flags": ["main"]}, "x.kos"]})")
            << "Project file is corrupted: file entry is not an object";
        // The main entry names a file that does not exist; the missing-file message wins, and it
        // joins path and name with a slash.
        QTest::newRow("missing file before main check")
            << QByteArray(R"({"files": [{"name": "gone.kos", "path": "lib", "flags": ["main"]}]})")
            << "File lib/gone.kos does not exist";
        QTest::newRow("directory as file")
            << QByteArray(R"({"files": [{"name": "lib", "path": "", "flags": ["main"]}]})")
            << "lib is a folder, not a file";
        QTest::newRow("entry without a name")
            << QByteArray(R"({"files": [{"flags": ["main"]}]})") << "File entry without a name";
        // An empty name counts as no name even when a folder is given.
        QTest::newRow("entry with an empty name in a folder")
            << QByteArray(R"({"files": [{"name": "", "path": "lib", "flags": ["main"]}]})")
            << "File entry without a name";
        // "main" among other flags still counts, so a second such entry is refused.
        QTest::newRow("two main entries")
            << QByteArray(R"({"files": [{"name": "main.kos", "path": "", "flags": ["main"]},
                                       {"name": "util.kos", "path": "lib", "flags": ["x", "main"]}]})")
            << "Project file is corrupted: more than one \"main\" file entry";
        // Flags are matched whole: "mainly" is not "main".
        QTest::newRow("no main entry")
            << QByteArray(R"({"files": [{"name": "main.kos", "path": "", "flags": ["mainly"]}]})")
            << "Invalid project - \"main\" file is missing";
        // A missing "files" key, like a non-array one below, reads as a project without a main
        // entry.
        QTest::newRow("no files key") << QByteArray("{}") << "Invalid project - \"main\" file is missing";
        QTest::newRow("files not an array")
            << QByteArray(R"({"files": {"name": "main.kos"}})") << "Invalid project - \"main\" file is missing";
    }

    void loadFailure()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString file = path("p.kcpro");
        // For the "unreadable" row no file is written, so the open fails with ENOENT.
        if (!content.isNull())
            QVERIFY(writeBytes(file, content));

        expectLoadFailure(file, message);
    }

    // What is not a regular file of bounded size is refused before it is
    // read: a device would be read without end, a FIFO without a writer
    // would block the open for good.
    void loadRefusesSpecialFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // "{file}" stands for the path

        // A symbolic link, so the check must look at what the link points to.
        QTest::newRow("link to /dev/zero") << "zero" << "Project file {file} is not a regular file";
        QTest::newRow("FIFO with no writer") << "fifo" << "Project file {file} is not a regular file";
        QTest::newRow("oversized file")
            << "large"
            << QStringLiteral("Project file {file} is larger than %1 bytes").arg(KolmProject::maxProjectFileBytes);
    }

    void loadRefusesSpecialFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString file = path("p.kcpro");
        if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", file));
        } else if (kind == "fifo") {
            // mkfifo returns 0 on success; nobody opens the FIFO for writing, so a plain open for
            // reading would wait forever.
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else {
            QFile large(file);
            QVERIFY(large.open(QIODevice::WriteOnly));
            // One byte over the limit; resize extends the file without writing any content.
            QVERIFY(large.resize(KolmProject::maxProjectFileBytes + 1));
        }

        expectLoadFailure(file, message);
    }

    void loadSucceeds()
    {
        KolmProject project;
        // Gives the project an unsaved change before the load, so the single modified(false) below
        // shows that load clears it.
        project.setName("unsaved");
        QSignalSpy modified(&project, &KolmProject::modified);
        QSignalSpy errors(&project, &KolmProject::error);
        loadProject(project);
        QCOMPARE(errors.size(), 0);
        // Load emits modified exactly once.
        QCOMPARE(modified.size(), 1);
        QCOMPARE(modified.at(0).at(0).toBool(), false);
        QVERIFY(!project.isModified());
        QCOMPARE(project.fileName(), path("p.kcpro"));
        QCOMPARE(project.mainFile(), path("main.kos"));
        QCOMPARE(project.name(), QString("blink"));
        QCOMPARE(project.fileCount(), 2);
    }

    void createAndSave_data()
    {
        QTest::addColumn<QString>("mainName");
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << "main.kos" << "blink";
        // With an empty name, create takes the main file's base name, so this row also expects
        // "blink".
        QTest::newRow("empty name takes the main file's base name") << "blink.kos" << "";
    }

    void createAndSave()
    {
        QFETCH(QString, mainName);
        QFETCH(QString, name);
        QScopedPointer<KolmProject> project(
            KolmProject::create(path(mainName), {}, name, "", "sys://Emulator.kbsp"));
        QVERIFY(project->isModified());
        QVERIFY(!project->parent());
        // create writes no project file; that waits for save.
        QVERIFY(!QFileInfo::exists(path("blink.kcpro")));
        // The built-in package is copied into the project directory at once, before any save.
        QCOMPARE(readBytes(path("Emulator.kbsp")), builtinPackage("Emulator.kbsp"));

        QSignalSpy errors(project.data(), &KolmProject::error);
        // The second argument false selects indented output; roundTripKeepsUnknownKeys shows that
        // true writes no newlines.
        QVERIFY(project->save(path("blink.kcpro"), false));
        QCOMPARE(errors.size(), 0);
        QVERIFY(!project->isModified());

        const QJsonObject expected{
            {"author", ""},
            {"bsp", "Emulator.kbsp"},
            {"creator", "KolmIDE"},
            {"files", QJsonArray{QJsonObject{{"flags", QJsonArray{"main"}}, {"name", mainName}, {"path", ""}}}},
            {"name", "blink"},
            {"output", "blink.kcs"},
            {"version", "0.1.0"},
        };
        const QByteArray saved = readBytes(path("blink.kcpro"));
        QCOMPARE(QJsonDocument::fromJson(saved).object(), expected);
        // Compares exact bytes: QJsonObject keeps keys in alphabetical order and Indented uses
        // four spaces, so the file matches this layout.
        QCOMPARE(saved, QJsonDocument(expected).toJson(QJsonDocument::Indented));
        QVERIFY(saved.startsWith("{\n    \"author\": \"\",\n"));

        KolmProject reloaded;
        QVERIFY(reloaded.load(path("blink.kcpro")));
        // The reload shows the saved "main" flag is read back.
        QCOMPARE(reloaded.mainFile(), path(mainName));
    }

    void roundTripKeepsUnknownKeys_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("indented") << false;
        QTest::newRow("compact") << true;
    }

    void roundTripKeepsUnknownKeys()
    {
        QFETCH(bool, compact);
        KolmProject project;
        loadProject(project);
        QVERIFY(project.save(path("copy.kcpro"), compact));
        QCOMPARE(readBytes(path("copy.kcpro")).contains('\n'), !compact);
        // Compared with the original, unknown keys at both levels survive the save.
        QCOMPARE(readJsonObject(path("copy.kcpro")), QJsonDocument::fromJson(kProject).object());

        KolmProject reloaded;
        QVERIFY(reloaded.load(path("copy.kcpro")));
        // save() with no argument writes back to the path it was loaded from.
        QVERIFY(reloaded.save());
        QCOMPARE(readJsonObject(path("copy.kcpro")), QJsonDocument::fromJson(kProject).object());
    }

    void saveAsMovesOwnPath()
    {
        KolmProject project;
        loadProject(project);
        project.setOutput("other.kcs");
        QVERIFY(project.save(path("moved.kcpro")));
        QCOMPARE(project.fileName(), path("moved.kcpro"));
        // A save to a new path leaves the old file byte for byte as it was.
        QCOMPARE(readBytes(path("p.kcpro")), kProject);

        project.setOutput("again.kcs");
        // Later plain saves go to the new path.
        QVERIFY(project.save());
        QCOMPARE(project.fileName(), path("moved.kcpro"));
        QCOMPARE(readJsonObject(path("moved.kcpro")).value("output").toString(), QString("again.kcs"));
    }

    void saveFailureKeepsOldFile_data()
    {
        QTest::addColumn<QString>("target"); // relative to the temporary directory; empty: own path
        // The system's error; ENOSPC and EFBIG come from a write the system
        // takes only in part (FailingWrites), other errors from the target.
        QTest::addColumn<int>("error");
        // p.kcpro is a regular file, so opening a path beneath it fails with ENOTDIR.
        QTest::newRow("cannot open: a path under a regular file") << "p.kcpro/new.kcpro" << ENOTDIR;
        QTest::newRow("write fails: file size limit, save as") << "new.kcpro" << EFBIG;
        QTest::newRow("write fails: file size limit, own path") << "" << EFBIG;
        QTest::newRow("write fails: no space, own path") << "" << ENOSPC;
    }

    void saveFailureKeepsOldFile()
    {
        QFETCH(QString, target);
        QFETCH(int, error);
        KolmProject project;
        loadProject(project);
        project.setName("changed");
        QSignalSpy modified(&project, &KolmProject::modified);
        QSignalSpy errors(&project, &KolmProject::error);
        // An empty target becomes a null string, which makes save use the project's own path.
        const QString targetPath = target.isEmpty() ? QString() : path(target);

        bool saved = false;
        {
            // Limited to this block so failing writes stop before the checks below read files.
            const FailingWrites failing(error, m_dir->path(), 16);
            QVERIFY(failing.active());
            saved = project.save(targetPath);
        }

        QVERIFY(!saved);
        QCOMPARE(errors.size(), 1);
        // With no target the message names the project's own file.
        QCOMPARE(errors.at(0).at(0).toString(), QString("Cannot write to %1: %2")
                                                    .arg(target.isEmpty() ? path("p.kcpro") : targetPath,
                                                         qt_error_string(error)));
        QCOMPARE(readBytes(path("p.kcpro")), kProject);
        if (!target.isEmpty())
            QVERIFY(!QFileInfo::exists(targetPath));
        QCOMPARE(project.fileName(), path("p.kcpro"));
        // A failed save keeps the project modified and emits no modified signal.
        QVERIFY(project.isModified());
        QCOMPARE(modified.size(), 0);
        // main.kos, blink.kos and p.kcpro; lib is a folder and not counted, so a temporary file
        // left by the save would make four.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 3); // no temporary file left
    }

    void itemFiles()
    {
        KolmProject project;
        loadProject(project);
        QSignalSpy errors(&project, &KolmProject::error);

        bool ok = false;
        // A relative item path is resolved against the project directory; ok reports success.
        QCOMPARE(project.read("lib/util.kos", &ok), QByteArray("\n"));
        QVERIFY(ok);
        // An absolute path works too, and the ok pointer may be left out.
        QCOMPARE(project.read(path("main.kos")), QByteArray("main() {}\n"));
        QCOMPARE(project.read("lib/gone.kos", &ok), QByteArray());
        QVERIFY(!ok);
        // takeFirst removes each error as it is checked, so the final isEmpty proves no extra
        // error was emitted.
        QCOMPARE(errors.takeFirst().at(0).toString(),
                 QString("Cannot read item lib/gone.kos: No such file or directory"));

        QVERIFY(project.saveFile("lib/new.kos", QString::fromUtf8("// \xc3\xa4\n")));
        // The text comes back as the same UTF-8 bytes.
        QCOMPARE(readBytes(path("lib/new.kos")), QByteArray("// \xc3\xa4\n"));
        // Saving an item file leaves the project itself unmodified.
        QVERIFY(!project.isModified());

        // main.kos is a file, so nothing can be created under it.
        QVERIFY(!project.saveFile("main.kos/x.kos", "text"));
        QVERIFY(errors.takeFirst().at(0).toString().startsWith(
            QString("Cannot write to %1: ").arg(path("main.kos/x.kos"))));

        {
            // Limited to this block; a write past the lowered limit fails with EFBIG.
            FileSizeLimit limit(4);
            QVERIFY(limit.active());
            ok = project.saveFile("main.kos", "a text longer than the limit");
        }
        QVERIFY(!ok);
        // The failed save leaves the file's old content in place.
        QCOMPARE(readBytes(path("main.kos")), QByteArray("main() {}\n"));
        QCOMPARE(errors.takeFirst().at(0).toString(),
                 QString("Cannot write to %1: %2").arg(path("main.kos"), qt_error_string(EFBIG)));
        QVERIFY(errors.isEmpty());
    }
};

// Runs under QCoreApplication; none of these tests needs widgets.
QTEST_GUILESS_MAIN(KolmProjectFileTest)
#include "kolmproject_file_test.moc"
