// The project page around the build: its state with and without a project,
// the editor settings, keys, opening and saving files, the save questions,
// the file selector with new, add and remove, the temporary files, the
// board package reload and the build-option slots.

#include "failing_writes.h"
#include "file_size_signal.h"
#include "fixedwidthfont.h"
#include "form_child.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "qsourceeditor.h"
#include "read_only_folder.h"
#include "temp_settings.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include <cerrno>

namespace {

// kMain is 29 bytes in four lines, each ending in a line feed. Typing right after a file opens
// puts text at the start, where the cursor sits, so several cases expect "edit" + kMain on disk.
const QByteArray kMain = "var main()\n{\n    return 1;\n}\n";
// kOther is the content of the second script and of the extra files in the add and remove cases.
// The cases tell which file the editor shows by comparing its text with kMain or kOther.
const QByteArray kOther = "var other()\n{\n    return 2;\n}\n";

// A source of 25,649 bytes, as in a project of some size: more than one
// write buffer of the system's.
QByteArray largeScript()
{
    // Worked: kMain is 29 bytes and each added line is 25 bytes ("// line ", sixteen digits, a
    // line feed). The loop stops after 1,025 lines, at 25,654 bytes.
    QByteArray script = kMain;
    for (int line = 0; script.size() < 25649; ++line)
        script += "// line " + QByteArray::number(line).rightJustified(16, '0') + '\n';
    // Cutting to 25,648 bytes drops the last six bytes of the final line, its line feed among
    // them. The appended line feed ends that line again, so the result is always 25,649 bytes and
    // ends in a line feed.
    script.resize(25648);
    return script + '\n';
}

QByteArray package()
{
    // The macro is joined to the literal by string concatenation, so it must expand to a string
    // literal.
    QFile file(KOLM_TEST_PACKAGE_DIR "/fixture.kbsp");
    // A fixture that cannot be opened gives an empty array rather than failing here, so the cases
    // that write it would then write an empty package file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The edits of savingKeepsUntouchedBytes, at a place in the text.
enum Edit {
    // The values are stored as ints in the data table and cast back in the switch. The "at" column
    // gives the place, and TypeAtEnd rows pass -1 for the end of the document.
    TypeAtEnd,     // "x", Return, "// z" at the end
    DeleteAt,      // Delete
    BackspaceAt,   // Backspace
    JoinUndoRedo,  // Delete, undone and done again
    IndentAndBack, // Tab, then Shift+Tab, over the whole text
    EnterAt,       // Return, "x"
    TypedUndone,   // "x", then Ctrl+Z three times
    PastedUndone,  // "x" pasted, then Ctrl+Z three times
    TabUndone,     // Tab, then Ctrl+Z three times
    EditsUndone,   // Delete at the start, "x" at the place, then Ctrl+Z six times
    AllReplaced,   // Ctrl+A, Return
    RestReplaced,  // Return over the selection from the place to the end
};

// Whether the completer's model offers a word at its top level.
bool offers(QCompleter* completer, const QString& word)
{
    // index(0, 0) with no parent is the first row of the top level. match with one hit stops at
    // the first row in column 0 whose display text equals the word.
    const QAbstractItemModel* model = completer->model();
    // The cases use this to tell the language's own words, such as "while", from a board package's
    // defines, such as "LED".
    return !model->match(model->index(0, 0), Qt::DisplayRole, word, 1, Qt::MatchExactly).isEmpty();
}

// Receives the URLs that the page hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // URLs are appended in call order; launchers compares the whole list, so one Reveal must hand
    // over exactly one URL.
    QList<QUrl> urls;
public slots:
    // QDesktopServices::setUrlHandler calls the handler by the method name given to it, through
    // the meta-object system. So open must stay a slot that takes a const QUrl& and keeps its
    // name.
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

// The cases drive a KolmProjectWindow, alone or through a Session, and find its widgets by object
// name. They answer its dialogs and boxes through a ModalDriver. Afterwards they check the bytes
// in the project folder, the logged signals and the widgets' state.
class ProjectPageTest : public QObject
{
    Q_OBJECT

    TempSettings settings;

    // formChild finds a child by object name, so these names must match those in the page's form.
    static QSourceEditor* editor(const KolmProjectWindow& page) { return formChild<QSourceEditor>(page, "codeEditor"); }
    static QComboBox* selector(const KolmProjectWindow& page) { return formChild<QComboBox>(page, "codeSelectorCombo"); }
    // Returns the selector's texts from top to bottom; several cases check this order.
    static QStringList entries(const KolmProjectWindow& page)
    {
        QStringList list;
        for (int i = 0; i < selector(page)->count(); ++i)
            list.append(selector(page)->itemText(i));
        return list;
    }
    // Types text into the editor, line feeds as Return.
    static void type(KolmProjectWindow& page, const QString& text)
    {
        // Worked: "// more\n" splits into "// more" and "", so the text is typed, Return is
        // pressed, and the empty last piece types nothing. The keys go through the editor's own
        // key handling, while insertPlainText, used elsewhere, puts raw text in.
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(editor(page), Qt::Key_Return);
            QTest::keyClicks(editor(page), lines[i]);
        }
    }
    // A second script, other.kos, in the project.
    static void addOther(Session& session)
    {
        // The name goes into the project's file list and the file gets its content, so the entry
        // appears in the selector after main.kos.
        session.folder.addFile("other.kos");
        session.folder.write("other.kos", kOther);
    }
    // Answers the Save As dialog with a file of the project folder. The
    // overwrite question would open inside the driver's own answer, where
    // the driver cannot reach it; the user's Yes is taken as given.
    static ModalDriver::Answer chooseOverwriting(const Session& session, const QString& name)
    {
        // path("") names the project folder itself. It and the name are captured by value because
        // the answer runs later, when the dialog opens, after this function has returned.
        const QString folder = session.folder.path("");
        return [folder, name](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            // The folder is set before the file is selected, so the bare name is taken inside the
            // project folder and not in the dialog's last folder.
            dialog->setDirectory(folder);
            dialog->selectFile(name);
            // accept is called through the meta-object system, and the dialog closes as if its
            // button had been pressed.
            QMetaObject::invokeMethod(dialog, "accept");
        };
    }
    static void pick(KolmProjectWindow& page, const QString& entry)
    {
        // findText gives -1 for a name that is not listed. QVERIFY then fails the case and returns
        // from this helper without touching the selector.
        const int index = selector(page)->findText(entry);
        QVERIFY(index >= 0);
        selector(page)->setCurrentIndex(index);
        // QComboBox emits activated only when the user chooses an entry, not on setCurrentIndex.
        // The helper emits it itself, so the page sees a pick as if the user had made it, save
        // question included.
        emit selector(page)->activated(index);
    }

private slots:
    void initTestCase();
    void init();
    // QtTest runs each private slot as a case, in the order declared; a slot named X_data supplies
    // the rows of X.
    void stateWithoutProject();
    void setProjectFillsSelectorInOrder();
    void closeProjectEmptiesPage();
    void readSettings_data();
    void readSettings();
    void escapeAndFindToggle_data();
    void escapeAndFindToggle();
    void controlKeys_data();
    void controlKeys();
    void savingWritesModifiedBlankDocument();
    void cleanSpaces();
    void savingKeepsUntouchedBytes_data();
    void savingKeepsUntouchedBytes();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void savingOnAFullDisk();
    void languageByName_data();
    void languageByName();
    void notUtf8OpensReadOnly_data();
    void notUtf8OpensReadOnly();
    void notEditableFileIsNeverWritten_data();
    void notEditableFileIsNeverWritten();
    void refusalOutlivedByPage_data();
    void refusalOutlivedByPage();
    void unreadableFile();
    void switchingFiles_data();
    void switchingFiles();
    void closeQuestions_data();
    void closeQuestions();
    void projectFileCannotBeSaved_data();
    void projectFileCannotBeSaved();
    void pageDeletedInsideSaveQuestion();
    void pageDeletedInsideKeyFromList();
    void launchers();
    void hexviewLauncher();
    void pageDeletedInsideHexview();
    void configureLauncher_data();
    void configureLauncher();
    void configureChangesPackageEntry_data();
    void configureChangesPackageEntry();
    void configurePackageChangeCancelled();
    void insideConfigure_data();
    void insideConfigure();
    void newFile();
    void newFileOnAFullDisk_data();
    void newFileOnAFullDisk();
    void newFileAlreadyInProject_data();
    void newFileAlreadyInProject();
    void addFiles();
    void removeFile_data();
    void removeFile();
    void removeRefused_data();
    void removeRefused();
    void temporaryFiles();
    void packageReload();
    void savingPackageReloadsIt();
    void buildOptions();
};

void ProjectPageTest::initTestCase()
{
    // As the programs do: a write past a lowered file size limit fails.
    ignoreFileSizeSignal();
}

// QtTest calls init before every case and again before every data row, so each row starts with no
// Editor keys. Cases that need a key set it after this.
void ProjectPageTest::init()
{
    // The loop walks the list that allKeys returned before the loop began, so the removals do not
    // disturb it.
    for (const QString& key : QSettings().allKeys())
        QSettings().remove(key);
}

void ProjectPageTest::stateWithoutProject()
{
    // This is the baseline for a page without a project; closeProjectEmptiesPage expects the page
    // to return to the same state.
    KolmProjectWindow page;
    QVERIFY(!formChild<QWidget>(page, "controlWidget")->isEnabled());
    QVERIFY(formChild<QWidget>(page, "projectButton")->isHidden());
    QVERIFY(!formChild<QWidget>(page, "projectBspButton")->isEnabled());
    QVERIFY(formChild<QWidget>(page, "codeFindReplaceWidget")->isHidden());
    QCOMPARE(formChild<QLabel>(page, "projectNameLabel")->text(), QString("---"));
    QVERIFY(editor(page)->isReadOnly());
    QVERIFY(!page.modified() && !page.compiled());
    QCOMPARE(page.output(), QString());
    QCOMPARE(page.outputElf(), QByteArray());
    QStringList menu;
    for (QAction* action : formChild<QToolButton>(page, "projectButton")->menu()->actions())
        menu.append(action->text());
    // Later cases reach the actions by index: 0 Schematic, 1 Hexview, 2 Reveal, 3 Configure. This
    // order is what those indices rely on.
    QCOMPARE(menu, (QStringList{"Schematic", "Hexview", "Reveal", "Configure"}));
    // Ctrl+S without a project does nothing and asks nothing.
    ModalDriver modal;
    // seen() lists the modal windows the driver met; an empty list shows that the key opened none.
    QTest::keyClick(editor(page), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(modal.seen().size(), 0);
}

void ProjectPageTest::setProjectFillsSelectorInOrder()
{
    Session session(kMain);
    session.folder.write("b.kos", kOther);
    session.folder.write("a.kos", kOther);
    session.folder.write("board.kbsp", package());
    // The project lists b, main, a. The selector must show the file flagged "main" first, then the
    // others in project order, then the package named by "bsp" last.
    QJsonArray files{QJsonObject{{"name", "b.kos"}, {"path", ""}, {"flags", QJsonArray{}}},
                     QJsonObject{{"name", "main.kos"}, {"path", ""}, {"flags", QJsonArray{"main"}}},
                     QJsonObject{{"name", "a.kos"}, {"path", ""}, {"flags", QJsonArray{}}}};
    // The project file is changed before open(), so the loaded project has these files and this
    // package.
    session.folder.json()["files"] = files;
    session.folder.json()["bsp"] = "board.kbsp";
    QVERIFY(session.open());
    QCOMPARE(entries(session.page), (QStringList{"main.kos", "b.kos", "a.kos", "board.kbsp"}));
    QCOMPARE(selector(session.page)->currentText(), QString("main.kos"));
    QCOMPARE(editor(session.page)->toPlainText().toUtf8(), kMain);
    QVERIFY(!editor(session.page)->isReadOnly());
    QVERIFY(formChild<QWidget>(session.page, "controlWidget")->isEnabled());
    QVERIFY(!formChild<QWidget>(session.page, "projectButton")->isHidden());
    QVERIFY(formChild<QWidget>(session.page, "projectBspButton")->isEnabled());
    QCOMPARE(formChild<QLabel>(session.page, "projectNameLabel")->text(), QString("demo"));
    // Loading the project emits none of the logged signals.
    QCOMPARE(session.log.events, QStringList());
}

void ProjectPageTest::closeProjectEmptiesPage()
{
    Session session(kMain);
    QVERIFY(session.open());
    session.page.compile();
    QVERIFY(session.page.compiled());
    // The log is cleared after the build, so only closeProject's signals remain to be compared.
    session.log.events.clear();
    // A QPointer becomes null when the object it watches is destroyed, which shows whether the
    // page let the project go.
    QPointer<KolmProject> project = session.page.project();
    session.page.closeProject();
    // Closing a compiled, unmodified project emits compiledChanged false and nothing else, and
    // asks no question.
    QCOMPARE(session.log.events, QStringList{"compiledChanged: false"});
    QVERIFY(!session.page.project());
    // QTRY_VERIFY processes events while it waits, so the project may be destroyed some time after
    // closeProject returns.
    QTRY_VERIFY(!project);
    QCOMPARE(entries(session.page), QStringList());
    QCOMPARE(editor(session.page)->toPlainText(), QString());
    QVERIFY(editor(session.page)->isReadOnly());
    QVERIFY(!formChild<QWidget>(session.page, "controlWidget")->isEnabled());
    QCOMPARE(formChild<QLabel>(session.page, "projectNameLabel")->text(), QString("---"));
}

void ProjectPageTest::readSettings_data()
{
    QTest::addColumn<QVariantMap>("values");
    // The expected values follow the order in the comment, so one QCOMPARE checks all seven
    // settings at once.
    QTest::addColumn<QVariantList>("expected"); // autoPar, spaces, tab, indent, wrap, visualize, size
    // The defaults are auto parentheses, spaces for tabs, a tab width of 4 and auto indentation
    // on. Wrapping and visible whitespace are off, and the size is the application font's.
    QTest::newRow("defaults") << QVariantMap{}
                              << QVariantList{true, true, 4, true, false, false, QApplication::font().pointSize()};
    // Editor/Font has no column of its own; readSettings checks the family from this map
    // separately.
    QTest::newRow("all changed") << QVariantMap{{"Editor/AutoPar", false},   {"Editor/UseSpaces", false},
                                                {"Editor/TabWidth", 8},      {"Editor/AutoIndent", false},
                                                {"Editor/WordWrap", true},   {"Editor/VisualizeSpaces", true},
                                                {"Editor/FontSize", 17},     {"Editor/Font", "Serif"}}
                                 << QVariantList{false, false, 8, false, true, true, 17};
}

void ProjectPageTest::readSettings()
{
    QFETCH(QVariantMap, values);
    QFETCH(QVariantList, expected);
    // The keys are written before the page exists and before readSettings is called, so
    // readSettings reads them.
    for (auto it = values.begin(); it != values.end(); ++it)
        QSettings().setValue(it.key(), it.value());
    KolmProjectWindow page;
    page.readSettings();
    QSourceEditor* e = editor(page);
    // Wrapping counts as on only for the WidgetWidth line wrap mode.
    const QVariantList actual{e->autoParentheses(), e->tabReplace(), e->tabReplaceSize(), e->autoIndentation(),
                              e->lineWrapMode() == QTextEdit::WidgetWidth, e->visualizeWhitespace(),
                              e->font().pointSize()};
    QCOMPARE(actual, expected);
    // The line wrap mode above and the word wrap mode here must both agree with the same setting.
    QCOMPARE(e->wordWrapMode() == QTextOption::WordWrap, expected[4].toBool());
    // Without a chosen family the script lines up in columns, whatever the
    // system's fixed font is.
    const QString family = values.value("Editor/Font").toString();
    // A row without a font key gives an empty family and takes the first branch. Otherwise
    // QFont(family).family() is compared, so a family the system resolves to another name still
    // matches.
    if (family.isEmpty())
        QVERIFY(hasEqualAdvances(e->font()));
    else
        QCOMPARE(e->font().family(), QFont(family).family());
}

void ProjectPageTest::escapeAndFindToggle_data()
{
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<bool>("inBar");
    QTest::addColumn<bool>("barAfter");
    QTest::addColumn<int>("hideRequests");
    // Worked from the rows: with the toggle off, Escape hides a shown bar and asks for nothing;
    // with the bar hidden it asks once for the page to be hidden. With the toggle on, the bar
    // stays and one request is made, whether Escape comes from the editor or the bar.
    QTest::newRow("toggle off, bar shown, editor") << false << true << false << false << 0;
    QTest::newRow("toggle off, bar shown, in the bar") << false << true << true << false << 0;
    QTest::newRow("toggle off, bar hidden") << false << false << false << false << 1;
    QTest::newRow("toggle on, bar shown") << true << true << false << true << 1;
    QTest::newRow("toggle on, bar shown, in the bar") << true << true << true << true << 1;
}

void ProjectPageTest::escapeAndFindToggle()
{
    QFETCH(bool, toggle);
    QFETCH(bool, barShown);
    QFETCH(bool, inBar);
    QFETCH(bool, barAfter);
    QFETCH(int, hideRequests);
    // The key is written before readSettings is called below, so the page reads it.
    QSettings().setValue("Editor/FindToggle", toggle);
    KolmProjectWindow page;
    // SignalLog records the page's signals by name; of("hideRequested") gives one entry per
    // request.
    SignalLog log(&page);
    page.readSettings();
    QWidget* bar = formChild<QWidget>(page, "codeFindReplaceWidget");
    // The page is never shown, so isVisible would stay false for any child. isHidden tells whether
    // the bar itself was hidden.
    bar->setVisible(barShown);
    // The static_cast gives both branches of the conditional the same QWidget* type.
    QTest::keyClick(inBar ? static_cast<QWidget*>(formChild<QLineEdit>(page, "codeFindEdit")) : editor(page),
                    Qt::Key_Escape);
    QCOMPARE(!bar->isHidden(), barAfter);
    QCOMPARE(log.of("hideRequested").size(), hideRequests);
}

void ProjectPageTest::controlKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Typed in the editor, the Find bar, or the editor's completion list.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("built");
    // The rows: Ctrl+S and Ctrl+Shift+S save, and Ctrl+B saves and then builds. Alt+S does
    // neither, nor does Ctrl+S in the find bar. Ctrl+S and Ctrl+B work the same from the
    // completion list.
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << "editor" << true << false;
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << "editor"
                                  << true << false;
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(Qt::ControlModifier) << "editor" << true << true;
    QTest::newRow("Ctrl+S in the find bar") << int(Qt::Key_S) << int(Qt::ControlModifier) << "find bar" << false
                                            << false;
    QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << "editor" << false << false;
    QTest::newRow("Ctrl+S in the completion list") << int(Qt::Key_S) << int(Qt::ControlModifier) << "list" << true
                                                   << false;
    QTest::newRow("Ctrl+B in the completion list") << int(Qt::Key_B) << int(Qt::ControlModifier) << "list" << true
                                                   << true;
}

// The page's keys; typed in the completion list, one of them closes the
// list first.
void ProjectPageTest::controlKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, where);
    QFETCH(bool, saved);
    QFETCH(bool, built);
    Session session(kMain);
    QVERIFY(session.open());
    // The completion list is a popup, and the page is shown and exposed first so that it can open.
    session.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.page));
    // Typing at the end keeps kMain whole at the start, so the expected text is kMain followed by
    // what was typed.
    editor(session.page)->moveCursor(QTextCursor::End);
    type(session.page, "// more\n");
    QByteArray edited = kMain + "// more\n";
    QWidget* target = where == "find bar" ? static_cast<QWidget*>(formChild<QLineEdit>(session.page, "codeFindEdit"))
                                          : editor(session.page);
    if (where == "list") {
        // In a comment, so that the text still builds.
        type(session.page, "// re");
        edited += "// re";
        // QTRY_VERIFY processes events until the popup is up; typing "re" is enough for the list
        // to open.
        QTRY_VERIFY(QApplication::activePopupWidget());
        target = QApplication::activePopupWidget();
    }
    // keyClick sends the key straight to the target widget, the popup included.
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Rows that save write the edited text and leave the document unmodified; the others leave
    // kMain on disk and the document modified.
    QCOMPARE(session.folder.read("main.kos"), saved ? edited : kMain);
    QCOMPARE(session.log.of("compilationFinished"), built ? QStringList{"true"} : QStringList());
    QCOMPARE(editor(session.page)->document()->isModified(), !saved);
    // Whatever the key, no popup is left open afterwards.
    QVERIFY(!QApplication::activePopupWidget());
}

void ProjectPageTest::savingWritesModifiedBlankDocument()
{
    Session session(kMain);
    QVERIFY(session.open());
    // A text of blanks only is still an edit: the save tool turns on, and the file gets those
    // blanks, not an empty file.
    editor(session.page)->selectAll();
    editor(session.page)->insertPlainText("  \n\t");
    QVERIFY(formChild<QWidget>(session.page, "codeSaveTool")->isEnabled());
    QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(session.folder.read("main.kos"), QByteArray("  \n\t"));
    // Saving turns the tool off again.
    QVERIFY(!formChild<QWidget>(session.page, "codeSaveTool")->isEnabled());
    // An unmodified document is not written again.
    session.folder.write("main.kos", "changed on disk");
    // The file was changed behind the page, and Ctrl+S on an unmodified document leaves those
    // bytes in place.
    QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(session.folder.read("main.kos"), QByteArray("changed on disk"));
}

void ProjectPageTest::cleanSpaces()
{
    // With Editor/CleanSpaces on, saving cuts blanks at line ends. Worked: "a \t" becomes "a", and
    // the run after "b", with its two escaped characters, becomes "b". "  c" keeps its leading
    // spaces, and the CR LF inserted after it comes out as one line feed. The empty lines stay.
    QSettings().setValue("Editor/CleanSpaces", true);
    Session session(kMain);
    QVERIFY(session.open());
    editor(session.page)->selectAll();
    editor(session.page)->insertPlainText(QString::fromUtf8("a \t\n\nb\u00a0\u2003 \n  c\r\n\n"));
    QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(session.folder.read("main.kos"), QByteArray("a\n\nb\n  c\n\n"));
    // The editor's own text is cleaned too, not only the file.
    QCOMPARE(editor(session.page)->toPlainText(), QString("a\n\nb\n  c\n\n"));
}

void ProjectPageTest::savingKeepsUntouchedBytes_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<bool>("clean");
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("saved");
    // Typed at the end: "x", Return, "// z".
    auto typed = [](const QByteArray& original, const QByteArray& lineEnd) {
        return original + "x" + lineEnd + "// z";
    };
    const QByteArray noBreakSpace = "var s = \"a\xc2\xa0" "b\";\nvar t;\n";
    const QByteArray lineSeparator = "var s = \"a\xe2\x80\xa8" "b\";\n";
    const QByteArray paragraphSeparator = "var a;\xe2\x80\xa9var b;\n";
    const QByteArray tab = "var main()\n{\n\treturn 1;\t// one\n}\n";
    const QByteArray crlf = "var main()\r\n{\r\n    return 1;\r\n}\r\n";
    const QByteArray mark = "\xef\xbb\xbfvar main()\n{\n    return 1;\n}\n";
    const QByteArray markCrlf = "\xef\xbb\xbfvar a;\r\nvar b;\r\n";
    const QByteArray mixed = "var a;\r\nvar b;\nvar c;\rvar d;\r\n";
    const QByteArray carriageReturns = "var a;\rvar b;\r";
    const QByteArray noEndAtTheEnd = "var a;\r\nvar b;";
    const QByteArray secondMark = "\xef\xbb\xbf\xef\xbb\xbfvar a;\n";
    // The file's only ending is LF, so the typed Return is LF; the character inside the literal is
    // written back byte for byte.
    QTest::newRow("no-break space") << noBreakSpace << false << int(TypeAtEnd) << -1 << typed(noBreakSpace, "\n");
    QTest::newRow("line separator in a literal") << lineSeparator << false << int(TypeAtEnd) << -1 << typed(lineSeparator, "\n");
    QTest::newRow("paragraph separator") << paragraphSeparator << false << int(TypeAtEnd) << -1 << typed(paragraphSeparator, "\n");
    QTest::newRow("tabs") << tab << false << int(TypeAtEnd) << -1 << typed(tab, "\n");
    QTest::newRow("CRLF ends") << crlf << false << int(TypeAtEnd) << -1 << typed(crlf, "\r\n");
    // The mark is written back at the start, neither doubled nor dropped.
    QTest::newRow("byte-order mark") << mark << false << int(TypeAtEnd) << -1 << typed(mark, "\n");
    QTest::newRow("byte-order mark, CRLF ends") << markCrlf << false << int(TypeAtEnd) << -1 << typed(markCrlf, "\r\n");
    // The first line end, CR LF, sets the typed break, though later lines end in LF or in CR
    // alone.
    QTest::newRow("mixed ends, the first decides") << mixed << false << int(TypeAtEnd) << -1 << typed(mixed, "\r\n");
    // When every line ends in CR alone, a typed Return is written as CR.
    QTest::newRow("carriage returns alone") << carriageReturns << false << int(TypeAtEnd) << -1 << typed(carriageReturns, "\r");
    // The last line has no end, so "x" joins it as "var b;x". Then comes CR LF, the file's first
    // ending, and "// z".
    QTest::newRow("no line end at the end") << noEndAtTheEnd << false << int(TypeAtEnd) << -1 << typed(noEndAtTheEnd, "\r\n");
    // Only the first mark is taken as the file's; the second stays in the text and is written
    // back.
    QTest::newRow("a second mark is text") << secondMark << false << int(TypeAtEnd) << -1 << typed(secondMark, "\n");
    const QByteArray frameMarks = "var a;\xef\xb7\x90var b;\xef\xb7\x91var c;\r\n";
    QTest::newRow("the text engine's frame marks") << frameMarks << false << int(TypeAtEnd) << -1 << typed(frameMarks, "\r\n");
    // Cleaning cuts only blanks at line ends. "var a; \t" loses its space and tab, and the
    // character after the semicolon before the CR LF is dropped. The blanks inside the string
    // literal and the tab indent of "var b;" are kept.
    QTest::newRow("clean: CRLF ends, inner spaces kept")
        << QByteArray("var a; \t\r\nvar s = \"a\xc2\xa0" "b\xe2\x80\xa8 c\";\xc2\xa0\r\n\tvar b;\r\n") << true << int(TypeAtEnd) << -1
        << QByteArray("var a;\r\nvar s = \"a\xc2\xa0" "b\xe2\x80\xa8 c\";\r\n\tvar b;\r\nx\r\n// z");
    // Blanks before each separator are cut and those after it are kept. "var a;" loses its two
    // spaces, while "  var b;" keeps its indent.
    QTest::newRow("clean: spaces before a line separator")
        << QByteArray("var a;  \xe2\x80\xa8  var b; \xe2\x80\xa9var c;\n") << true << int(TypeAtEnd) << -1
        << QByteArray("var a;\xe2\x80\xa8  var b;\xe2\x80\xa9var c;\nx\n// z");
    // Joining, indenting and breaking lines in a file whose lines end
    // differently: a joined line ends as its second line did, the lines not
    // joined or broken keep their ends, and a typed line break, which comes
    // before the line end after the cursor, is the file's.
    const QByteArray oneLoneCr = "a\r\nb\rc\r\n";
    // Positions count characters, and each line break counts as one. In "a\r\nb\rc\r\n", 0 is "a",
    // 1 is the break after it and 2 is "b". Delete at 1 joins "a" and "b", and the joined line
    // keeps b's lone CR.
    QTest::newRow("delete the first line end") << oneLoneCr << false << int(DeleteAt) << 1
                                               << QByteArray("ab\rc\r\n");
    // Here the joined line takes b's CR LF, and a's lone CR goes.
    QTest::newRow("delete the line end before a lone CR") << QByteArray("a\rb\r\nc\r\n") << false
                                                          << int(DeleteAt) << 1 << QByteArray("ab\r\nc\r\n");
    // Backspace at 2, the start of "b", removes the same break as Delete at 1, so the bytes are
    // the same.
    QTest::newRow("backspace at a line start") << oneLoneCr << false << int(BackspaceAt) << 2
                                               << QByteArray("ab\rc\r\n");
    // "a;" is 0 to 1 and the separator is 2, so 3 is the start of "b;". Backspace removes the
    // separator, and the joined line keeps the CR LF of "b;".
    QTest::newRow("backspace after a paragraph separator")
        << QByteArray("a;\xe2\x80\xa9" "b;\r\nc;\r\n") << false << int(BackspaceAt) << 3
        << QByteArray("a;b;\r\nc;\r\n");
    // An undo and a redo of the join must give the same bytes as the join alone.
    QTest::newRow("join, undo and redo") << oneLoneCr << false << int(JoinUndoRedo) << 1
                                         << QByteArray("ab\rc\r\n");
    // Indenting every line and taking it back must restore every ending as it was: LF, CR and CR
    // LF.
    QTest::newRow("tab and shift+tab over mixed ends") << mixed << false << int(IndentAndBack) << 0 << mixed;
    QTest::newRow("tab and shift+tab over a paragraph separator")
        << QByteArray("var a;\r\nvar b;\xe2\x80\xa9var c;\rvar d;\r\n") << false << int(IndentAndBack) << 0
        << QByteArray("var a;\r\nvar b;\xe2\x80\xa9var c;\rvar d;\r\n");
    // Position 6 is the end of "var a;". The typed break is LF, the file's first ending, and the
    // separator moves on after "x".
    QTest::newRow("enter after a paragraph separator line") << paragraphSeparator << false << int(EnterAt) << 6
                                                            << QByteArray("var a;\nx\xe2\x80\xa9var b;\n");
    // Worked: "var a;" is 0 to 5 with its break at 6, and "var b;" is 7 to 12 with its break at
    // 13. "var c;" is 14 to 19, so 20 is its end. Return there writes CR LF, the first ending, and
    // the lone CR moves on to end the "x" line.
    QTest::newRow("enter after a lone CR line") << mixed << false << int(EnterAt) << 20
                                                << QByteArray("var a;\r\nvar b;\nvar c;\r\nx\rvar d;\r\n");
    // Position 4 is the empty line between "b\r" and "c". The file gains an "x" line, and every
    // line but "b" still ends in CR LF.
    QTest::newRow("enter in an empty line after a lone CR")
        << QByteArray("a\r\nb\r\r\nc\r\n") << false << int(EnterAt) << 4
        << QByteArray("a\r\nb\r\r\nx\r\nc\r\n");
    // An empty line between a lone CR and a line feed of its own, which
    // alone would read back as one CR LF, ends in CR LF.
    QTest::newRow("enter at the start of the line after a lone CR") << QByteArray("x\na\rb\n") << false
                                                                    << int(EnterAt) << 4
                                                                    << QByteArray("x\na\r\r\nxb\n");
    // Cleaning empties the blank line after "a\r", which is then written as CR LF, as in the row
    // above; the typed lines take the file's LF.
    QTest::newRow("clean: a line of blanks after a lone CR")
        << QByteArray("x\na\r \t\nb\n") << true << int(TypeAtEnd) << -1 << QByteArray("x\na\r\r\nb\nx\n// z");
    // Undo takes back exactly what was typed, pasted or indented in a line
    // after a line end of its own, back to the unmodified file; a line break
    // typed over a selection is the file's.
    const QByteArray emptyAfterLoneCr = "// one\r\nvar b;\r\r\nvar main()\r\n{\r\n    return 1;\r\n}\r\n";
    // Position 14 is the empty line after "var b;": "// one" is 0 to 5, its break is 6, "var b;"
    // is 7 to 12 and its lone CR is 13.
    QTest::newRow("typing after a lone CR undone") << emptyAfterLoneCr << false << int(TypedUndone) << 14
                                                   << emptyAfterLoneCr;
    QTest::newRow("pasting after a lone CR undone") << emptyAfterLoneCr << false << int(PastedUndone) << 14
                                                    << emptyAfterLoneCr;
    QTest::newRow("tab after a lone CR undone") << emptyAfterLoneCr << false << int(TabUndone) << 14
                                                << emptyAfterLoneCr;
    // Position 15 is the empty line between the CR LF lines: "// head" is 0 to 6, its LF is 7,
    // "var a;" is 8 to 13 and its break is 14.
    const QByteArray crlfAfterLf = "// head\nvar a;\r\n\r\nvar b;\r\n";
    QTest::newRow("a deletion and typing after CRLF lines undone") << crlfAfterLf << false << int(EditsUndone)
                                                                    << 15 << crlfAfterLf;
    const QByteArray loneCrLines = "x\r\ncb\rcb\r";
    // Select all and Return leave one line break, written as CR LF, the file's first ending.
    QTest::newRow("return over the whole text") << loneCrLines << false << int(AllReplaced) << 0
                                                << QByteArray("\r\n");
    // Position 5 is the second "cb". The selection from there to the end, its lone CR included,
    // becomes one typed CR LF, and the first "cb" keeps its lone CR.
    QTest::newRow("return over the last line and its lone CR") << loneCrLines << false << int(RestReplaced) << 5
                                                               << QByteArray("x\r\ncb\r\r\n");
}

void ProjectPageTest::savingKeepsUntouchedBytes()
{
    QFETCH(QByteArray, original);
    QFETCH(bool, clean);
    QFETCH(int, edit);
    QFETCH(int, at);
    QFETCH(QByteArray, saved);
    QSettings().setValue("Editor/CleanSpaces", clean);
    Session session(original);
    ModalDriver modal;
    QVERIFY(session.open());
    QVERIFY(!editor(session.page)->isReadOnly());
    QSourceEditor* source = editor(session.page);
    QTextCursor cursor = source->textCursor();
    // characterCount includes the document's closing paragraph separator, so characterCount() - 1
    // is the last position a cursor can take, the end of the text.
    cursor.setPosition(at < 0 ? source->document()->characterCount() - 1 : at);
    source->setTextCursor(cursor);
    // Edit(edit) turns the data column's int back into the enum.
    switch (Edit(edit)) {
    case TypeAtEnd:
        type(session.page, "x\n// z");
        break;
    case DeleteAt:
        QTest::keyClick(source, Qt::Key_Delete);
        break;
    case BackspaceAt:
        QTest::keyClick(source, Qt::Key_Backspace);
        break;
    case JoinUndoRedo:
        QTest::keyClick(source, Qt::Key_Delete);
        source->undo();
        source->redo();
        break;
    case IndentAndBack:
        source->selectAll();
        QTest::keyClick(source, Qt::Key_Tab);
        // The check after Tab makes sure the indent changed the document, so the Backtab that
        // follows has something to take back.
        QVERIFY(source->document()->isModified());
        QTest::keyClick(source, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case EnterAt:
        type(session.page, "\nx");
        break;
    case TypedUndone:
    case PastedUndone:
    case TabUndone:
    case EditsUndone: {
        // Deleting the first character moves every later position one to the left, so at - 1 keeps
        // the cursor on the same line. Worked for its row: 15 becomes 14.
        if (Edit(edit) == EditsUndone) {
            QTextCursor start(source->document());
            source->setTextCursor(start);
            QTest::keyClick(source, Qt::Key_Delete);
            cursor.setPosition(at - 1);
            source->setTextCursor(cursor);
        }
        if (Edit(edit) == PastedUndone) {
            // The clipboard is set first, so Ctrl+V pastes exactly "x".
            QApplication::clipboard()->setText("x");
            QTest::keyClick(source, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(source, Edit(edit) == TabUndone ? Qt::Key_Tab : Qt::Key_X);
        }
        // Each edit must have modified the document, or the unmodified check after the undos would
        // prove nothing.
        QVERIFY(source->document()->isModified());
        // Six presses for EditsUndone and three for the other edits; the check after the loop
        // requires the document to be back in its unmodified state.
        for (int undo = 0; undo < (Edit(edit) == EditsUndone ? 6 : 3); ++undo)
            QTest::keyClick(source, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!source->document()->isModified());
        break;
    }
    case AllReplaced:
        QTest::keyClick(source, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(source, Qt::Key_Return);
        break;
    case RestReplaced:
        // KeepAnchor stretches the selection from the cursor at "at" to the end of the document.
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        source->setTextCursor(cursor);
        QTest::keyClick(source, Qt::Key_Return);
        break;
    }
    // One Ctrl+S follows every edit. The bytes on disk must then equal "saved", the document must
    // be unmodified, and no box or error may have appeared.
    QTest::keyClick(source, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(session.folder.read("main.kos"), saved);
    QVERIFY(!editor(session.page)->document()->isModified());
    QVERIFY(modal.seen().isEmpty());
    QVERIFY(session.log.of("error").isEmpty());
}

void ProjectPageTest::readOnlyFolder_data()
{
    QTest::addColumn<bool>("sourceWritable");
    // 0 means no failing writes are set up.
    QTest::addColumn<int>("error"); // 0: room enough; ENOSPC: a nearly full disk; EFBIG: a file size limit
    QTest::newRow("writable source") << true << 0;
    QTest::newRow("read-only source") << false << 0;
    QTest::newRow("writable source, full disk") << true << ENOSPC;
    QTest::newRow("writable source, file size limit") << true << EFBIG;
}

// The project folder takes no new file and the source is written in place.
// When the disk refuses the longer text (a full disk, a file size limit),
// the file stays byte for byte as it was, the error names the system's
// reason and the editor stays modified.
void ProjectPageTest::readOnlyFolder()
{
    QFETCH(bool, sourceWritable);
    QFETCH(int, error);
    // Rows with an error use the large script and the other rows kMain; the expected texts below
    // follow the same choice.
    const QByteArray script = error ? largeScript() : kMain;
    Session session(script);
    QVERIFY(session.open());
    editor(session.page)->moveCursor(QTextCursor::End);
    type(session.page, "// edit");
    // absolutePath gives the folder that holds main.kos; the failing-write and read-only helpers
    // below are given that folder.
    const QString folder = QFileInfo(session.folder.path("main.kos")).absolutePath();
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // The source stays readable in every row and is made writable only where sourceWritable is
    // set.
    QVERIFY(QFile::setPermissions(session.folder.path("main.kos"), sourceWritable ? readable | writable : readable));
    {
        // The braces bound the helpers' lifetimes, so the failing writes and the closed folder
        // hold only around the Ctrl+S inside. active() checks that each one took hold before the
        // save is tried.
        const FailingWrites failing(error, folder, 4);
        QVERIFY(failing.active());
        const ReadOnlyFolder closed(QFile::encodeName(folder).toStdString());
        QVERIFY(closed.active());
        QVERIFY2(QFile(session.folder.path("main.kos")).open(QIODevice::ReadOnly),
                 "the temporary folder is out of an ordinary user's reach");
        // The folder takes no new file.
        QFile probe(session.folder.path("probe"));
        QVERIFY(!probe.open(QIODevice::WriteOnly));
        QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    }
    // For the error rows, the first save fails and a second save with only the folder closed
    // succeeds; the error log keeps its one entry from the first.
    if (error) {
        QCOMPARE(session.folder.read("main.kos"), script);
        QVERIFY(editor(session.page)->document()->isModified());
        // The message joins the path and qt_error_string of the same code the writes failed with.
        QCOMPARE(session.log.of("error"),
                 QStringList{"Cannot write to " + session.folder.path("main.kos") + ": " + qt_error_string(error)});
        // With room again, the next save writes the edits.
        {
            const ReadOnlyFolder closed(QFile::encodeName(folder).toStdString());
            QVERIFY(closed.active());
            QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
        }
        // The second save writes the whole edited text: the large script followed by "// edit".
        QCOMPARE(session.folder.read("main.kos"), script + "// edit");
        QVERIFY(!editor(session.page)->document()->isModified());
        QCOMPARE(session.log.of("error").size(), 1);
    } else if (sourceWritable) {
        QCOMPARE(session.folder.read("main.kos"), kMain + "// edit");
        QVERIFY(!editor(session.page)->document()->isModified());
        QCOMPARE(session.log.of("error"), QStringList());
    } else {
        QCOMPARE(session.folder.read("main.kos"), kMain);
        QVERIFY(editor(session.page)->document()->isModified());
        // The reason is the system's: "Permission denied", or that the file
        // is not writable.
        const QStringList errors = session.log.of("error");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith("Cannot write to " + session.folder.path("main.kos") + ": "),
                 qPrintable(errors[0]));
    }
    // Only the project file and the source are listed, hidden entries included, so no save left
    // another file behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"demo.kcpro", "main.kos"}));
}

// The project on a nearly full disk, lines added to main.kos, Ctrl+S: the
// old file stays, the document stays modified and the error names the
// system's reason.
void ProjectPageTest::savingOnAFullDisk()
{
    Session session(kMain);
    QVERIFY(session.open());
    editor(session.page)->moveCursor(QTextCursor::End);
    type(session.page, "// more\n// lines");
    {
        // path("") names the project folder itself.
        const FailingWrites failing(ENOSPC, session.folder.path(""), 8);
        QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    }
    // Worked: two lines were typed after kMain, but main.kos still holds kMain's 29 bytes.
    QCOMPARE(session.folder.read("main.kos"), kMain);
    QVERIFY(editor(session.page)->document()->isModified());
    QCOMPARE(session.log.of("error"),
             QStringList{"Cannot write to " + session.folder.path("main.kos") + ": " + qt_error_string(ENOSPC)});
    // As in readOnlyFolder, the failed save left no other file in the folder.
    QCOMPARE(QDir(session.folder.path("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"demo.kcpro", "main.kos"}));
}

void ProjectPageTest::languageByName_data()
{
    QTest::addColumn<QString>("name");
    // Names that end in "kos", in any case and with or without a dot, get a completer; the package
    // and the text file get none.
    QTest::addColumn<bool>("completer");
    QTest::newRow("script") << "x.kos" << true;
    QTest::newRow("script in capitals") << "X.KOS" << true;
    QTest::newRow("ends in kos without a dot") << "blinkkos" << true;
    QTest::newRow("package") << "board.KBSP" << false;
    QTest::newRow("text") << "notes.txt" << false;
}

void ProjectPageTest::languageByName()
{
    QFETCH(QString, name);
    QFETCH(bool, completer);
    Session session(kMain);
    // The file is written but not added to the project, and open(name) still shows it.
    session.folder.write(name, "text");
    QVERIFY(session.open());
    session.page.open(name);
    QCOMPARE(editor(session.page)->completer() != nullptr, completer);
    QCOMPARE(editor(session.page)->toPlainText(), QString("text"));
    // Loading the file leaves the document unmodified.
    QVERIFY(!editor(session.page)->document()->isModified());
}

void ProjectPageTest::notUtf8OpensReadOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // The length 11 is given because the literal holds a NUL byte, and a QByteArray built from a
    // plain char pointer would stop at it. The editor is expected to show only "var a;".
    QTest::newRow("NUL byte") << QByteArray("var a;\0tail", 11) << "var a;";
    // The row's name says the last byte is a Latin-1 byte; "shown" is what the editor must hold in
    // its place.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9") << QString::fromUtf8("caf\xef\xbf\xbd");
}

void ProjectPageTest::notUtf8OpensReadOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    Session session(kMain);
    // The file is added to the project so that pick can find its entry.
    session.folder.addFile("data.kos");
    session.folder.write("data.kos", bytes);
    QVERIFY(session.open());
    ModalDriver modal;
    // The one press answers the box that opening data.kos shows.
    modal.press(QMessageBox::Ok);
    pick(session.page, "data.kos");
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Open File"));
    QCOMPARE(modal.seen()[0].text, session.folder.path("data.kos") + " is not a UTF-8 text file and is shown read-only");
    QCOMPARE(editor(session.page)->toPlainText(), shown);
    QVERIFY(editor(session.page)->isReadOnly());
    // Typing and Ctrl+S on the read-only document leave the file's bytes as they were.
    type(session.page, "x");
    QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(session.folder.read("data.kos"), bytes);
    // The next file opens writable again.
    pick(session.page, "main.kos");
    QVERIFY(!editor(session.page)->isReadOnly());
    // The count is still 1, so going back to main.kos showed no new box.
    QCOMPARE(modal.seen().size(), 1);
}

// A file loaded as not editable keeps its bytes even when its document was
// changed behind the page's back (here by a cursor of the test): no save
// writes it and no close asks about it.
void ProjectPageTest::notEditableFileIsNeverWritten_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Save") << "save";
    QTest::newRow("Ctrl+S") << "ctrl+s";
    QTest::newRow("window closes, Save answered") << "window";
    QTest::newRow("project closes, Save answered") << "project";
}

void ProjectPageTest::notEditableFileIsNeverWritten()
{
    QFETCH(QString, how);
    // The byte after "caf" makes main.kos open read-only at once, with one box that Ok answers.
    const QByteArray latin1 = "var total; // caf\xe9\n";
    Session session(latin1);
    ModalDriver opening;
    opening.press(QMessageBox::Ok);
    QVERIFY(session.open());
    QCOMPARE(opening.seen().size(), 1);
    QVERIFY(editor(session.page)->isReadOnly());
    // A QTextCursor on the document edits it directly; the editor's read-only flag applies only to
    // input through the widget.
    QTextCursor behind(editor(session.page)->document());
    behind.insertText("x");
    QVERIFY(editor(session.page)->document()->isModified());

    ModalDriver modal;
    // Two Save answers are queued for questions that must never come; seen() staying empty shows
    // they were never used.
    modal.press(QMessageBox::Save).press(QMessageBox::Save);
    if (how == "save") {
        QVERIFY(session.page.saveChanges());
    } else if (how == "ctrl+s") {
        QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    } else if (how == "window") {
        // trySaveChanges is the check made when the window closes, and it must still report
        // success.
        QVERIFY(session.page.trySaveChanges());
    } else {
        // Closing the project succeeds without a question.
        session.page.closeProject();
        QVERIFY(!session.page.project());
    }
    QCOMPARE(modal.seen().size(), 0);
    QCOMPARE(session.folder.read("main.kos"), latin1);
}

void ProjectPageTest::refusalOutlivedByPage_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("deleted");
    // Each edit gets two rows: in one the page is closed from inside the box, in the other it is
    // deleted there.
    for (const QString edit : {"insert", "paste", "cut"}) {
        // addRow formats the row name like printf, so qPrintable turns the QString into the char
        // pointer that %s takes.
        QTest::addRow("%s, page closed", qPrintable(edit)) << edit << false;
        QTest::addRow("%s, page deleted", qPrintable(edit)) << edit << true;
    }
}

// An edit of a file shown read-only is refused with a box; the page closed
// or deleted while the box is open is left alone.
void ProjectPageTest::refusalOutlivedByPage()
{
    QFETCH(QString, edit);
    QFETCH(bool, deleted);
    const QByteArray latin1 = "var total; // caf\xe9\n";
    ProjectFolder folder;
    folder.write("main.kos", latin1);
    // The page is made with new and watched through a QPointer, because the box's handler may
    // delete it; the QPointer is then null.
    QPointer<KolmProjectWindow> page = new KolmProjectWindow;
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    // Ok answers the box that loading the non-UTF-8 main.kos shows, so the refusal below is the
    // second box.
    QVERIFY(page->setProject(folder.load()));
    page->show();
    // Positions 4 to 9 select "total", the word after "var ", so each edit has a selection it
    // could replace.
    QTextCursor word = editor(*page)->textCursor();
    word.setPosition(4);
    word.setPosition(9, QTextCursor::KeepAnchor);
    editor(*page)->setTextCursor(word);
    // The clipboard holds text, so paste has something to bring in.
    QGuiApplication::clipboard()->setText("pasted");
    const QString before = editor(*page)->toPlainText();
    // The handler runs when the refusal box opens. Whether it deletes the page or closes both page
    // and box, the edit call must still return.
    modal.then([&](QWidget* box) {
        if (deleted) {
            delete page;
            return;
        }
        page->close();
        box->close();
    });
    if (edit == "insert")
        page->insert("inserted");
    else if (edit == "paste")
        page->paste();
    else
        page->cut();
    // Two boxes in all: the one on opening and the refusal.
    QCOMPARE(modal.seen().size(), 2);
    QCOMPARE(modal.seen()[1].text, QString("main.kos is shown read-only and cannot be changed"));
    // The QPointer is null exactly in the rows that deleted the page.
    QCOMPARE(!page, deleted);
    if (page) {
        // A page that survived keeps its text, and the case deletes it itself.
        QCOMPARE(editor(*page)->toPlainText(), before);
        delete page;
    }
    QCOMPARE(folder.read("main.kos"), latin1);
}

void ProjectPageTest::unreadableFile()
{
    Session session(kMain);
    QVERIFY(session.open());
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    // missing.kos is neither on disk nor in the project.
    session.page.open("missing.kos");
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Open File"));
    // Only the start of the text is fixed; the system's reason follows it.
    QVERIFY(modal.seen()[0].text.startsWith("Cannot read " + session.folder.path("missing.kos") + ": "));
    // A failed open leaves the file that was shown in the editor.
    QCOMPARE(editor(session.page)->toPlainText().toUtf8(), kMain);
}

void ProjectPageTest::switchingFiles_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QByteArray>("mainOnDisk");
    // Cancel keeps main.kos shown with its edit unsaved. Discard shows other.kos and leaves
    // main.kos untouched. Save writes "edit" + kMain before switching.
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "main.kos" << kMain;
    QTest::newRow("Discard") << int(QMessageBox::Discard) << "other.kos" << kMain;
    QTest::newRow("Save") << int(QMessageBox::Save) << "other.kos" << QByteArray("edit" + kMain);
}

void ProjectPageTest::switchingFiles()
{
    QFETCH(int, answer);
    QFETCH(QString, shownAfter);
    QFETCH(QByteArray, mainOnDisk);
    Session session(kMain);
    addOther(session);
    QVERIFY(session.open());
    // The cursor is at the start after opening, so the text becomes "edit" + kMain.
    type(session.page, "edit");
    ModalDriver modal;
    // Picking the file that is shown asks nothing, modified or not.
    pick(session.page, "main.kos");
    QCOMPARE(modal.seen().size(), 0);
    modal.press(QMessageBox::StandardButton(answer));
    pick(session.page, "other.kos");
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].text, QString("File main.kos has been modified. Save changes?"));
    QCOMPARE(selector(session.page)->currentText(), shownAfter);
    QCOMPARE(session.folder.read("main.kos"), mainOnDisk);
    // While main.kos stays shown, the editor holds its edited text; otherwise it holds other.kos.
    QCOMPARE(editor(session.page)->toPlainText().toUtf8(), shownAfter == "main.kos" ? "edit" + kMain : kOther);
    if (shownAfter == "other.kos") {
        // Back on the first file: the discarded edit is gone.
        pick(session.page, "main.kos");
        // After Save the reopened file holds what was saved; after Discard it holds kMain again.
        QCOMPARE(editor(session.page)->toPlainText().toUtf8(), mainOnDisk);
    }
}

void ProjectPageTest::closeQuestions_data()
{
    QTest::addColumn<int>("fileAnswer");
    QTest::addColumn<int>("projectAnswer");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("mainOnDisk");
    const QByteArray edited = "edit" + kMain;
    // boxes counts the questions. Cancel on the file ends before the project question, which gives
    // one; any other file answer leads on to the project question, which gives two. closed says
    // whether the new project was taken.
    QTest::newRow("Cancel on the file") << int(QMessageBox::Cancel) << 0 << 1 << false << kMain;
    QTest::newRow("Save file, Cancel project") << int(QMessageBox::Save) << int(QMessageBox::Cancel) << 2 << false
                                               << edited;
    QTest::newRow("Discard file, Discard project") << int(QMessageBox::Discard) << int(QMessageBox::Discard) << 2
                                                   << true << kMain;
    QTest::newRow("Save both") << int(QMessageBox::Save) << int(QMessageBox::Save) << 2 << true << edited;
}

void ProjectPageTest::closeQuestions()
{
    QFETCH(int, fileAnswer);
    QFETCH(int, projectAnswer);
    QFETCH(int, boxes);
    QFETCH(bool, closed);
    QFETCH(QByteArray, mainOnDisk);
    Session session(kMain);
    QVERIFY(session.open());
    type(session.page, "edit");
    // Setting an author changes the project's settings, which brings the second question.
    session.page.project()->setAuthor("someone");
    ModalDriver modal;
    modal.press(QMessageBox::StandardButton(fileAnswer));
    // A projectAnswer of 0 queues no second press.
    if (projectAnswer)
        modal.press(QMessageBox::StandardButton(projectAnswer));
    // A new project waits for the old one to close.
    auto* next = session.folder.load();
    // setProject must get past the questions about the old project before it takes the new one; if
    // they are refused, the old project stays.
    const bool taken = session.page.setProject(next);
    // A project that was not taken is left to the caller, so the case deletes it.
    if (!taken)
        delete next;
    QCOMPARE(taken, closed);
    QCOMPARE(modal.seen().size(), boxes);
    if (boxes == 2)
        QCOMPARE(modal.seen()[1].text, QString("Project demo is modified. Save?"));
    QCOMPARE(session.folder.read("main.kos"), mainOnDisk);
    const bool projectSaved = projectAnswer == QMessageBox::Save;
    // The author's name reaches demo.kcpro only when the project question was answered Save.
    QCOMPARE(session.folder.read("demo.kcpro").contains("someone"), projectSaved);
}

// The project file replaced by a folder, which no process can write over:
// the project file is written only when the project's settings changed, so
// only then do saving and closing fail. Configure left with OK and nothing
// changed changes no setting.
void ProjectPageTest::projectFileCannotBeSaved_data()
{
    QTest::addColumn<bool>("settingsChanged");
    QTest::addColumn<bool>("configure");
    QTest::newRow("settings unchanged") << false << false;
    QTest::newRow("Configure, OK unchanged") << false << true;
    QTest::newRow("settings changed") << true << false;
}

void ProjectPageTest::projectFileCannotBeSaved()
{
    QFETCH(bool, settingsChanged);
    QFETCH(bool, configure);
    Session session(kMain);
    // The defines give the Configure dialog settings to carry; accepting it unchanged must still
    // leave the project unmodified.
    session.folder.json()["defines"] = QJsonArray{"A", "B=2"};
    QVERIFY(session.open());
    if (settingsChanged)
        session.page.project()->setAuthor("someone");
    // demo.kcpro is removed and a folder of the same name is made in its place.
    QVERIFY(QFile::remove(session.folder.path("demo.kcpro")));
    QVERIFY(QDir().mkpath(session.folder.path("demo.kcpro")));
    if (configure) {
        ModalDriver ok;
        ok.then([](QWidget* window) { static_cast<QDialog*>(window)->accept(); });
        // Action 3 is Configure, and the handler above accepts its dialog as soon as it opens.
        formChild<QToolButton>(session.page, "projectButton")->menu()->actions()[3]->trigger();
        QCOMPARE(ok.seen().size(), 1);
        QCOMPARE(ok.seen()[0].title, QString("Configure demo"));
        QVERIFY(!session.page.modified());
    }
    ModalDriver modal;

    // Closing the main window: the question about the edited source, then
    // the project file, whose failure asks what to do; Cancel keeps the
    // window.
    type(session.page, "edit");
    // Worked for the changed row: Save answers the file question, and Ok answers the box saying
    // the project could not be saved. Cancel answers the project question that follows, so
    // trySaveChanges returns false. With unchanged settings only the file question comes, and the
    // call returns true.
    modal.press(QMessageBox::Save);
    if (settingsChanged)
        modal.press(QMessageBox::Ok).press(QMessageBox::Cancel);
    QCOMPARE(session.page.trySaveChanges(), !settingsChanged);
    // main.kos is written whatever happens to the project file.
    QCOMPARE(session.folder.read("main.kos"), "edit" + kMain);

    // Save.
    type(session.page, "ed");
    // "ed" is typed at the start, giving "edited" + kMain. With changed settings, saveChanges
    // shows only the failure box, answered Ok, and returns false.
    if (settingsChanged)
        modal.press(QMessageBox::Ok);
    QCOMPARE(session.page.saveChanges(), !settingsChanged);
    QCOMPARE(session.folder.read("main.kos"), "edited" + kMain);

    QStringList texts;
    // Every box in this case has the title "Save Changes".
    for (const ModalDriver::Seen& box : modal.seen()) {
        QCOMPARE(box.title, QString("Save Changes"));
        texts << box.text;
    }
    const QString failed = "Cannot save project demo";
    QCOMPARE(texts, settingsChanged ? (QStringList{"File main.kos has been modified. Save changes?", failed,
                                                   "Project demo is modified. Save?", failed})
                                    : QStringList{"File main.kos has been modified. Save changes?"});
    // One error is logged for each failed write of the project file.
    QCOMPARE(session.log.of("error").size(), settingsChanged ? 2 : 0);
    if (settingsChanged)
        QVERIFY(session.log.of("error").value(0).startsWith("Cannot write to "));
    // Settings that failed to save leave the page modified.
    QCOMPARE(session.page.modified(), settingsChanged);

    // Closing the project: refused only while the changed settings are unsaved.
    if (settingsChanged)
        modal.press(QMessageBox::Save).press(QMessageBox::Ok);
    // With changed settings, Save answers the project question and Ok the failure box that
    // follows; the project is then kept.
    session.page.closeProject();
    QCOMPARE(session.page.project() != nullptr, settingsChanged);
    // Every queued answer was used.
    QCOMPARE(modal.unanswered(), 0);
    // The folder standing in for demo.kcpro is still there, since no write replaced it.
    QVERIFY(QFileInfo(session.folder.path("demo.kcpro")).isDir());
}

void ProjectPageTest::pageDeletedInsideSaveQuestion()
{
    ProjectFolder folder;
    folder.write("main.kos", kMain);
    QPointer<KolmProjectWindow> page = new KolmProjectWindow;
    QVERIFY(page->setProject(folder.load()));
    QTest::keyClicks(editor(*page), "edit");
    ModalDriver modal;
    // The handler deletes the page inside the first box, the question about the edited main.kos;
    // closeProject must then return without touching the deleted page.
    modal.then([&](QWidget*) { delete page; });
    page->closeProject();
    QVERIFY(!page);
    // The edit was not written.
    QCOMPARE(folder.read("main.kos"), kMain);
}

// Ctrl+N typed in the completion list, and the page deleted while its Save
// As dialog is open.
void ProjectPageTest::pageDeletedInsideKeyFromList()
{
    ProjectFolder folder;
    folder.write("main.kos", kMain);
    QPointer<KolmProjectWindow> page = new KolmProjectWindow;
    QVERIFY(page->setProject(folder.load()));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    editor(*page)->moveCursor(QTextCursor::End);
    // Typing "re" at the end of kMain opens the completion list, as in controlKeys.
    QTest::keyClicks(editor(*page), "re");
    QTRY_VERIFY(QApplication::activePopupWidget());
    QWidget* list = QApplication::activePopupWidget();
    ModalDriver modal;
    // Ctrl+N opens Save As, the one modal window seen, and its handler deletes the page while the
    // dialog is open.
    modal.then([&](QWidget*) { delete page; });
    // The list goes with the page: no key release follows.
    QTest::keyPress(list, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(!page);
    QCOMPARE(modal.seen().size(), 1);
    // Nothing was written to main.kos.
    QCOMPARE(folder.read("main.kos"), kMain);
}

void ProjectPageTest::launchers()
{
    Session session(kMain);
    QFile svg(KOLM_TEST_PACKAGE_DIR "/schematic.svg");
    QVERIFY(svg.open(QIODevice::ReadOnly));
    // The schematic is copied into the folder but not yet attached, so the first trigger finds
    // none.
    session.folder.write("board.svg", svg.readAll());
    QVERIFY(session.open());
    QMenu* menu = formChild<QToolButton>(session.page, "projectButton")->menu();

    menu->actions()[0]->trigger();
    QCOMPARE(session.log.of("error"), QStringList{"Project demo does not have an attached schematic"});
    // Attaching the file by name makes the next trigger open the viewer.
    session.page.project()->setSchematics("board.svg");
    menu->actions()[0]->trigger();
    // The viewer is found among the page's children by object name, and it must be a visible
    // top-level window.
    QWidget* viewer = session.page.findChild<QWidget*>("SvgViewer");
    QVERIFY(viewer && viewer->isVisible());
    QVERIFY(viewer->isWindow());

    UrlCatcher catcher;
    // Routing "file" URLs to the catcher keeps Reveal from opening the desktop's file manager. The
    // handler is removed straight after, so it does not outlive the case.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    menu->actions()[2]->trigger();
    QDesktopServices::unsetUrlHandler("file");
    // Reveal hands over the folder that holds demo.kcpro, as a local file URL.
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(session.folder.path("demo.kcpro")).absolutePath())});

    // Closing the project hides the viewer.
    ModalDriver modal;
    // Discard answers the one question that closing asks.
    modal.press(QMessageBox::Discard);
    session.page.closeProject();
    QCOMPARE(modal.seen().size(), 1);
    QVERIFY(!viewer->isVisible());
}

// The hex view asks for a build first, then shows the uploadable image under
// the project's name, and asks again after the next edit.
void ProjectPageTest::hexviewLauncher()
{
    Session session(kMain);
    QVERIFY(session.open());
    // Action 1 is Hexview.
    QAction* hexview = formChild<QToolButton>(session.page, "projectButton")->menu()->actions()[1];

    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    hexview->trigger();
    QCOMPARE(modal.seen().size(), 1);
    // kind tells a message box ("box") from a file dialog ("file").
    QCOMPARE(modal.seen()[0].kind, QString("box"));
    QCOMPARE(modal.seen()[0].title, QString("Compiler"));
    QCOMPARE(modal.seen()[0].text, QString("Project has not been built"));

    // build() compiles and returns the log, whose last entry reports success.
    QCOMPARE(session.build().last(), QString("compilationFinished: true"));
    const QByteArray image = session.page.outputBin();
    QVERIFY(!image.isEmpty());
    QString text;
    // The handler copies the hex view's text before rejecting its dialog.
    modal.then([&](QWidget* window) {
        text = formChild<QPlainTextEdit>(*window, "plainTextEdit")->toPlainText();
        static_cast<QDialog*>(window)->reject();
    });
    hexview->trigger();
    QCOMPARE(modal.seen().size(), 2);
    QCOMPARE(modal.seen()[1].title, QString("Kolm HexView"));
    // The first line declares an array named after the project, sized in bytes of the image.
    QCOMPARE(text.section('\n', 0, 0), QString("static const unsigned char demo[%1] = {").arg(image.size()));
    // The second line starts with the first byte in hex. Worked: image[0] is a char, so a byte
    // 0xe9 would be negative; cast to quint8 it is 233 and prints as "0xe9". Bytes under 16 get a
    // leading zero, as in "0x05".
    QCOMPARE(text.section('\n', 1, 1).left(4), QString("0x%1").arg(quint8(image[0]), 2, 16, QChar('0')));

    // One typed character makes the build out of date, so Hexview shows the "not built" box again.
    QTest::keyClicks(editor(session.page), "x");
    modal.press(QMessageBox::Ok);
    hexview->trigger();
    QCOMPARE(modal.seen().size(), 3);
    QCOMPARE(modal.seen()[2].text, QString("Project has not been built"));
    QCOMPARE(modal.unanswered(), 0);
}

void ProjectPageTest::pageDeletedInsideHexview()
{
    ProjectFolder folder;
    folder.write("main.kos", kMain);
    QPointer<KolmProjectWindow> page = new KolmProjectWindow;
    QVERIFY(page->setProject(folder.load()));
    // The page is built first, so Hexview opens its dialog rather than the "not built" box; the
    // handler deletes the page inside that dialog.
    page->compile();
    QVERIFY(page->compiled());
    ModalDriver modal;
    modal.then([&](QWidget*) { delete page; });
    formChild<QToolButton>(*page, "projectButton")->menu()->actions()[1]->trigger();
    QVERIFY(!page);
    QCOMPARE(modal.seen().size(), 1);
}

// The configuration dialog changes the project only when accepted; an
// accepted one also makes the last build out of date.
void ProjectPageTest::configureLauncher_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void ProjectPageTest::configureLauncher()
{
    QFETCH(bool, accept);
    Session session(kMain);
    session.folder.write("board.kbsp", package());
    QVERIFY(session.open());
    // The project is built first, so the case can see an accepted dialog mark the build out of
    // date.
    QCOMPARE(session.build().last(), QString("compilationFinished: true"));
    session.log.events.clear();
    auto* bspButton = formChild<QToolButton>(session.page, "projectBspButton");
    // board.kbsp is on disk, but the project names no package yet, so the button starts disabled.
    QVERIFY(!bspButton->isEnabled());

    ModalDriver modal;
    modal.then([&](QWidget* window) {
        // The old name is selected and typed over, so the field holds exactly "renamed".
        auto* name = formChild<QLineEdit>(*window, "nameEdit");
        name->selectAll();
        QTest::keyClicks(name, "renamed");
        formChild<QComboBox>(*window, "bspEdit")->setEditText("board.kbsp");
        auto* dialog = static_cast<QDialog*>(window);
        // Both rows make the same edits; only the closing button differs.
        accept ? dialog->accept() : dialog->reject();
    });
    formChild<QToolButton>(session.page, "projectButton")->menu()->actions()[3]->trigger();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Configure demo"));
    KolmProject* project = session.page.project();
    QCOMPARE(project->name(), QString(accept ? "renamed" : "demo"));
    QCOMPARE(project->isModified(), accept);
    QCOMPARE(session.page.compiled(), !accept);
    // An accepted dialog emits projectModified true and then compiledChanged false, in that order;
    // Cancel emits nothing.
    QCOMPARE(session.log.events,
             accept ? (QStringList{"projectModified: true", "compiledChanged: false"}) : QStringList());
    // The new board package is loaded at once.
    QCOMPARE(bspButton->isEnabled(), accept);
}

// After Configure the file selector lists the project's new board package in
// the old one's place, and an editor that showed the old package shows the
// new one.
void ProjectPageTest::configureChangesPackageEntry_data()
{
    QTest::addColumn<QString>("before"); // empty: no package
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("shownAfter");
    // With no package before, the chosen one is added at the end of the list.
    QTest::newRow("first package") << "" << "main.kos" << "board.kbsp"
                                   << QStringList{"main.kos", "other.kos", "board.kbsp"} << "main.kos";
    QTest::newRow("another package") << "board.kbsp" << "main.kos" << "sys://Emulator.kbsp"
                                     << QStringList{"main.kos", "other.kos", "Emulator.kbsp"} << "main.kos";
    QTest::newRow("another package, old one shown")
        << "board.kbsp" << "board.kbsp" << "sys://Emulator.kbsp"
        << QStringList{"main.kos", "other.kos", "Emulator.kbsp"} << "Emulator.kbsp";
}

void ProjectPageTest::configureChangesPackageEntry()
{
    QFETCH(QString, before);
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(QStringList, listed);
    QFETCH(QString, shownAfter);
    Session session(kMain);
    addOther(session);
    session.folder.write("board.kbsp", package());
    // An empty "before" leaves "bsp" unset.
    if (!before.isEmpty())
        session.folder.json()["bsp"] = before;
    QVERIFY(session.open());
    pick(session.page, shown);

    ModalDriver modal;
    modal.then([&](QWidget* window) {
        formChild<QComboBox>(*window, "bspEdit")->setEditText(chosen);
        static_cast<QDialog*>(window)->accept();
    });
    formChild<QToolButton>(session.page, "projectButton")->menu()->actions()[3]->trigger();
    QCOMPARE(modal.seen().size(), 1);
    // The last listed entry is the project's package name.
    QCOMPARE(session.page.project()->bsp(), listed.last());
    QCOMPARE(entries(session.page), listed);
    QCOMPARE(selector(session.page)->currentText(), shownAfter);
    // The editor holds the bytes of shownAfter's file in the project folder; for the Emulator rows
    // that is Emulator.kbsp.
    QCOMPARE(editor(session.page)->toPlainText().toUtf8(), session.folder.read(shownAfter));
    QVERIFY(formChild<QWidget>(session.page, "projectBspButton")->isEnabled());
    QCOMPARE(session.log.of("error"), QStringList());
}

// The old package edited and shown when Configure names another one, and
// Cancel in the question about its edits: the selector and the editor both
// keep the old package, whose Save writes its own file; it leaves the
// selector when the editor leaves it.
void ProjectPageTest::configurePackageChangeCancelled()
{
    Session session(kMain);
    addOther(session);
    session.folder.write("board.kbsp", package());
    session.folder.json()["bsp"] = "board.kbsp";
    QVERIFY(session.open());
    pick(session.page, "board.kbsp");
    editor(session.page)->moveCursor(QTextCursor::End);
    // insertPlainText at the end marks the package's document modified.
    editor(session.page)->insertPlainText("<!-- mine -->\n");
    const QByteArray edited = editor(session.page)->toPlainText().toUtf8();

    ModalDriver modal;
    // The dialog is met first and the question about board.kbsp's edits second; that question is
    // answered Cancel.
    modal.then([](QWidget* window) {
        formChild<QComboBox>(*window, "bspEdit")->setEditText("sys://Emulator.kbsp");
        static_cast<QDialog*>(window)->accept();
    });
    modal.press(QMessageBox::Cancel);
    formChild<QToolButton>(session.page, "projectButton")->menu()->actions()[3]->trigger();
    QCOMPARE(modal.seen().size(), 2);
    QCOMPARE(modal.seen()[1].text, QString("File board.kbsp has been modified. Save changes?"));
    // The project takes the new package even though the question was cancelled.
    QCOMPARE(session.page.project()->bsp(), QString("Emulator.kbsp"));
    const QByteArray emulator = session.folder.read("Emulator.kbsp");
    QVERIFY(!emulator.isEmpty());
    // While the edited old package is shown, both packages are listed.
    QCOMPARE(entries(session.page), (QStringList{"main.kos", "other.kos", "board.kbsp", "Emulator.kbsp"}));
    QCOMPARE(selector(session.page)->currentText(), QString("board.kbsp"));
    QCOMPARE(editor(session.page)->toPlainText().toUtf8(), edited);

    // Ctrl+S writes the edited text to board.kbsp and leaves Emulator.kbsp as it was.
    QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(session.folder.read("board.kbsp"), edited);
    QCOMPARE(session.folder.read("Emulator.kbsp"), emulator);

    pick(session.page, "main.kos");
    // Picking main.kos drops board.kbsp from the list.
    QCOMPARE(entries(session.page), (QStringList{"main.kos", "other.kos", "Emulator.kbsp"}));
    QCOMPARE(selector(session.page)->currentText(), QString("main.kos"));
    QCOMPARE(editor(session.page)->toPlainText().toUtf8(), kMain);
    QCOMPARE(modal.unanswered(), 0);
}

// The page deleted, or its project closed, while the dialog is open.
void ProjectPageTest::insideConfigure_data()
{
    QTest::addColumn<bool>("deletePage");
    QTest::newRow("page deleted") << true;
    QTest::newRow("project closed") << false;
}

void ProjectPageTest::insideConfigure()
{
    QFETCH(bool, deletePage);
    ProjectFolder folder;
    folder.write("main.kos", kMain);
    QPointer<KolmProjectWindow> page = new KolmProjectWindow;
    QVERIFY(page->setProject(folder.load()));
    QPointer<KolmProject> project = page->project();
    ModalDriver modal;
    modal.then([&](QWidget* window) {
        // "return delete page;" returns a void expression from a handler that returns void.
        if (deletePage)
            return delete page;
        // The project is closed while the dialog is still open, and the dialog is then accepted
        // with a new name.
        page->closeProject();
        formChild<QLineEdit>(*window, "nameEdit")->setText("renamed");
        static_cast<QDialog*>(window)->accept();
    });
    formChild<QToolButton>(*page, "projectButton")->menu()->actions()[3]->trigger();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(page.isNull(), deletePage);
    if (!deletePage) {
        QVERIFY(!page->project());
        // The project may already be destroyed; if it still exists, the accepted dialog must not
        // have renamed it.
        QVERIFY(!project || project->name() == "demo");
        delete page;
    }
}

void ProjectPageTest::newFile()
{
    Session session(kMain);
    QVERIFY(session.open());
    // The subfolder must exist before the dialog is answered with a file inside it.
    QDir().mkpath(session.folder.path("scripts"));
    ModalDriver modal;
    // chooseFile answers the Save As dialog with this path.
    modal.chooseFile(session.folder.path("scripts/blink.kos"));
    QTest::keyClick(editor(session.page), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].kind, QString("file"));
    QCOMPARE(modal.seen()[0].title, QString("Save As"));
    const QList<QByteArray> lines = session.folder.read("scripts/blink.kos").split('\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QByteArray("/*"));
    QCOMPARE(lines[1], QByteArray(" * KolM Script blink.kos"));
    QCOMPARE(lines[2], QByteArray(" * Project: demo"));
    // From its twelfth character on, the fourth line holds a timestamp in the format given.
    QVERIFY(QDateTime::fromString(QString(lines[3].mid(11)), "yyyy.MM.dd hh:mm:ss").isValid());
    QCOMPARE(lines.mid(4), (QList<QByteArray>{" */", "", ""}));
    // The entry is the path relative to the project folder.
    QCOMPARE(entries(session.page), (QStringList{"main.kos", "scripts/blink.kos"}));
    // Making the file leaves main.kos in the selector and the editor.
    QCOMPARE(selector(session.page)->currentText(), QString("main.kos"));
    QCOMPARE(editor(session.page)->toPlainText().toUtf8(), kMain);
    QVERIFY(session.page.project()->isModified());
}

void ProjectPageTest::newFileOnAFullDisk_data()
{
    QTest::addColumn<QByteArray>("before"); // the file that was there; null: none
    QTest::newRow("a new file") << QByteArray();
    QTest::newRow("a file that was there, not in the project") << kOther;
}

// The disk fills while the new file's header is written: the box names the
// system's reason, the project does not take the file, and the file is as
// it was before: none, or the one that was there, byte for byte.
void ProjectPageTest::newFileOnAFullDisk()
{
    QFETCH(QByteArray, before);
    Session session(kMain);
    // isNull, not isEmpty, tells the rows apart: QByteArray() is null and kOther is not.
    if (!before.isNull())
        session.folder.write("blink.kos", before);
    QVERIFY(session.open());
    ModalDriver modal;
    // The file dialog is answered with blink.kos, and Ok answers the box that follows.
    modal.then(chooseOverwriting(session, "blink.kos")).press(QMessageBox::Ok);
    {
        // Writes in the folder fail with ENOSPC only while the helper exists, inside the braces.
        const FailingWrites failing(ENOSPC, session.folder.path(""), 8);
        QTest::keyClick(editor(session.page), Qt::Key_N, Qt::ControlModifier);
    }
    QCOMPARE(modal.seen().size(), 2);
    QCOMPARE(modal.seen()[1].title, QString("New File"));
    QCOMPARE(modal.seen()[1].text, QString("Cannot create file %1: %2")
                                       .arg(session.folder.path("blink.kos"), qt_error_string(ENOSPC)));
    QCOMPARE(entries(session.page), QStringList{"main.kos"});
    QVERIFY(!session.page.project()->isModified());
    QCOMPARE(QFileInfo::exists(session.folder.path("blink.kos")), !before.isNull());
    if (!before.isNull())
        QCOMPARE(session.folder.read("blink.kos"), before);
    // Worked: demo.kcpro and main.kos make 2, and a blink.kos that was already there makes 3. So
    // no other file was left, hidden or not.
    QCOMPARE(QDir(session.folder.path("")).entryList(QDir::Files | QDir::Hidden).size(), before.isNull() ? 2 : 3);

    // With room again the same New File makes the file.
    modal.then(chooseOverwriting(session, "blink.kos"));
    // This time only the file dialog is queued, and no box follows.
    QTest::keyClick(editor(session.page), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(modal.seen().size(), 3);
    QCOMPARE(entries(session.page), (QStringList{"main.kos", "blink.kos"}));
    QVERIFY(session.folder.read("blink.kos").startsWith("/*\n * KolM Script blink.kos\n"));
}

void ProjectPageTest::newFileAlreadyInProject_data()
{
    QTest::addColumn<QString>("chosen");
    // Each choice already belongs to the project: another listed file, the main script shown in
    // the editor, or the project file itself.
    QTest::newRow("another file") << "other.kos";
    QTest::newRow("the main script open in the editor") << "main.kos";
    QTest::newRow("the project file") << "demo.kcpro";
}

void ProjectPageTest::newFileAlreadyInProject()
{
    QFETCH(QString, chosen);
    Session session(kMain);
    addOther(session);
    QVERIFY(session.open());
    // The bytes are read first, so the case can show that they did not change.
    const QByteArray before = session.folder.read(chosen);
    QVERIFY(!before.isEmpty());
    ModalDriver modal;
    modal.then(chooseOverwriting(session, chosen)).press(QMessageBox::Ok);
    QTest::keyClick(editor(session.page), Qt::Key_N, Qt::ControlModifier);
    // last() is the box that follows the dialog.
    QCOMPARE(modal.seen().last().title, QString("New File"));
    QCOMPARE(modal.seen().last().text, QString("Cannot add file to project"));
    QCOMPARE(session.log.of("error").size(), 1);
    QVERIFY(session.log.of("error")[0].startsWith("Cannot add file "));
    QCOMPARE(entries(session.page), (QStringList{"main.kos", "other.kos"}));
    // The file on disk was never opened for writing.
    QCOMPARE(session.folder.read(chosen), before);
}

void ProjectPageTest::addFiles()
{
    Session session(kMain);
    session.folder.write("a.kos", kOther);
    session.folder.write("b.kos", kOther);
    QVERIFY(session.open());
    ModalDriver modal;
    modal.then([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        dialog->setDirectory(session.folder.path(""));
        // The quoted names in the file name field make the dialog return three files at once;
        // main.kos is already in the project.
        formChild<QLineEdit>(*dialog, "fileNameEdit")->setText("\"a.kos\" \"main.kos\" \"b.kos\"");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Ok answers the box about the file that could not be added.
    modal.press(QMessageBox::Ok);
    QTest::keyClick(editor(session.page), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(modal.seen().size(), 2);
    QCOMPARE(modal.seen()[0].title, QString("Add Files"));
    QCOMPARE(modal.seen()[1].text, QString("Could not add some of the files to project"));
    // a.kos and b.kos are added in the order chosen; the refused main.kos stays first.
    QCOMPARE(entries(session.page), (QStringList{"main.kos", "a.kos", "b.kos"}));
    QCOMPARE(session.log.of("error").size(), 1);
}

void ProjectPageTest::removeFile_data()
{
    QTest::addColumn<int>("saveAnswer");
    QTest::addColumn<int>("removeAnswer");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("neighbourGone");
    // Worked for the counts: Cancel in the save question stops at one box. The other rows reach
    // the remove question, which makes two boxes, plus the failed open of b.kos when it is gone,
    // which makes three.
    QTest::newRow("Cancel in the save question") << int(QMessageBox::Cancel) << 0 << false << false;
    QTest::newRow("No") << int(QMessageBox::Discard) << int(QMessageBox::No) << false << false;
    QTest::newRow("Yes") << int(QMessageBox::Save) << int(QMessageBox::Yes) << true << false;
    QTest::newRow("Yes, the next file gone from the disk")
        << int(QMessageBox::Save) << int(QMessageBox::Yes) << true << true;
}

void ProjectPageTest::removeFile()
{
    QFETCH(int, saveAnswer);
    QFETCH(int, removeAnswer);
    QFETCH(bool, removed);
    QFETCH(bool, neighbourGone);
    Session session(kMain);
    // Both files are added, so removing a.kos leaves b.kos next in the list.
    session.folder.addFile("a.kos");
    session.folder.addFile("b.kos");
    session.folder.write("a.kos", kOther);
    session.folder.write("b.kos", kOther);
    QVERIFY(session.open());
    // a.kos is shown and then edited, so Remove first asks whether to save it.
    pick(session.page, "a.kos");
    type(session.page, "edit");
    // b.kos leaves the disk but stays in the project.
    if (neighbourGone)
        QVERIFY(QFile::remove(session.folder.path("b.kos")));
    ModalDriver modal;
    modal.press(QMessageBox::StandardButton(saveAnswer));
    if (removeAnswer)
        modal.press(QMessageBox::StandardButton(removeAnswer));
    if (neighbourGone)
        modal.press(QMessageBox::Ok);
    // One click on the Remove tool runs the whole series of questions.
    formChild<QToolButton>(session.page, "codeRemoveTool")->click();
    QCOMPARE(modal.seen().size(), (removeAnswer ? 2 : 1) + (neighbourGone ? 1 : 0));
    if (removeAnswer) {
        QCOMPARE(modal.seen()[1].title, QString("Remove File"));
        QCOMPARE(modal.seen()[1].text, "Remove file " + session.folder.path("a.kos") + " from project demo?<br>"
                                       "The file itself will not be deleted.");
    }
    QCOMPARE(entries(session.page), removed ? (QStringList{"main.kos", "b.kos"})
                                            : (QStringList{"main.kos", "a.kos", "b.kos"}));
    // Removing drops only the entry; the file stays on disk.
    QVERIFY(QFileInfo::exists(session.folder.path("a.kos")));
    QCOMPARE(session.page.project()->fileList().contains("a.kos"), !removed);
    if (!removed)
        return;
    // Both rows that remove the file answered Save, so a.kos holds the edit.
    QCOMPARE(session.folder.read("a.kos"), "edit" + kOther);
    if (!neighbourGone) {
        // The selector and the editor both show the next file, editable:
        // what is typed and saved goes into it.
        QCOMPARE(selector(session.page)->currentText(), QString("b.kos"));
        QCOMPARE(editor(session.page)->toPlainText().toUtf8(), kOther);
        QVERIFY(!editor(session.page)->isReadOnly());
        type(session.page, "next");
        QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(session.folder.read("b.kos"), "next" + kOther);
        QCOMPARE(session.folder.read("a.kos"), "edit" + kOther);
        return;
    }
    // The next file cannot be read: the box names it, and both show none;
    // nothing typed goes anywhere until a pick.
    QCOMPARE(modal.seen()[2].title, QString("Open File"));
    QVERIFY2(modal.seen()[2].text.startsWith("Cannot read " + session.folder.path("b.kos")),
             qPrintable(modal.seen()[2].text));
    // A currentIndex of -1 means no entry is selected.
    QCOMPARE(selector(session.page)->currentIndex(), -1);
    QCOMPARE(editor(session.page)->toPlainText(), QString());
    QVERIFY(editor(session.page)->isReadOnly());
    // With nothing shown, typing and Ctrl+S write nothing, and a.kos keeps its saved edit.
    type(session.page, "lost");
    QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(session.folder.read("a.kos"), "edit" + kOther);
    pick(session.page, "main.kos");
    QCOMPARE(editor(session.page)->toPlainText().toUtf8(), kMain);
    QVERIFY(!editor(session.page)->isReadOnly());
}

// The main file and the board package stay in the project: Remove of their
// entries fails with the project's reason and changes nothing.
void ProjectPageTest::removeRefused_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("reason");
    QTest::newRow("main file") << "main.kos" << "Cannot remove the main file main.kos";
    QTest::newRow("board package")
        << "board.kbsp" << "Cannot remove the board package board.kbsp - choose another board package in Configure";
}

void ProjectPageTest::removeRefused()
{
    QFETCH(QString, entry);
    QFETCH(QString, reason);
    Session session(kMain);
    session.folder.write("board.kbsp", package());
    session.folder.json()["bsp"] = "board.kbsp";
    QVERIFY(session.open());
    // The entry is shown before Remove is clicked, because Remove acts on the file shown.
    pick(session.page, entry);
    const QString shown = editor(session.page)->toPlainText();
    ModalDriver modal;
    // Yes answers the one box seen. The refusal then comes through the error signal, and no second
    // box follows.
    modal.press(QMessageBox::Yes);
    formChild<QToolButton>(session.page, "codeRemoveTool")->click();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(session.log.of("error"), QStringList{reason});
    QCOMPARE(entries(session.page), (QStringList{"main.kos", "board.kbsp"}));
    QCOMPARE(selector(session.page)->currentText(), entry);
    QCOMPARE(editor(session.page)->toPlainText(), shown);
    QVERIFY(!editor(session.page)->isReadOnly());
    QVERIFY(!session.page.project()->isModified());
    QCOMPARE(session.page.project()->bsp(), QString("board.kbsp"));
    QVERIFY(formChild<QWidget>(session.page, "projectBspButton")->isEnabled());
}

void ProjectPageTest::temporaryFiles()
{
    QTemporaryDir data;
    // On Unix, QStandardPaths builds AppDataLocation from XDG_DATA_HOME, so this keeps the case
    // inside a temporary folder; the next check confirms it.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString directory = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0);
    QVERIFY(directory.startsWith(data.path()));
    const QString base = directory + "/__kolmide_temp_log_";
    // The first name is numbered 000, and the call also creates the folder, as the next check
    // shows.
    QCOMPARE(KolmProjectWindow::makeTemporaryFile("log"), base + "000");
    QVERIFY(QDir(directory).exists());
    for (const char* name : {"__kolmide_temp_log_000", "__kolmide_temp_log_001", "keep.txt"}) {
        QFile file(directory + "/" + QString(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Worked: with 000 and 001 on disk, the next free number is 002.
    QCOMPARE(KolmProjectWindow::makeTemporaryFile("log"), base + "002");
    KolmProjectWindow::cleanTemporaryStorage();
    // Only the files with the temporary prefix are removed; keep.txt stays.
    QCOMPARE(QDir(directory).entryList(QDir::Files), QStringList{"keep.txt"});
    // The variable is unset so that later cases use the usual location.
    qunsetenv("XDG_DATA_HOME");
}

void ProjectPageTest::packageReload()
{
    // No package: no warning, button disabled, the language's words only.
    Session plain(kMain);
    QVERIFY(plain.open());
    // The completer is fetched once here; in savingPackageReloadsIt the same object is checked
    // again after each reload.
    QCompleter* completer = editor(plain.page)->completer();
    QVERIFY(!formChild<QWidget>(plain.page, "projectBspButton")->isEnabled());
    QVERIFY(offers(completer, "while") && !offers(completer, "LED"));

    // A package file that does not exist: the entry as written, the reason.
    Session missing(kMain);
    // The path is relative to the project folder; the box quotes it as written, and its reason
    // gives the full path.
    missing.folder.json()["bsp"] = "boards/none.kbsp";
    // One driver serves both failing sessions, so its record grows and the second box is
    // seen()[1].
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    QVERIFY(missing.open());
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Board Support Package"));
    // The reason names the missing file, not the parser's error code.
    QCOMPARE(modal.seen()[0].text, "The board support package for this project is invalid!\n"
                                   "Package: boards/none.kbsp\nError: File "
                                       + missing.folder.path("boards/none.kbsp") + " does not exist");
    QVERIFY(!formChild<QWidget>(missing.page, "projectBspButton")->isEnabled());

    // A folder where the package file should be.
    Session folder(kMain);
    folder.folder.json()["bsp"] = "boards";
    // A folder named "boards" stands where the package file should be.
    QVERIFY(QDir().mkpath(folder.folder.path("boards")));
    modal.press(QMessageBox::Ok);
    QVERIFY(folder.open());
    QCOMPARE(modal.seen().size(), 2);
    QCOMPARE(modal.seen()[1].text, "The board support package for this project is invalid!\n"
                                   "Package: boards\nError: "
                                       + folder.folder.path("boards") + " is a folder, not a file");
}

void ProjectPageTest::savingPackageReloadsIt()
{
    Session session(kMain);
    session.folder.write("board.kbsp", package());
    session.folder.json()["bsp"] = "board.kbsp";
    QVERIFY(session.open());
    QCompleter* completer = editor(session.page)->completer();
    // "LED" is a define in the package fixture.
    QVERIFY(offers(completer, "LED"));
    QVERIFY(formChild<QWidget>(session.page, "projectBspButton")->isEnabled());

    // The package table opens on the loaded package.
    ModalDriver modal;
    // cancel() closes the package table as soon as it opens.
    modal.cancel();
    formChild<QToolButton>(session.page, "projectBspButton")->click();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Board Support Package"));

    // Renaming the define in the editor and saving reloads the package.
    pick(session.page, "board.kbsp");
    QString text = editor(session.page)->toPlainText();
    editor(session.page)->selectAll();
    // Replacing the name attribute in the package's text turns the define "LED" into "LAMP".
    editor(session.page)->insertPlainText(text.replace("name=\"LED\"", "name=\"LAMP\""));
    QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    // The same completer now offers the new define and not the old one.
    QVERIFY(offers(completer, "LAMP") && !offers(completer, "LED"));
    QVERIFY(formChild<QWidget>(session.page, "projectBspButton")->isEnabled());

    // A broken package: the warning, no package, the language's words only.
    editor(session.page)->selectAll();
    // The page is expected to reject "<Board/>" as a package, so saving it brings the warning.
    editor(session.page)->insertPlainText("<Board/>");
    modal.press(QMessageBox::Ok);
    QTest::keyClick(editor(session.page), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(modal.seen().size(), 2);
    QCOMPARE(modal.seen()[1].title, QString("Board Support Package"));
    QVERIFY(!formChild<QWidget>(session.page, "projectBspButton")->isEnabled());
    QVERIFY(offers(completer, "while") && !offers(completer, "LAMP"));
    // The next build runs without a package: its define is unknown.
    session.folder.write("main.kos", "var main()\n{\n    return LAMP;\n}\n");
    session.log.events.clear();
    // The script on disk now uses LAMP, and with no package loaded the build reports false.
    session.page.compile();
    QCOMPARE(session.log.of("compilationFinished"), QStringList{"false"});
}

void ProjectPageTest::buildOptions()
{
    Session session(kMain);
    // The project starts with the debug flag set and optimize "0".
    session.folder.json()["flags"] = QJsonArray{"debug"};
    session.folder.json()["optimize"] = "0";
    QVERIFY(session.open());
    // Setting debug to the value it already has emits nothing and leaves the project unmodified.
    session.page.setProjectDebug(true);
    QCOMPARE(session.log.events, QStringList());
    QVERIFY(!session.page.project()->isModified());
    // The value it holds already changes nothing.
    session.page.setProjectOptimize(false);
    QCOMPARE(session.log.events, QStringList());
    QCOMPARE(session.page.project()->value("optimize"), QJsonValue("0"));
    // false matched the stored "0", while true writes "1" and marks the project modified.
    session.page.setProjectOptimize(true);
    QCOMPARE(session.log.events, QStringList{"projectModified: true"});
    QCOMPARE(session.page.project()->value("optimize"), QJsonValue("1"));
    // The project is already modified, so clearing the flag adds no second event.
    session.page.setProjectDebug(false);
    QVERIFY(!session.page.project()->flagSet(QLatin1String("debug")));
    QCOMPARE(session.log.events, QStringList{"projectModified: true"});
    // The page's own edits count while the project is modified: no more
    // signals from the editor.
    type(session.page, "x");
    QCOMPARE(session.log.events, QStringList{"projectModified: true"});
}

// QTEST_MAIN defines main, creates the application object and runs every private slot. The moc
// file included below holds the meta-objects of both Q_OBJECT classes in this file.
QTEST_MAIN(ProjectPageTest)
#include "project_page_test.moc"
