// The project model's paths, files, defines, flags and board package.

#include "file_size_signal.h"
#include "kolmproject.h"
#include "project_test_support.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class KolmProjectModelTest : public QObject
{
    Q_OBJECT

private:
    // root/proj holds the project "p.kcpro"; root/side lies beside it.
    std::unique_ptr<QTemporaryDir> m_root;
    // Reset before m_root in cleanup, so the project is gone before its directory is deleted.
    std::unique_ptr<KolmProject> m_project;

    // With no name this yields the directory path with a trailing slash, which addPaths cuts off
    // with chopped(1).
    QString proj(const QString& name = QString()) const { return m_root->filePath("proj/" + name); }
    QString side(const QString& name) const { return m_root->filePath("side/" + name); }
    // "{proj}" and "{side}" in table values stand for the two directories.
    QString expand(QString text) const
    {
        return text.replace("{proj}", m_root->filePath("proj")).replace("{side}", m_root->filePath("side"));
    }
    // add appends entries, so the last element of "files" is the one just added.
    QJsonObject lastEntry() const { return m_project->value("files").toArray().last().toObject(); }

private slots:
    // As the programs do: a write past a lowered file size limit fails.
    void initTestCase() { ignoreFileSizeSignal(); }

    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        for (const QString& file : {proj("main.kos"), proj("lib/util.kos"), side("c.kos")})
            QVERIFY(writeBytes(file, "\n"));
        // Emulator.kbsp holds "old" so built-in overwrites can be seen; taken.kbsp exists in both
        // folders to test a name clash; sub.kbsp lies in a subfolder, other.kbsp outside.
        QVERIFY(writeBytes(proj("board.kbsp"), "board"));
        QVERIFY(writeBytes(proj("Emulator.kbsp"), "old"));
        QVERIFY(writeBytes(proj("taken.kbsp"), "mine"));
        QVERIFY(writeBytes(proj("lib/sub.kbsp"), "sub"));
        QVERIFY(writeBytes(side("other.kbsp"), "other"));
        QVERIFY(writeBytes(side("taken.kbsp"), "side"));

        // An empty board package argument, so no package is copied and bsp() starts empty.
        m_project.reset(KolmProject::create(proj("main.kos"), {}, "p", "", ""));
        // The save gives the project its location; withoutLocation shows that add, remove and
        // setBSP fail without one.
        QVERIFY(m_project->save(proj("p.kcpro")));
        QVERIFY(!m_project->isModified());
    }

    void cleanup()
    {
        m_project.reset();
        m_root.reset();
    }

    void addPaths_data()
    {
        QTest::addColumn<QString>("path");
        // The entry's "path" relative to the project folder; item is the file's project-relative
        // path, local whether it lies inside the project folder.
        QTest::addColumn<QString>("storedPath");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("include"); // empty: none added

        QTest::newRow("subdirectory, absolute") << "{proj}/lib/util.kos" << "lib" << "lib/util.kos" << true << "{proj}/lib";
        // lib/new.kos does not exist, so add does not require the file on disk.
        QTest::newRow("subdirectory, relative") << "lib/new.kos" << "lib" << "lib/new.kos" << true << "{proj}/lib";
        QTest::newRow("beside the project") << "{side}/c.kos" << "../side" << "../side/c.kos" << false << "{side}";
        QTest::newRow("beside, relative") << "../side/d.kos" << "../side" << "../side/d.kos" << false << "{side}";
        // "./lib/../e.kos" cleans to e.kos in the project folder: stored path "" and no extra
        // include, as that folder is already the first include.
        QTest::newRow("dot components") << "./lib/../e.kos" << "" << "e.kos" << true << "";
        // "..lib" is a folder name, not a parent reference, so the file counts as local.
        QTest::newRow("directory named like a parent") << "..lib/f.kos" << "..lib" << "..lib/f.kos" << true << "{proj}/..lib";
    }

    void addPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, storedPath);
        QFETCH(QString, item);
        QFETCH(bool, local);
        QFETCH(QString, include);
        QSignalSpy modified(m_project.get(), &KolmProject::modified);

        QVERIFY(m_project->add(expand(path), false));
        // A new entry has exactly name, path and an empty flags array.
        QCOMPARE(lastEntry(), (QJsonObject{{"name", QFileInfo(item).fileName()}, {"path", storedPath}, {"flags", QJsonArray()}}));
        QCOMPARE(modified.size(), 1);
        QCOMPARE(m_project->fileCount(), 2);
        QCOMPARE(m_project->localFileList().contains(item), local);
        // The main file plus the new item when it is local; an outside file is left out.
        QCOMPARE(m_project->localFileList().size(), local ? 2 : 1);
        // Includes start with the project folder itself, followed by the new file's folder if it
        // is not already there.
        QStringList includes{proj().chopped(1)};
        if (!include.isEmpty())
            includes.append(expand(include));
        QCOMPARE(m_project->includes(), includes);
        // For example "../side/c.kos" resolves to root/side/c.kos.
        QCOMPARE(m_project->absolutePath(item), QDir::cleanPath(proj(item)));
    }

    void addDuplicate_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("absolute, then relative") << "{proj}/lib/util.kos" << "lib/util.kos";
        QTest::newRow("relative, then absolute") << "lib/util.kos" << "{proj}/lib/util.kos";
        // The main file under another spelling is caught as a duplicate too.
        QTest::newRow("the main file again") << "lib/util.kos" << "./main.kos";
    }

    void addDuplicate()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QVERIFY(m_project->add(expand(first), false));
        QSignalSpy errors(m_project.get(), &KolmProject::error);
        // The message quotes the path as it was given, not its cleaned form.
        QVERIFY(!m_project->add(expand(second), true));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QString("Cannot add file %1 - already exists").arg(expand(second)));
        QCOMPARE(m_project->fileCount(), 2);
    }

    void secondMainIsAddedWithoutFlag()
    {
        // Asking for main when a main file exists adds the file without the flag; the main file
        // stays.
        QVERIFY(m_project->add("lib/util.kos", true));
        QCOMPARE(lastEntry().value("flags").toArray(), QJsonArray());
        QCOMPARE(m_project->mainFile(), proj("main.kos"));
    }

    void fileListOrder()
    {
        // The package is stored as an absolute path and the main entry comes last.
        QVERIFY(writeBytes(proj("q.kcpro"), R"({"bsp": ")" + proj("board.kbsp").toUtf8() + R"(", "files": [
            {"name": "util.kos", "path": "lib", "flags": []},
            {"name": "c.kos", "path": "../side", "flags": []},
            {"name": "main.kos", "path": "", "flags": ["main"]}]})"));
        KolmProject project;
        QVERIFY(project.load(proj("q.kcpro")));
        // fileList puts the main file first, then the other entries in stored order, then the
        // package relative to the project.
        QCOMPARE(project.fileList(), (QStringList{"main.kos", "lib/util.kos", "../side/c.kos", "board.kbsp"}));
        // Unlike fileList, main.kos keeps its stored place here and the outside file is dropped.
        QCOMPARE(project.localFileList(), (QStringList{"lib/util.kos", "main.kos"}));
        // miscList gives the package as an absolute path.
        QCOMPARE(project.miscList(), QStringList{proj("board.kbsp")});
    }

    // A row per kind of entry in the file selector: only a source other than
    // the main file goes; every other removal fails, says why and changes
    // nothing.
    void removeEntry_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("error"); // "%1": the path as given
        QTest::addColumn<QStringList>("files");

        // The entries that remain whenever the removal is refused.
        const QStringList both{"main.kos", "lib/util.kos"};
        QTest::newRow("main file") << "{proj}/main.kos" << false << "Cannot remove the main file %1" << both;
        QTest::newRow("other file") << "{proj}/lib/util.kos" << true << "" << QStringList{"main.kos"};
        QTest::newRow("other file, relative") << "lib/util.kos" << true << "" << QStringList{"main.kos"};
        QTest::newRow("board package")
            << "board.kbsp" << false
            << "Cannot remove the board package %1 - choose another board package in Configure" << both;
        QTest::newRow("board package, absolute")
            << "{proj}/board.kbsp" << false
            << "Cannot remove the board package %1 - choose another board package in Configure" << both;
        QTest::newRow("unknown name") << "lib/nothing.kos" << false
                                      << "Cannot remove file %1 - it is not a file of the project" << both;
    }

    void removeEntry()
    {
        QFETCH(QString, path);
        QFETCH(bool, removed);
        QFETCH(QString, error);
        QFETCH(QStringList, files);
        // Saved after adding util.kos and a package, so modified starts false and a refused
        // removal can be shown to leave it that way.
        QVERIFY(m_project->add("lib/util.kos", false));
        m_project->setBSP("board.kbsp");
        QVERIFY(m_project->save());
        QSignalSpy errors(m_project.get(), &KolmProject::error);
        QSignalSpy modified(m_project.get(), &KolmProject::modified);

        QCOMPARE(m_project->remove(expand(path)), removed);
        QStringList listed;
        // projectPath turns each entry back into its project-relative path.
        for (const QJsonValue& entry : m_project->value("files").toArray())
            listed.append(m_project->projectPath(entry.toObject()));
        QCOMPARE(listed, files);
        QCOMPARE(m_project->bsp(), QString("board.kbsp"));
        QCOMPARE(m_project->isModified(), removed);
        QCOMPARE(modified.size(), removed ? 1 : 0);
        QCOMPARE(errors.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QCOMPARE(errors.at(0).at(0).toString(), error.arg(expand(path)));
        // The file itself stays on disk.
        QVERIFY(QFileInfo::exists(proj("lib/util.kos")));
    }

    // An entry may give its directory as an absolute path: Remove finds it
    // by any spelling of the file.
    void removeAbsoluteEntry_data()
    {
        // The entry's directory may be absolute inside or outside the project, or relative.
        QTest::addColumn<QString>("directory"); // the entry's "path"
        QTest::addColumn<QString>("removal");
        QTest::newRow("beside, as absolute") << "{side}" << "{side}/c.kos";
        QTest::newRow("beside, as relative") << "{side}" << "../side/c.kos";
        QTest::newRow("inside, as relative") << "{proj}/lib" << "lib/util.kos";
        QTest::newRow("inside, as absolute") << "{proj}/lib" << "{proj}/lib/util.kos";
        QTest::newRow("relative entry, as absolute") << "../side" << "{side}/c.kos";
    }

    void removeAbsoluteEntry()
    {
        QFETCH(QString, directory);
        QFETCH(QString, removal);
        const QString name = directory.endsWith("lib") ? "util.kos" : "c.kos";
        const QJsonObject entry{{"name", name}, {"path", expand(directory)}, {"flags", QJsonArray()}};
        const QJsonObject main{{"name", "main.kos"}, {"path", ""}, {"flags", QJsonArray{"main"}}};
        // Written by hand, because add would store the directory relative to the project.
        QVERIFY(writeBytes(proj("q.kcpro"), QJsonDocument(QJsonObject{{"files", QJsonArray{main, entry}}}).toJson()));
        KolmProject project;
        QVERIFY(project.load(proj("q.kcpro")));
        QSignalSpy errors(&project, &KolmProject::error);
        QVERIFY(project.remove(expand(removal)));
        QCOMPARE(errors.size(), 0);
        QCOMPARE(project.fileList(), QStringList{"main.kos"});
        QVERIFY(project.isModified());
        // The main file given absolutely is still refused.
        QVERIFY(!project.remove(proj("main.kos")));
        QCOMPARE(errors.size(), 1);
    }

    void withoutLocation()
    {
        KolmProject project;
        QSignalSpy errors(&project, &KolmProject::error);
        QSignalSpy modified(&project, &KolmProject::modified);
        QVERIFY(!project.add(proj("main.kos"), true));
        QVERIFY(!project.remove(proj("main.kos")));
        const QString cwd = QDir::currentPath();
        // The current folder is moved into proj/lib so a package lookup or copy against it would
        // show in the listing at the end; it is restored before any check can return early.
        QVERIFY(QDir::setCurrent(proj("lib")));
        project.setBSP("sys://Emulator.kbsp");
        project.setBSP(proj("board.kbsp"));
        QVERIFY(QDir::setCurrent(cwd));

        // One error for add, one for remove and one for each setBSP call.
        QCOMPARE(errors.size(), 4);
        QCOMPARE(errors.at(0).at(0).toString(), QString("Cannot add files - project location is not specified"));
        QCOMPARE(errors.at(1).at(0).toString(), QString("Cannot remove files - project location is not specified"));
        for (int i : {2, 3})
            QCOMPARE(errors.at(i).at(0).toString(),
                     QString("Cannot set the board package - project location is not specified"));
        QCOMPARE(modified.size(), 0);
        QCOMPARE(project.fileCount(), 0);
        QVERIFY(project.bsp().isEmpty());
        QVERIFY(project.mainFile().isNull());
        QCOMPARE(QDir(proj("lib")).entryList(QDir::Files), (QStringList{"sub.kbsp", "util.kos"}));
    }

    void flags()
    {
        QSignalSpy modified(m_project.get(), &KolmProject::modified);
        // Clearing a flag that is not set changes nothing and emits no signal.
        m_project->setFlag(QLatin1String("debug"), false);
        QCOMPARE(modified.size(), 0);
        m_project->setFlag(QLatin1String("debug"), true);
        // Setting a flag twice stores it once and signals once.
        m_project->setFlag(QLatin1String("debug"), true);
        QCOMPARE(m_project->value("flags").toArray(), QJsonArray{"debug"});
        QCOMPARE(modified.size(), 1);
        QCOMPARE(modified.at(0).at(0).toBool(), true);
        // The flag reads and writes through property() too, and clearing it empties the flags
        // array.
        QVERIFY(m_project->property("debug").toBool());
        QVERIFY(m_project->setProperty("debug", false));
        QVERIFY(!m_project->flagSet(QLatin1String("debug")));
        QCOMPARE(m_project->value("flags").toArray(), QJsonArray());
    }

    void settersMarkModifiedOnce()
    {
        QSignalSpy modified(m_project.get(), &KolmProject::modified);
        QVERIFY(m_project->setProperty("name", "p"));
        m_project->setValue("optimize", "1");
        // The two setters together produce only one modified signal.
        QCOMPARE(modified.size(), 1);
        QVERIFY(m_project->property("modified").toBool());
        QCOMPARE(m_project->value("optimize"), QJsonValue("1"));
        // A key that was never set yields an undefined QJsonValue.
        QVERIFY(m_project->value("absent").isUndefined());
        QVERIFY(m_project->save());
        // Save adds a second signal, carrying false.
        QCOMPARE(modified.size(), 2);
        QCOMPARE(modified.at(1).at(0).toBool(), false);
    }

    void parseDefine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Text is split at the first sign and both sides are trimmed.
        QTest::newRow("blanks around the sign") << "LED = 3" << "LED" << "3";
        QTest::newRow("name only") << "DEBUG" << "DEBUG" << "1";
        // A sign at the very start does not split: the whole text is the name and the value
        // defaults to "1".
        QTest::newRow("sign first") << "=5" << "=5" << "1";
        QTest::newRow("two signs") << "A=B=C" << "A" << "B=C";
        // Without a sign the text stays untrimmed and the value is "1".
        QTest::newRow("untrimmed without sign") << " X " << " X " << "1";
    }

    void parseDefine()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(KolmProject::parseDefine(text), qMakePair(name, value));
    }

    void defines()
    {
        // Empty lines are dropped; the others are kept as written.
        m_project->setDefines(QStringList{"LED = 3", "", "DEBUG"});
        QCOMPARE(m_project->definesList(), (QStringList{"LED = 3", "DEBUG"}));
        QCOMPARE(m_project->defines(), (KolmProject::DefineList{{"LED", "3"}, {"DEBUG", "1"}}));

        m_project->addDefine("LED=4");
        m_project->addDefine("SPEED = 9");
        // addDefine replaces a define of the same name and rewrites every entry as name=value, so
        // "DEBUG" becomes "DEBUG=1".
        QCOMPARE(m_project->definesList(), (QStringList{"LED=4", "DEBUG=1", "SPEED=9"}));
        // Removal matches by name alone: "DEBUG = 7" removes DEBUG whatever its value; an unknown
        // name is ignored.
        m_project->removeDefine("DEBUG = 7");
        m_project->removeDefine("NONE");
        QCOMPARE(m_project->definesList(), (QStringList{"LED=4", "SPEED=9"}));

        m_project->setDefines(KolmProject::DefineList{{"", "5"}, {"A", "B"}});
        // An empty name gives a text that starts with the sign.
        QCOMPARE(m_project->definesList(), (QStringList{"=5", "A=B"}));
    }

    void schematics()
    {
        QVERIFY(m_project->schematics().isNull());
        m_project->setSchematics("old.svg");
        // The last setting replaces the first.
        m_project->setSchematics("board.svg");
        QCOMPARE(m_project->schematics(), QString("board.svg"));
        // With no board package set, the schematics file is the only entry in miscList.
        QCOMPARE(m_project->miscList(), QStringList{"board.svg"});
    }

    void builtinPackages()
    {
        QStringList names = KolmProject::builtinBSP();
        // Sorted because the check does not rely on the order builtinBSP returns.
        names.sort();
        QCOMPARE(names, (QStringList{"sys://Emulator.kbsp", "sys://STM32F0.kbsp"}));
    }

    void setBSP_data()
    {
        QTest::addColumn<QString>("name");
        // The value stored as bsp(), always a bare file name; content is what proj/<bsp> holds
        // afterwards.
        QTest::addColumn<QString>("bsp");          // empty: unchanged
        QTest::addColumn<QByteArray>("content");   // of proj/<bsp> afterwards

        // The built-in package replaces the existing "old" copy in the project folder.
        QTest::newRow("built-in, overwrites the copy")
            << "sys://Emulator.kbsp" << "Emulator.kbsp" << builtinPackage("Emulator.kbsp");
        QTest::newRow("built-in, new copy") << "sys://STM32F0.kbsp" << "STM32F0.kbsp" << builtinPackage("STM32F0.kbsp");
        // An unknown built-in changes nothing and, as setBSP checks, emits no error.
        QTest::newRow("unknown built-in") << "sys://None.kbsp" << "" << QByteArray();
        QTest::newRow("built-in without a file name") << "sys://" << "" << QByteArray();
        QTest::newRow("in the project directory, absolute") << "{proj}/board.kbsp" << "board.kbsp" << QByteArray("board");
        QTest::newRow("in the project directory, relative") << "board.kbsp" << "board.kbsp" << QByteArray("board");
        // A package outside, or in a subfolder, is copied into the project folder under its file
        // name.
        QTest::newRow("outside, copied") << "{side}/other.kbsp" << "other.kbsp" << QByteArray("other");
        QTest::newRow("subdirectory, copied") << "lib/sub.kbsp" << "sub.kbsp" << QByteArray("sub");
        // A package of the same name already in the project folder is not overwritten; the setting
        // stays unchanged.
        QTest::newRow("outside, name taken") << "{side}/taken.kbsp" << "" << QByteArray();
        QTest::newRow("outside, missing") << "{side}/none.kbsp" << "" << QByteArray();
        QTest::newRow("empty name") << "" << "" << QByteArray();
    }

    void setBSP()
    {
        QFETCH(QString, name);
        QFETCH(QString, bsp);
        QFETCH(QByteArray, content);
        QSignalSpy errors(m_project.get(), &KolmProject::error);
        QSignalSpy modified(m_project.get(), &KolmProject::modified);

        m_project->setBSP(expand(name));

        // No row emits an error, not even the refused ones.
        QCOMPARE(errors.size(), 0);
        QCOMPARE(m_project->bsp(), bsp);
        // The project is modified only when the package was actually set.
        QCOMPARE(m_project->isModified(), !bsp.isEmpty());
        if (!bsp.isEmpty())
            QCOMPARE(readBytes(proj(bsp)), content);
        // The project's own taken.kbsp is never overwritten.
        QCOMPARE(readBytes(proj("taken.kbsp")), QByteArray("mine"));
        if (bsp.isEmpty())
            QCOMPARE(readBytes(proj("Emulator.kbsp")), QByteArray("old"));
    }

    void setBSPFailedCopyChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("built-in") << "sys://Emulator.kbsp";
        QTest::newRow("outside") << "{side}/other.kbsp";
    }

    void setBSPFailedCopyChangesNothing()
    {
        QFETCH(QString, name);
        {
            // A two-byte limit is smaller than every package, so each copy fails.
            FileSizeLimit limit(2);
            QVERIFY(limit.active());
            m_project->setBSP(expand(name));
        }
        QVERIFY(m_project->bsp().isEmpty());
        QVERIFY(!m_project->isModified());
        QCOMPARE(readBytes(proj("Emulator.kbsp")), QByteArray("old"));
        // The failed copy leaves no partial file behind.
        QVERIFY(!QFileInfo::exists(proj("other.kbsp")));
    }
};

// Runs under QCoreApplication; none of these tests needs widgets.
QTEST_GUILESS_MAIN(KolmProjectModelTest)
#include "kolmproject_model_test.moc"
