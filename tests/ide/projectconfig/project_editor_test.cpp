// The project configuration dialog: what it reads from a project, what an
// accepted dialog writes back (and what emptied fields keep), the output
// file chooser on Ctrl+O, and the dialog deleted inside that chooser.

#include "file_bytes.h"
#include "form_child.h"
#include "key_typing.h"
#include "kolmproject.h"
#include "kolmprojectdefineseditor.h"
#include "kolmprojecteditor.h"
#include "modal_driver.h"
#include "temp_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Registering QJsonValue as a metatype lets the data functions below use it as a column type,
// which QTest::addColumn requires.
Q_DECLARE_METATYPE(QJsonValue)

namespace {

// A project in a temporary folder: "demo" with main script "prog.kos".
class Folder
{
public:
    // Only the main script is written here; the project file is written later by load, so a test
    // can change json first and the change is part of what the project reads.
    Folder()
    {
        write("prog.kos", "var main() { return 0; }\n");
        // The project starts with two defines with values, the debug flag set, no optimize or bsp
        // key, and one file flagged as main with an empty path.
        json = QJsonObject{{"name", "demo"},
                           {"output", "out/demo.kcs"},
                           {"defines", QJsonArray{"A=1", "B=2"}},
                           {"flags", QJsonArray{"debug"}},
                           {"files", QJsonArray{QJsonObject{{"name", "prog.kos"}, {"path", ""},
                                                            {"flags", QJsonArray{"main"}}}}}};
    }

    // Gives the absolute path of a name inside the temporary folder.
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const { writeBytes(path(name), bytes); }

    // Writes json to demo.kcpro each time it is called, then loads it. QVERIFY only works in a
    // function returning void, so a failed load stops the run with qFatal instead.
    std::unique_ptr<KolmProject> load() const
    {
        write("demo.kcpro", QJsonDocument(json).toJson());
        auto project = std::make_unique<KolmProject>();
        if (!project->load(path("demo.kcpro")))
            qFatal("cannot load the project");
        return project;
    }

    // The folder and its files are removed when Folder is destroyed. Each test declares its Folder
    // before the project, so the project is destroyed first.
    QTemporaryDir dir;
    QJsonObject json;
};

// Finds a line edit in the dialog by its object name.
QLineEdit* field(const KolmProjectEditor& dialog, const char* name)
{
    return formChild<QLineEdit>(dialog, name);
}

} // namespace

// The TempSettings member is built with the test object and lasts through every test slot.
class ProjectEditorTest : public QObject
{
    Q_OBJECT

    TempSettings settings;

private slots:
    void readsProject();
    void optimize_data();
    void optimize();
    void unchangedAcceptLeavesUnmodified_data();
    void unchangedAcceptLeavesUnmodified();
    void changedFieldsWritten();
    void emptiedFieldsKeepValues();
    void outputNamingOwnFile_data();
    void outputNamingOwnFile();
    void definesReplaced();
    void nothingWithoutProject();
    void outputChooser_data();
    void outputChooser();
    void otherKeysChooseNothing_data();
    void otherKeysChooseNothing();
    void deletedInsideChooser();
    void picture();
};

// Reading a project changes the title from the default to one that names the project. Reading
// alone must not mark the project modified.
void ProjectEditorTest::readsProject()
{
    Folder folder;
    // Set before load, so the key is in the file that is loaded.
    folder.json["bsp"] = "board.kbsp";
    const auto project = folder.load();
    KolmProjectEditor dialog;
    QCOMPARE(dialog.windowTitle(), QString("Configuration"));
    dialog.readSettings(project.get());
    QCOMPARE(dialog.windowTitle(), QString("Configure demo"));
    QCOMPARE(field(dialog, "nameEdit")->text(), QString("demo"));
    QCOMPARE(field(dialog, "outputEdit")->text(), QString("out/demo.kcs"));
    // The combo shows the project's bsp as its current text even though its list holds only the
    // built-in packages.
    auto* bsp = formChild<QComboBox>(dialog, "bspEdit");
    QCOMPARE(bsp->currentText(), QString("board.kbsp"));
    // The items are the built-in packages, whatever the project names.
    QStringList items;
    for (int i = 0; i < bsp->count(); ++i)
        items.append(bsp->itemText(i));
    QCOMPARE(items, KolmProject::builtinBSP());
    QCOMPARE(formChild<KolmProjectDefinesEditor>(dialog, "definesEditor")->getDefines(), (QStringList{"A=1", "B=2"}));
    QVERIFY(formChild<QCheckBox>(dialog, "debugCheck")->isChecked());
    // The project has no optimize key, so the box starts unchecked.
    QVERIFY(!formChild<QCheckBox>(dialog, "optimizeCheck")->isChecked());
    QCOMPARE(formChild<QTabWidget>(dialog, "tabWidget")->currentWidget()->objectName(), QString("projectTab"));
    QVERIFY(!project->isModified());
}

// Only the string "1" and the number 1 check the box. true, "on", "0" and a missing key leave it
// unchecked.
void ProjectEditorTest::optimize_data()
{
    QTest::addColumn<QJsonValue>("stored"); // undefined: no key
    QTest::addColumn<bool>("checked");
    QTest::newRow("string 1") << QJsonValue("1") << true;
    QTest::newRow("string 0") << QJsonValue("0") << false;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("true") << QJsonValue(true) << false;
    QTest::newRow("number 1") << QJsonValue(1) << true;
    QTest::newRow("string on") << QJsonValue("on") << false;
}

void ProjectEditorTest::optimize()
{
    QFETCH(QJsonValue, stored);
    QFETCH(bool, checked);
    Folder folder;
    // For the absent row, the key is left out of the file rather than stored as null.
    if (!stored.isUndefined())
        folder.json["optimize"] = stored;
    const auto project = folder.load();
    KolmProjectEditor dialog;
    dialog.readSettings(project.get());
    auto* box = formChild<QCheckBox>(dialog, "optimizeCheck");
    QCOMPARE(box->isChecked(), checked);
    // Unchanged, the stored value is kept as it is.
    dialog.writeSettings();
    QCOMPARE(project->value("optimize"), stored);
    QVERIFY(!project->isModified());
    // Toggled with the space bar, the other string is written.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    dialog.writeSettings();
    // Toggling writes the string for the new state. For example, "number 1" starts checked, so
    // after the toggle the value is "0". The "true" row starts unchecked, so it becomes "1".
    QCOMPARE(project->value("optimize"), QJsonValue(checked ? "0" : "1"));
}

void ProjectEditorTest::unchangedAcceptLeavesUnmodified_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored"); // undefined: no key
    // QJsonValue() is null, not undefined, and the key is empty, so this row leaves the file
    // exactly as Folder builds it.
    QTest::newRow("as written by the IDE") << QString() << QJsonValue();
    QTest::newRow("defines without values") << "defines" << QJsonValue(QJsonArray{"A", "B = 2"});
    QTest::newRow("no defines") << "defines" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("no flags") << "flags" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("optimize on") << "optimize" << QJsonValue("1");
    QTest::newRow("optimize as true") << "optimize" << QJsonValue(true);
}

// OK with nothing changed leaves the project unmodified and its file's
// values as they were.
void ProjectEditorTest::unchangedAcceptLeavesUnmodified()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    Folder folder;
    // An undefined value removes the key. A non-empty key with any other value is stored. An empty
    // key changes nothing.
    if (stored.isUndefined())
        folder.json.remove(key);
    else if (!key.isEmpty())
        folder.json[key] = stored;
    const auto project = folder.load();
    // The file's bytes are kept here to prove that writeSettings neither saves nor rewrites the
    // project file.
    const QByteArray saved = readBytes(folder.path("demo.kcpro"));
    QSignalSpy modified(project.get(), &KolmProject::modified);
    KolmProjectEditor dialog;
    dialog.readSettings(project.get());
    dialog.writeSettings();
    QVERIFY(!project->isModified());
    QCOMPARE(modified.size(), 0);
    QCOMPARE(project->name(), QString("demo"));
    QCOMPARE(project->output(), QString("out/demo.kcs"));
    // Each stored key is compared as loaded. For example, defines like "A" and "B = 2" must come
    // back with no value added and no spacing changed.
    for (const QString& name : folder.json.keys())
        QCOMPARE(project->value(name), folder.json.value(name));
    QCOMPARE(readBytes(folder.path("demo.kcpro")), saved);
}

void ProjectEditorTest::changedFieldsWritten()
{
    Folder folder;
    const auto project = folder.load();
    KolmProjectEditor dialog;
    dialog.readSettings(project.get());
    retype(field(dialog, "nameEdit"), "blinker");
    retype(field(dialog, "outputEdit"), "bin/blinker.kcs");
    auto* debug = formChild<QCheckBox>(dialog, "debugCheck");
    debug->setFocus();
    QTest::keyClick(debug, Qt::Key_Space);
    dialog.writeSettings();
    QCOMPARE(project->name(), QString("blinker"));
    QCOMPARE(project->output(), QString("bin/blinker.kcs"));
    QVERIFY(!project->flagSet(QLatin1String("debug")));
}

void ProjectEditorTest::outputNamingOwnFile_data()
{
    QTest::addColumn<QString>("typed");
    // The refused file is named relative to the project folder, and the message is expected to
    // show its absolute path.
    QTest::addColumn<QString>("refused"); // the file it names; empty: accepted
    QTest::newRow("main script") << "prog.kos" << "prog.kos";
    // "<dir>" is replaced with the temporary folder's path, so the output is the project file's
    // absolute path.
    QTest::newRow("project file, absolute") << "<dir>/demo.kcpro" << "demo.kcpro";
    QTest::newRow("board package") << "board.kbsp" << "board.kbsp";
    QTest::newRow("an image beside them") << "prog.kcs" << "";
}

// OK with an output that a build would write over one of the project's
// own files keeps the dialog open and says why.
void ProjectEditorTest::outputNamingOwnFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    Folder folder;
    // The board package exists as a file, so the output can name a real project file.
    folder.write("board.kbsp", "<bsp/>\n");
    folder.json["bsp"] = "board.kbsp";
    const auto project = folder.load();
    KolmProjectEditor dialog;
    dialog.readSettings(project.get());
    dialog.show();
    retype(field(dialog, "outputEdit"), typed.replace("<dir>", folder.dir.path()));
    // The driver is armed before Return so that it answers the message box, which would otherwise
    // block the test.
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    // Return in the output field accepts the dialog. The success row checks that the result is
    // Accepted.
    QTest::keyClick(field(dialog, "outputEdit"), Qt::Key_Return);
    if (refused.isEmpty()) {
        QCOMPARE(modal.seen().size(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        return;
    }
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Configuration"));
    QCOMPARE(modal.seen()[0].text, "The output " + folder.path(refused)
                                       + " is one of the project's own files; choose another output file");
    // After a refusal the dialog stays open, and its result is still Rejected.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void ProjectEditorTest::emptiedFieldsKeepValues()
{
    Folder folder;
    folder.json["bsp"] = "board.kbsp";
    const auto project = folder.load();
    KolmProjectEditor dialog;
    dialog.readSettings(project.get());
    // Emptying every field and then writing must keep the earlier name, output and bsp rather than
    // store empty strings.
    retype(field(dialog, "nameEdit"), "");
    retype(field(dialog, "outputEdit"), "");
    // The bsp combo is editable, so its text is cleared through its own line edit.
    retype(formChild<QComboBox>(dialog, "bspEdit")->lineEdit(), "");
    dialog.writeSettings();
    QCOMPARE(project->name(), QString("demo"));
    QCOMPARE(project->output(), QString("out/demo.kcs"));
    QCOMPARE(project->bsp(), QString("board.kbsp"));
}

void ProjectEditorTest::definesReplaced()
{
    Folder folder;
    const auto project = folder.load();
    KolmProjectEditor dialog;
    dialog.readSettings(project.get());
    auto* defines = formChild<KolmProjectDefinesEditor>(dialog, "definesEditor");
    // The empty entry is dropped, and "DEBUG" is kept without a value.
    defines->setDefines({"LIMIT=5", "", "DEBUG"});
    dialog.writeSettings();
    QCOMPARE(project->value("defines"), QJsonValue(QJsonArray{"LIMIT=5", "DEBUG"}));
}

void ProjectEditorTest::nothingWithoutProject()
{
    KolmProjectEditor dialog;
    // With no project, Ctrl+O opens no chooser and writeSettings must return without doing
    // anything.
    dialog.readSettings(nullptr);
    dialog.show();
    ModalDriver modal;
    QTest::keyClick(field(dialog, "outputEdit"), Qt::Key_O, Qt::ControlModifier);
    dialog.writeSettings();
    QCOMPARE(modal.seen().size(), 0);
}

void ProjectEditorTest::outputChooser_data()
{
    QTest::addColumn<QString>("output"); // in the field before Ctrl+O
    QTest::addColumn<QString>("proposed"); // under the project folder
    QTest::addColumn<QString>("chosen"); // "" cancels
    QTest::addColumn<QString>("result"); // under the project folder
    // An empty field proposes prog.kcs in the project folder.
    QTest::newRow("empty field") << "" << "prog.kcs" << "bin.kcs" << "bin.kcs";
    QTest::newRow("capital suffix") << "" << "prog.kcs" << "bin.KCS" << "bin.KCS";
    // A missing .kcs suffix is appended. For example, "bin" becomes bin.kcs and "bin.hex" becomes
    // bin.hex.kcs. The capital-suffix row shows that the suffix check ignores case.
    QTest::newRow("no suffix") << "" << "prog.kcs" << "bin" << "bin.kcs";
    QTest::newRow("other suffix") << "" << "prog.kcs" << "bin.hex" << "bin.hex.kcs";
    // The chooser starts from the folder of the field's file, so "y.kcs" resolves inside old/.
    QTest::newRow("field kept") << "<dir>/old/x.kcs" << "old/x.kcs" << "y.kcs" << "old/y.kcs";
    QTest::newRow("cancelled") << "" << "prog.kcs" << "" << "";
}

void ProjectEditorTest::outputChooser()
{
    QFETCH(QString, output);
    QFETCH(QString, proposed);
    QFETCH(QString, chosen);
    QFETCH(QString, result);
    Folder folder;
    // The old folder must exist for the field-kept row.
    QDir().mkpath(folder.path("old"));
    // The stored output is emptied so that the field holds only the row's text.
    folder.json["output"] = "";
    const auto project = folder.load();
    KolmProjectEditor dialog;
    dialog.readSettings(project.get());
    dialog.show();
    QLineEdit* edit = field(dialog, "outputEdit");
    edit->setText(output.replace("<dir>", folder.dir.path()));

    QString title;
    QString offered;
    QString filter;
    ModalDriver modal;
    // The callback records the chooser's title, first selected file and filters before answering.
    // It then rejects when the row chooses nothing, or selects and accepts the chosen name.
    modal.then([&](QWidget* window) {
        auto* chooser = qobject_cast<QFileDialog*>(window);
        QVERIFY(chooser);
        title = chooser->windowTitle();
        offered = chooser->selectedFiles().value(0);
        filter = chooser->nameFilters().join(";;");
        if (chosen.isEmpty())
            return chooser->reject();
        chooser->selectFile(chosen);
        static_cast<QDialog*>(chooser)->accept();
    });
    QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(title, QString("Save As"));
    QCOMPARE(filter, QString("Kolm Binary (*.kcs)"));
    QCOMPARE(offered, folder.path(proposed));
    // A cancelled chooser leaves the field's text as it was.
    QCOMPARE(edit->text(), result.isEmpty() ? output : folder.path(result));
    // The key is consumed: no "o" typed.
    QVERIFY(!edit->text().endsWith("o"));
}

void ProjectEditorTest::otherKeysChooseNothing_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<int>("modifiers");
    // Extra modifiers, or Ctrl+O in a field other than the output, must open no chooser.
    QTest::newRow("Ctrl+Shift+O") << "outputEdit" << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Alt+O") << "outputEdit" << int(Qt::AltModifier);
    QTest::newRow("Ctrl+O in the name") << "nameEdit" << int(Qt::ControlModifier);
}

void ProjectEditorTest::otherKeysChooseNothing()
{
    QFETCH(QString, fieldName);
    QFETCH(int, modifiers);
    Folder folder;
    const auto project = folder.load();
    KolmProjectEditor dialog;
    dialog.readSettings(project.get());
    dialog.show();
    ModalDriver modal;
    QTest::keyClick(formChild<QLineEdit>(dialog, fieldName), Qt::Key_O, Qt::KeyboardModifiers(modifiers));
    // The wait gives any queued chooser time to appear before the count is checked.
    QTest::qWait(50);
    QCOMPARE(modal.seen().size(), 0);
    // The line edit may take the key as a letter; no file replaces the text.
    QVERIFY(field(dialog, "outputEdit")->text().startsWith("out/demo.kcs"));
}

void ProjectEditorTest::deletedInsideChooser()
{
    Folder folder;
    const auto project = folder.load();
    // QPointer becomes null when the dialog is deleted, so the test can see the deletion without
    // touching freed memory.
    QPointer<KolmProjectEditor> dialog = new KolmProjectEditor;
    dialog->readSettings(project.get());
    dialog->show();
    ModalDriver modal;
    // The dialog is deleted while its own chooser is open. The key press must then return without
    // the dialog using itself again.
    modal.then([&](QWidget*) { delete dialog; });
    QTest::keyClick(field(*dialog, "outputEdit"), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(!dialog);
    QCOMPARE(modal.seen().size(), 1);
    // Nothing is written back to the project after the deletion.
    QCOMPARE(project->output(), QString("out/demo.kcs"));
}

// Saves three screenshots of the dialog under PICTURE_DIR, one for each of the first three tabs.
void ProjectEditorTest::picture()
{
    Folder folder;
    // optimize is "1", so the pictures show the box checked.
    folder.json["optimize"] = "1";
    const auto project = folder.load();
    KolmProjectEditor dialog;
    dialog.readSettings(project.get());
    dialog.show();
    // Waiting for the window to be exposed means it has been shown before the first grab.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(PICTURE_DIR "/configuration_project.png"));
    auto* tabs = formChild<QTabWidget>(dialog, "tabWidget");
    tabs->setCurrentIndex(1);
    QVERIFY(dialog.grab().save(PICTURE_DIR "/configuration_defines.png"));
    tabs->setCurrentIndex(2);
    QVERIFY(dialog.grab().save(PICTURE_DIR "/configuration_build.png"));
}

QTEST_MAIN(ProjectEditorTest)
#include "project_editor_test.moc"
