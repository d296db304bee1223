// The new project dialog, driven by keys: the live checks with their
// messages and marked fields, the OK button, the getters, the board entry,
// the created script, scripts and links of the user's that must survive, a
// file or link in the place of the project's own folder, the checks run
// again at OK after the files changed, and the dialog deleted while one of
// its boxes is open.

#include "failing_writes.h"
#include "file_bytes.h"
#include "form_child.h"
#include "fresh_home.h"
#include "key_typing.h"
#include "kolmproject.h"
#include "kolmprojectcreator.h"
#include "modal_driver.h"
#include "qdiredit.h"
#include "qmaterialfont.h"
#include "symbolic_links.h"
#include "temp_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cerrno>

namespace {

QColor errorColour()
{
    return QMaterialIcon::instance()->color(QMaterialIcon::Error);
}

bool marked(QWidget* field)
{
    return field->palette().color(QPalette::Base) == errorColour();
}

// The dialog on a temporary base directory, which the setting "Directory"
// names, with its fields by name.
class Creator
{
public:
    explicit Creator(TempSettings& settings)
    {
        settings.set("Directory", base.path());
        dialog = new KolmProjectCreator;
        dialog->show();
    }
    ~Creator() { delete dialog; }

    QString path(const QString& name) const { return QDir(base.path()).filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const { writeBytes(path(name), bytes); }

    QLineEdit* name() const { return formChild<QLineEdit>(*dialog, "nameEdit"); }
    QDirEdit* dir() const { return formChild<QDirEdit>(*dialog, "dirEdit"); }
    QLineEdit* dirText() const { return formChild<QLineEdit>(*dir(), "edit"); }
    QCheckBox* subDir() const { return formChild<QCheckBox>(*dialog, "selfSubDirCheck"); }
    QComboBox* source() const { return formChild<QComboBox>(*dialog, "scriptSourceSelector"); }
    QLineEdit* mainNew() const { return formChild<QLineEdit>(*dialog, "mainNewEdit"); }
    QLineEdit* mainExist() const { return formChild<QLineEdit>(*dialog, "mainExistEdit"); }
    QComboBox* board() const { return formChild<QComboBox>(*dialog, "boardCombo"); }
    QLineEdit* author() const { return formChild<QLineEdit>(*dialog, "authorEdit"); }
    QLabel* message() const { return formChild<QLabel>(*dialog, "errorTextLabel"); }
    QPushButton* ok() const
    {
        return formChild<QDialogButtonBox>(*dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    }

    // Unchecks the subdirectory box with the space bar.
    void toggleSubDir() const
    {
        subDir()->setFocus();
        QTest::keyClick(subDir(), Qt::Key_Space);
    }

    // Switches to "Existing Script" with the arrow key.
    void chooseExisting() const
    {
        source()->setFocus();
        QTest::keyClick(source(), Qt::Key_Down);
    }

    // Switches to "Existing Script" and takes the script at `name` under
    // the base, as its picker would.
    void chooseExisting(const QString& name) const
    {
        chooseExisting();
        mainExist()->setText(path(name));
    }

    QTemporaryDir base;
    QPointer<KolmProjectCreator> dialog;
};

} // namespace

class NewProjectTest : public QObject
{
    Q_OBJECT

    TempSettings settings;

private slots:
    void opensWithFirstFailure();
    void messages_data();
    void messages();
    void okFollowsLastCheck();
    void acceptWritesScript_data();
    void acceptWritesScript();
    void getters_data();
    void getters();
    void existingScriptFromPicker();
    void boardEntry_data();
    void boardEntry();
    void userScriptRefused_data();
    void userScriptRefused();
    void scriptOnAFullDisk();
    void freshHomeWithoutDocuments();
    void directoryCannotBeCreated();
    void subfolderPlaceTaken_data();
    void subfolderPlaceTaken();
    void okChecksAgain_data();
    void okChecksAgain();
    void deletedInsideBox_data();
    void deletedInsideBox();
    void picture();
};

void NewProjectTest::opensWithFirstFailure()
{
    Creator creator(settings);
    QCOMPARE(creator.dialog->windowTitle(), QString("New Project"));
    QCOMPARE(creator.dirText()->text(), creator.base.path());
    QCOMPARE(creator.message()->text(), QString("project name is invalid"));
    QVERIFY(marked(creator.name()));
    QVERIFY(!creator.ok()->isEnabled());
    QVERIFY(creator.subDir()->isChecked());
    QCOMPARE(creator.mainNew()->text(), QString("main"));
    // The checks ran once; the fields after the failing one keep the
    // palette they were built with.
    QVERIFY(marked(creator.mainNew()));
    QCOMPARE(creator.message()->palette().color(QPalette::WindowText), errorColour());
}

void NewProjectTest::messages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dir"); // under the base; "<none>" empties the field
    QTest::addColumn<bool>("ownSubDir");
    QTest::addColumn<QString>("script"); // "new:NAME" or "existing:TEXT"
    // Made under the base first; "NAME->TARGET" is a link to TARGET.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message"); // empty: all checks pass
    QTest::addColumn<QString>("field");

    const QStringList none;
    QTest::newRow("empty name") << "" << "" << true << "new:main" << none << "project name is invalid" << "nameEdit";
    QTest::newRow("slash") << "a/b" << "" << true << "new:main" << none << "project name is invalid" << "nameEdit";
    QTest::newRow("colon") << "a:b" << "" << true << "new:main" << none << "project name is invalid" << "nameEdit";
    QTest::newRow("letter outside A-Z") << "Grüße" << "" << true << "new:main" << none << "project name is invalid"
                                        << "nameEdit";
    QTest::newRow("dot") << "." << "" << true << "new:main" << none << "project name is invalid" << "nameEdit";
    QTest::newRow("dot dot") << ".." << "" << true << "new:main" << none << "project name is invalid" << "nameEdit";
    QTest::newRow("dot dot in the base directory")
        << ".." << "" << false << "new:main" << none << "project name is invalid" << "nameEdit";
    QTest::newRow("blanks") << "   " << "" << true << "new:main" << none << "project name is invalid" << "nameEdit";
    QTest::newRow("script name of blanks") << "demo" << "" << true << "new:   " << none
                                           << "the script file name is invalid" << "mainNewEdit";
    QTest::newRow("allowed characters") << "Ab 09 (x).y_z-w" << "" << true << "new:main" << none << "" << "";
    QTest::newRow("empty directory") << "demo" << "<none>" << true << "new:main" << none
                                     << "project directory does not exist" << "dirEdit";
    QTest::newRow("missing directory") << "demo" << "nowhere" << true << "new:main" << none
                                       << "project directory does not exist" << "dirEdit";
    QTest::newRow("project file in own subdirectory")
        << "demo" << "" << true << "new:main" << QStringList{"demo/demo.kcpro"} << "the script file already exists"
        << "nameEdit";
    QTest::newRow("project file in base directory")
        << "demo" << "" << false << "new:main" << QStringList{"demo.kcpro"} << "the script file already exists"
        << "nameEdit";
    QTest::newRow("link that points nowhere as project file")
        << "demo" << "" << true << "new:main" << QStringList{"demo/demo.kcpro->gone/demo.kcpro"}
        << "the script file already exists" << "nameEdit";
    QTest::newRow("project file beside the subdirectory")
        << "demo" << "" << true << "new:main" << QStringList{"demo.kcpro"} << "" << "";
    QTest::newRow("script name empty") << "demo" << "" << true << "new:" << none << "the script file name is invalid"
                                       << "mainNewEdit";
    QTest::newRow("script name with slash") << "demo" << "" << true << "new:a/b" << none
                                            << "the script file name is invalid" << "mainNewEdit";
    QTest::newRow("main.kos exists") << "demo" << "" << true << "new:main" << QStringList{"demo/main.kos"}
                                     << "the main script file already exists" << "mainNewEdit";
    QTest::newRow("main.kos typed, exists") << "demo" << "" << true << "new:main.kos" << QStringList{"demo/main.kos"}
                                            << "the main script file already exists" << "mainNewEdit";
    QTest::newRow("link to itself as main.kos") << "demo" << "" << true << "new:main"
                                                << QStringList{"demo/main.kos->main.kos"}
                                                << "the main script file already exists" << "mainNewEdit";
    QTest::newRow("MAIN.KOS.kos exists") << "demo" << "" << true << "new:MAIN.KOS"
                                         << QStringList{"demo/MAIN.KOS.kos"} << "the main script file already exists"
                                         << "mainNewEdit";
    QTest::newRow("MAIN.KOS, only MAIN.KOS exists") << "demo" << "" << true << "new:MAIN.KOS"
                                                    << QStringList{"demo/MAIN.KOS"} << "" << "";
    QTest::newRow("main.kos in base, own subdirectory") << "demo" << "" << true << "new:main"
                                                        << QStringList{"main.kos"} << "" << "";
    QTest::newRow("main.kos in base directory") << "demo" << "" << false << "new:main" << QStringList{"main.kos"}
                                                << "the main script file already exists" << "mainNewEdit";
    QTest::newRow("no existing script chosen") << "demo" << "" << true << "existing:" << none
                                               << "please select an existing KOLM script" << "mainExistEdit";
    QTest::newRow("existing script gone") << "demo" << "" << true << "existing:gone.kos" << none
                                          << "the script file does not exist" << "mainExistEdit";
    QTest::newRow("existing script in capitals") << "demo" << "" << true << "existing:prog.KOS"
                                                 << QStringList{"prog.KOS"} << "the script file is not a KOLM script"
                                                 << "mainExistEdit";
    QTest::newRow("existing script, relative to base") << "demo" << "" << true << "existing:sub/prog.kos"
                                                       << QStringList{"sub/prog.kos"} << "" << "";
    QTest::newRow("existing script beside main.kos") << "demo" << "" << true << "existing:prog.kos"
                                                     << QStringList{"prog.kos", "demo/main.kos"} << "" << "";
}

void NewProjectTest::messages()
{
    QFETCH(QString, name);
    QFETCH(QString, dir);
    QFETCH(bool, ownSubDir);
    QFETCH(QString, script);
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    QFETCH(QString, field);

    Creator creator(settings);
    for (const QString& file : files) {
        const QStringList link = file.split("->");
        if (link.size() == 2)
            makeLink(link[1], creator.path(link[0]));
        else
            creator.write(file, "user's own\n");
    }
    if (!ownSubDir)
        creator.toggleSubDir();
    if (dir == "<none>")
        retype(creator.dirText(), "");
    else if (!dir.isEmpty())
        retype(creator.dirText(), creator.path(dir));
    if (script.startsWith("existing:")) {
        creator.chooseExisting();
        // The field is read-only: its picker fills it with a path, which a
        // relative text stands for here.
        creator.mainExist()->setText(script.mid(9));
    } else {
        retype(creator.mainNew(), script.mid(4));
    }
    retype(creator.name(), name);

    QCOMPARE(creator.ok()->isEnabled(), message.isEmpty());
    QCOMPARE(creator.message()->isVisible(), !message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(creator.message()->text(), message);
        QVERIFY(marked(formChild<QWidget>(*creator.dialog, field)));
    }
    // The fields checked before the failing one show the application palette.
    const QStringList order{"nameEdit", "dirEdit"};
    for (const QString& passed : order.mid(0, message.isEmpty() ? 2 : qMax(0, order.indexOf(field))))
        QVERIFY2(!marked(formChild<QWidget>(*creator.dialog, passed)), qPrintable(passed));
    if (message.isEmpty())
        for (const char* other : {"mainNewEdit", "mainExistEdit"})
            QVERIFY2(!marked(formChild<QWidget>(*creator.dialog, other)), other);
    // A refused script of the user's, or a link, stays as it was.
    for (const QString& file : files) {
        const QStringList link = file.split("->");
        if (link.size() == 2)
            QCOMPARE(linkTarget(creator.path(link[0])), link[1]);
        else
            QCOMPARE(readBytes(creator.path(file)), QByteArray("user's own\n"));
    }
}

void NewProjectTest::okFollowsLastCheck()
{
    Creator creator(settings);
    QTest::keyClicks(creator.name(), "demo");
    QVERIFY(creator.ok()->isEnabled());
    QVERIFY(!marked(creator.name()));
    // A bad script name disables OK; mending it enables OK again.
    QTest::keyClick(creator.mainNew(), Qt::Key_Slash);
    QVERIFY(!creator.ok()->isEnabled());
    QVERIFY(marked(creator.mainNew()));
    QTest::keyClick(creator.mainNew(), Qt::Key_Backspace);
    QVERIFY(creator.ok()->isEnabled());
    QVERIFY(!marked(creator.mainNew()));
    QVERIFY(!creator.message()->isVisible());
    // A project file appearing is seen at the next change, or at OK.
    creator.write("demo/demo.kcpro", "{}");
    QVERIFY(creator.ok()->isEnabled());
    creator.toggleSubDir();
    creator.toggleSubDir();
    QVERIFY(!creator.ok()->isEnabled());
    QCOMPARE(creator.message()->text(), QString("the script file already exists"));
    // Switching the script source re-runs the checks as well.
    QFile::remove(creator.path("demo/demo.kcpro"));
    creator.chooseExisting();
    QCOMPARE(creator.message()->text(), QString("please select an existing KOLM script"));
    QVERIFY(!creator.ok()->isEnabled());
}

void NewProjectTest::acceptWritesScript_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("main") << "main" << "main.kos";
    QTest::newRow("suffix kept") << "prog.kos" << "prog.kos";
    QTest::newRow("capital suffix") << "prog.KOS" << "prog.KOS.kos";
}

void NewProjectTest::acceptWritesScript()
{
    QFETCH(QString, typed);
    QFETCH(QString, fileName);
    Creator creator(settings);
    QTest::keyClicks(creator.name(), "demo");
    retype(creator.mainNew(), typed);
    QVERIFY(creator.ok()->isEnabled());
    QTest::mouseClick(creator.ok(), Qt::LeftButton);

    QCOMPARE(creator.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(creator.mainNew()->text(), fileName);
    const QString path = creator.path("demo/" + fileName);
    const QString text = QString::fromUtf8(readBytes(path));
    const QRegularExpression header("^/\\*\n \\* KolM Script " + QRegularExpression::escape(fileName)
                                    + "\n \\* Project: demo\n \\* Created \\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\n"
                                      " \\*/\n\nvar main\\(\\) \\{\n    return 0;\n\\}\n$");
    QVERIFY2(header.match(text).hasMatch(), qPrintable(text));
    // The main file names the same file; no project file is written.
    QCOMPARE(creator.dialog->mainFile(), path);
    QVERIFY(!QFileInfo::exists(creator.dialog->projectFile()));
}

void NewProjectTest::getters_data()
{
    QTest::addColumn<bool>("ownSubDir");
    QTest::addColumn<QString>("projectDir");
    QTest::newRow("own subdirectory") << true << "My App";
    QTest::newRow("base directory") << false << "";
}

void NewProjectTest::getters()
{
    QFETCH(bool, ownSubDir);
    QFETCH(QString, projectDir);
    Creator creator(settings);
    QTest::keyClicks(creator.name(), "My App");
    QTest::keyClicks(creator.author(), "Ann");
    retype(creator.mainNew(), "prog.KoS");
    if (!ownSubDir)
        creator.toggleSubDir();
    const QString dir = QDir::cleanPath(creator.path(projectDir));
    KolmProjectCreator& dialog = *creator.dialog;
    QCOMPARE(dialog.projectName(), QString("My App"));
    QCOMPARE(dialog.projectDir(), dir);
    QCOMPARE(dialog.projectFile(), dir + "/My App.kcpro");
    // Any letter case of the suffix counts for the main file's name.
    QCOMPARE(dialog.mainFile(), dir + "/prog.KoS");
    QCOMPARE(dialog.projectAuthor(), QString("Ann"));

    // An existing script given relative to the base directory stays there,
    // whatever the project directory is.
    creator.chooseExisting();
    creator.mainExist()->setText("lib/prog.kos");
    QCOMPARE(dialog.mainFile(), creator.base.path() + "/lib/prog.kos");
}

void NewProjectTest::existingScriptFromPicker()
{
    Creator creator(settings);
    creator.write("scripts/blink.kos", "var main() { return 1; }\n");
    QTest::keyClicks(creator.name(), "demo");
    creator.chooseExisting();
    ModalDriver modal;
    modal.chooseFile(creator.path("scripts/blink.kos"));
    QTest::mouseClick(formChild<QToolButton>(*creator.dialog, "mainSelectTool"), Qt::LeftButton);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Select Existing Script"));
    QCOMPARE(creator.mainExist()->text(), creator.path("scripts/blink.kos"));
    QVERIFY(creator.ok()->isEnabled());
    QCOMPARE(creator.dialog->mainFile(), creator.path("scripts/blink.kos"));

    // A chosen file removed afterwards fails at the next check.
    QFile::remove(creator.path("scripts/blink.kos"));
    QTest::keyClicks(creator.name(), "2");
    QCOMPARE(creator.message()->text(), QString("the script file does not exist"));

    // Accepting with an existing script creates the directory only.
    creator.write("scripts/blink.kos", "var main() { return 1; }\n");
    QTest::keyClick(creator.name(), Qt::Key_Backspace);
    QTest::mouseClick(creator.ok(), Qt::LeftButton);
    QCOMPARE(creator.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(QDir(creator.path("demo")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void NewProjectTest::boardEntry_data()
{
    QTest::addColumn<QString>("typed"); // typed into the combo and confirmed; empty: nothing typed
    QTest::addColumn<bool>("pickFile");
    QTest::addColumn<QString>("bsp"); // "<first>": the first built-in, "<file>": the picked file
    QTest::addColumn<int>("data");
    QTest::addColumn<bool>("okEnabled"); // the other entries all pass
    QTest::newRow("built-in") << "" << false << "<first>" << 0 << true;
    QTest::newRow("None") << "None" << false << "" << 1 << true;
    QTest::newRow("Custom without file") << "Custom" << false << "Custom" << 2 << false;
    QTest::newRow("Custom with a file") << "" << true << "<file>" << 2 << true;
    QTest::newRow("typed name") << "mine.kbsp" << false << "mine.kbsp" << 0 << true;
}

void NewProjectTest::boardEntry()
{
    QFETCH(QString, typed);
    QFETCH(bool, pickFile);
    QFETCH(QString, bsp);
    QFETCH(int, data);
    QFETCH(bool, okEnabled);
    Creator creator(settings);
    QTest::keyClicks(creator.name(), "demo");
    const QStringList builtin = KolmProject::builtinBSP();
    QVERIFY(!builtin.isEmpty());
    QComboBox* board = creator.board();
    QCOMPARE(board->count(), builtin.size() + 2);
    QCOMPARE(board->currentText(), builtin.first());
    if (!typed.isEmpty()) {
        retype(board->lineEdit(), typed);
        QTest::keyClick(board->lineEdit(), Qt::Key_Return);
    }
    const QString file = creator.path("boards/my board.kbsp");
    if (pickFile) {
        creator.write("boards/my board.kbsp", "<bsp/>");
        ModalDriver modal;
        modal.chooseFile(file);
        QTest::mouseClick(formChild<QToolButton>(*creator.dialog, "bspSelectTool"), Qt::LeftButton);
        QCOMPARE(modal.seen().size(), 1);
        QCOMPARE(modal.seen()[0].title, QString("Select BSP"));
    }
    if (bsp == "<first>")
        bsp = builtin.first();
    else if (bsp == "<file>")
        bsp = file;
    QCOMPARE(board->currentData().toInt(), data);
    QCOMPARE(creator.dialog->bsp(), bsp);
    QCOMPARE(creator.dialog->bsp().isNull(), data == 1);
    // The item texts stay; only a typed new name adds an item.
    QCOMPARE(board->itemText(builtin.size() + 1), QString("Custom"));
    QCOMPARE(board->count(), builtin.size() + 2 + (typed == "mine.kbsp" ? 1 : 0));
    // "Custom" without a chosen file names no package: OK stays off.
    QCOMPARE(creator.ok()->isEnabled(), okEnabled);
    QCOMPARE(creator.message()->isVisible(), !okEnabled);
    QCOMPARE(marked(board), !okEnabled);
    if (!okEnabled)
        QCOMPARE(creator.message()->text(), QString("please select a board support package file"));
}

void NewProjectTest::userScriptRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::newRow("main") << "main" << "main.kos";
    QTest::newRow("MAIN.KOS") << "MAIN.KOS" << "MAIN.KOS.kos";
}

void NewProjectTest::userScriptRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    Creator creator(settings);
    const QByteArray own("var main() { return 42; }\n");
    creator.write("demo/" + existing, own);
    retype(creator.mainNew(), typed);
    QTest::keyClicks(creator.name(), "demo");
    QCOMPARE(creator.message()->text(), QString("the main script file already exists"));
    QVERIFY(!creator.ok()->isEnabled());
    // Enter and a click on the disabled OK do nothing.
    QTest::keyClick(creator.name(), Qt::Key_Return);
    QTest::mouseClick(creator.ok(), Qt::LeftButton);
    QVERIFY(creator.dialog->isVisible());
    QCOMPARE(readBytes(creator.path("demo/" + existing)), own);
}

// The disk fills while the first script is written: the box names the
// system's reason, no part of the script stays, nor the folder made for it,
// and the dialog stays open. With room again, OK makes both and lists them.
void NewProjectTest::scriptOnAFullDisk()
{
    Creator creator(settings);
    QTest::keyClicks(creator.name(), "demo");
    QVERIFY(creator.ok()->isEnabled());
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    {
        const FailingWrites failing(ENOSPC, creator.base.path(), 16);
        QTest::mouseClick(creator.ok(), Qt::LeftButton);
    }
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Create Project"));
    QCOMPARE(modal.seen()[0].text,
             QString("Cannot write to %1: %2").arg(creator.path("demo/main.kos"), qt_error_string(ENOSPC)));
    QVERIFY(creator.dialog->isVisible());
    QVERIFY(!QFileInfo::exists(creator.path("demo/main.kos")));
    QVERIFY(!QFileInfo::exists(creator.path("demo")));
    QCOMPARE(creator.dialog->created(), QStringList());

    QTest::mouseClick(creator.ok(), Qt::LeftButton);
    QCOMPARE(creator.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(creator.dialog->created(), (QStringList{creator.path("demo/main.kos"), creator.path("demo")}));
    QVERIFY(QFileInfo(creator.path("demo/main.kos")).isFile());
}

void NewProjectTest::freshHomeWithoutDocuments()
{
    // A fresh account: no documents folder, no "Directory" setting.
    FreshHome home;
    QSettings().remove("Directory");
    QVERIFY(!QDir(home.filePath("Documents")).exists());

    KolmProjectCreator dialog;
    dialog.show();
    QCOMPARE(formChild<QLineEdit>(*formChild<QDirEdit>(dialog, "dirEdit"), "edit")->text(), home.path());
    QTest::keyClicks(formChild<QLineEdit>(dialog, "nameEdit"), "demo");
    QPushButton* ok = formChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo(home.filePath("demo/main.kos")).isFile());
}

void NewProjectTest::directoryCannotBeCreated()
{
    // Nobody, not even root, makes directories in a process's /proc entry.
    Creator creator(settings);
    retype(creator.dirText(), "/proc/self");
    QTest::keyClicks(creator.name(), "demo");
    QVERIFY(creator.ok()->isEnabled());
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    QTest::mouseClick(creator.ok(), Qt::LeftButton);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Create Project"));
    QCOMPARE(modal.seen()[0].text, QString("Cannot create directory /proc/self/demo"));
    QVERIFY(creator.dialog->isVisible());
}

void NewProjectTest::subfolderPlaceTaken_data()
{
    QTest::addColumn<QString>("link"); // the target of a link in the place; empty: a file there
    QTest::addColumn<bool>("existing"); // an existing script rather than a new one
    QTest::addColumn<bool>("mount"); // the target can be made afterwards
    QTest::newRow("link that points nowhere, new script") << "@/usb/zeta" << false << true;
    QTest::newRow("link that points nowhere, existing script") << "@/usb/zeta" << true << true;
    QTest::newRow("link to itself, new script") << "zeta" << false << false;
    QTest::newRow("link to itself, existing script") << "zeta" << true << false;
    QTest::newRow("file, new script") << "" << false << false;
}

// Something of the user's stands where the project's own folder would go:
// OK is refused with its box, and the link or file stays as it was, with
// nothing made beside it. A link whose target then appears takes the
// project.
void NewProjectTest::subfolderPlaceTaken()
{
    QFETCH(QString, link);
    QFETCH(bool, existing);
    QFETCH(bool, mount);
    Creator creator(settings);
    link.replace('@', creator.base.path());
    const QString place = creator.path("zeta");
    if (link.isEmpty())
        creator.write("zeta", "user's own\n");
    else
        makeLink(link, place);
    creator.write("lib/app.kos", "var main() { return 1; }\n");
    const auto listing = [&] {
        return QDir(creator.base.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    const QStringList before = listing();
    if (existing)
        creator.chooseExisting("lib/app.kos");
    QTest::keyClicks(creator.name(), "zeta");
    QVERIFY(creator.ok()->isEnabled());

    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    QTest::mouseClick(creator.ok(), Qt::LeftButton);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Create Project"));
    QCOMPARE(modal.seen()[0].text, "Cannot create directory " + place);
    QVERIFY(creator.dialog->isVisible());
    QCOMPARE(creator.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(creator.dialog->created(), QStringList());
    QCOMPARE(listing(), before);
    if (link.isEmpty())
        QCOMPARE(readBytes(place), QByteArray("user's own\n"));
    else
        QCOMPARE(linkTarget(place), link);
    if (!mount)
        return;

    QVERIFY(QDir().mkpath(link));
    QTest::mouseClick(creator.ok(), Qt::LeftButton);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(creator.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(linkTarget(place), link);
    QCOMPARE(creator.dialog->created(), existing ? QStringList() : QStringList{creator.path("zeta/main.kos")});
    QCOMPARE(QFileInfo(link + "/main.kos").isFile(), !existing);
}

void NewProjectTest::okChecksAgain_data()
{
    // The project's folder D/zeta is first a link that points nowhere, to a
    // drive not mounted yet: OK refuses it, then the drive is mounted.
    QTest::addColumn<bool>("mounted");
    QTest::addColumn<bool>("existing"); // an existing script rather than a new one
    QTest::addColumn<bool>("ownSubDir");
    // What changes after the entries were typed, before OK: "project" the
    // user's project appears where the New would put its own, "project
    // link" a link that points nowhere appears as its project file, "main"
    // a main.kos of the user's appears, "script gone" the chosen script is
    // removed, "folder gone" the project directory D is removed.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    const QString projectThere("the script file already exists");
    QTest::newRow("drive mounted with the user's project, new script")
        << true << false << true << "project" << projectThere << "nameEdit";
    QTest::newRow("drive mounted with the user's project, existing script")
        << true << true << true << "project" << projectThere << "nameEdit";
    QTest::newRow("the user's project appears, new script")
        << false << false << true << "project" << projectThere << "nameEdit";
    QTest::newRow("the user's project appears, existing script")
        << false << true << true << "project" << projectThere << "nameEdit";
    QTest::newRow("the user's project appears beside, no subdirectory")
        << false << false << false << "project" << projectThere << "nameEdit";
    QTest::newRow("a link that points nowhere appears as the project file")
        << false << false << true << "project link" << projectThere << "nameEdit";
    QTest::newRow("a main script of the user's appears")
        << false << false << true << "main" << "the main script file already exists" << "mainNewEdit";
    QTest::newRow("the chosen script is removed")
        << false << true << true << "script gone" << "the script file does not exist" << "mainExistEdit";
    QTest::newRow("the project directory is removed")
        << false << false << true << "folder gone" << "project directory does not exist" << "dirEdit";
}

// The files change between the last edit and OK: OK runs the checks again
// and refuses as an edit would have, with its message on the field and OK
// off; nothing is made and every file of the user's stays byte for byte.
// From there the user goes on: another name makes the project beside the
// user's, or Cancel leaves everything as it was.
void NewProjectTest::okChecksAgain()
{
    QFETCH(bool, mounted);
    QFETCH(bool, existing);
    QFETCH(bool, ownSubDir);
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, field);
    Creator creator(settings);
    const QString directory = creator.path("projects");
    QVERIFY(QDir().mkpath(directory));
    const QString drive = creator.path("usb/zeta");
    if (mounted)
        makeLink(drive, directory + "/zeta");
    creator.write("lib/app.kos", "var main() { return 1; }\n");
    retype(creator.dirText(), directory);
    if (!ownSubDir)
        creator.toggleSubDir();
    if (existing)
        creator.chooseExisting("lib/app.kos");
    QTest::keyClicks(creator.name(), "zeta");
    QVERIFY(creator.ok()->isEnabled());

    ModalDriver modal;
    if (mounted) {
        modal.press(QMessageBox::Ok);
        QTest::mouseClick(creator.ok(), Qt::LeftButton);
        QCOMPARE(modal.seen().size(), 1);
        QCOMPARE(modal.seen()[0].text, "Cannot create directory " + directory + "/zeta");
        QVERIFY(QDir().mkpath(drive));
    }
    const QString folder = mounted ? drive : ownSubDir ? directory + "/zeta" : directory;
    QMap<QString, QByteArray> own;
    if (change == "project") {
        own[folder + "/zeta.kcpro"] = R"({
    "author": "Ann",
    "bsp": "Emulator.kbsp",
    "defines": ["LED=3"],
    "files": [{"flags": ["main"], "name": "blink.kos", "path": ""}],
    "name": "zeta",
    "version": "2.4.0"
}
)";
        own[folder + "/blink.kos"] = "var main() { return 7; }\n";
        own[folder + "/Emulator.kbsp"] = "<board of the user's/>\n";
    } else if (change == "main") {
        own[folder + "/main.kos"] = "var main() { return 9; }\n";
    }
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        writeBytes(it.key(), it.value());
    if (change == "project link")
        makeLink("gone/zeta.kcpro", folder + "/zeta.kcpro");
    if (change == "script gone")
        QVERIFY(QFile::remove(creator.path("lib/app.kos")));
    if (change == "folder gone")
        QVERIFY(QDir().rmdir(directory));
    const auto listing = [&] {
        QStringList entries;
        QDirIterator it(creator.base.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        entries.sort();
        return entries;
    };
    const QStringList before = listing();
    const auto untouched = [&] {
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            if (readBytes(it.key()) != it.value())
                return false;
        return (!mounted || linkTarget(directory + "/zeta") == drive)
               && (change != "project link" || linkTarget(folder + "/zeta.kcpro") == "gone/zeta.kcpro");
    };

    QTest::mouseClick(creator.ok(), Qt::LeftButton);
    QCOMPARE(modal.seen().size(), mounted ? 1 : 0);
    QCOMPARE(modal.unanswered(), 0);
    QVERIFY(creator.dialog->isVisible());
    QCOMPARE(creator.dialog->result(), int(QDialog::Rejected));
    QVERIFY(creator.message()->isVisible());
    QCOMPARE(creator.message()->text(), message);
    QVERIFY(marked(formChild<QWidget>(*creator.dialog, field)));
    QVERIFY(!creator.ok()->isEnabled());
    QCOMPARE(creator.dialog->created(), QStringList());
    QCOMPARE(listing(), before);
    QVERIFY(untouched());
    // Enter on the refused entries does nothing either.
    QTest::keyClick(creator.name(), Qt::Key_Return);
    QVERIFY(creator.dialog->isVisible());
    QCOMPARE(listing(), before);

    if (field == "nameEdit" || field == "mainNewEdit") {
        // Another name: the project goes beside the user's.
        retype(creator.name(), "zeta 2");
        QVERIFY(creator.ok()->isEnabled());
        QVERIFY(!creator.message()->isVisible());
        QTest::mouseClick(creator.ok(), Qt::LeftButton);
        QCOMPARE(creator.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(creator.dialog->projectFile(),
                 (ownSubDir ? directory + "/zeta 2" : directory) + "/zeta 2.kcpro");
        QStringList made;
        if (!existing)
            made << (ownSubDir ? directory + "/zeta 2" : directory) + "/main.kos";
        if (ownSubDir)
            made << directory + "/zeta 2";
        QCOMPARE(creator.dialog->created(), made);
    } else {
        QTest::keyClick(creator.dialog, Qt::Key_Escape);
        QCOMPARE(creator.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!creator.dialog->isVisible());
        QCOMPARE(listing(), before);
    }
    QVERIFY(untouched());
}

void NewProjectTest::deletedInsideBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("warning box") << "ok";
    QTest::newRow("script picker") << "mainSelectTool";
    QTest::newRow("package picker") << "bspSelectTool";
}

void NewProjectTest::deletedInsideBox()
{
    QFETCH(QString, button);
    Creator creator(settings);
    QTest::keyClicks(creator.name(), "demo");
    // A file of the user's where the project's folder would go: OK passes
    // the checks and warns that the folder cannot be made.
    creator.write("demo", "mine\n");
    ModalDriver modal;
    modal.then([&](QWidget*) { delete creator.dialog; });
    if (button == "ok")
        QTest::mouseClick(creator.ok(), Qt::LeftButton);
    else
        QTest::mouseClick(formChild<QToolButton>(*creator.dialog, button), Qt::LeftButton);
    QCOMPARE(modal.seen().size(), 1);
    if (button == "ok")
        QCOMPARE(modal.seen()[0].text, "Cannot create directory " + creator.path("demo"));
    QVERIFY(!creator.dialog);
    QCOMPARE(readBytes(creator.path("demo")), QByteArray("mine\n"));
}

void NewProjectTest::picture()
{
    Creator creator(settings);
    creator.dialog->resize(643, 331);
    QTest::keyClicks(creator.name(), "Blinker");
    QTest::keyClicks(creator.author(), "Ann Smith");
    QVERIFY(QTest::qWaitForWindowExposed(creator.dialog));
    QVERIFY(creator.dialog->grab().save(PICTURE_DIR "/new_project.png"));
    // And one that shows a failed check.
    retype(creator.mainNew(), "main/");
    QVERIFY(creator.dialog->grab().save(PICTURE_DIR "/new_project_error.png"));
}

QTEST_MAIN(NewProjectTest)
#include "new_project_test.moc"
