// The project page's find/replace bar: searching forward and backward with
// one wrap-around, the match growing while the user types, no-break spaces
// and line separators in the find text, Replace and Replace All (off while
// the file is shown read-only), and opening and closing the bar with Ctrl+F
// and Escape.

#include "form_child.h"
#include "key_typing.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "qsourceeditor.h"
#include "temp_settings.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class ProjectFindTest : public QObject
{
    Q_OBJECT

    TempSettings settings;

    // Looks the editor up by its object name on every call instead of caching it, so each helper
    // works on whichever page it is given, including the heap page of pageDeletedBeforeQueuedFind.
    static QSourceEditor* editor(const KolmProjectWindow& page) { return formChild<QSourceEditor>(page, "codeEditor"); }
    // The text in the editor with every character as it is: no-break
    // spaces and line separators stay, lines end in line feeds.
    static QString shown(const KolmProjectWindow& page)
    {
        // toRawText is used because toPlainText would turn each no-break space into a plain space.
        // The raw text separates blocks with U+2029, and only that character is mapped to a line
        // feed, so U+2028 line separators inside a block survive and compare against the UTF-8
        // rows.
        return editor(page)->document()->toRawText().replace(QChar::ParagraphSeparator, '\n');
    }
    static QLineEdit* findEdit(const KolmProjectWindow& page) { return formChild<QLineEdit>(page, "codeFindEdit"); }
    static QLineEdit* replaceEdit(const KolmProjectWindow& page)
    {
        return formChild<QLineEdit>(page, "codeReplaceEdit");
    }
    // A click on a disabled push button does nothing, which replaceFollowsTheFileShown relies on
    // when it clicks the replace buttons on a read-only file.
    static void click(const KolmProjectWindow& page, const char* button)
    {
        QTest::mouseClick(formChild<QPushButton>(page, button), Qt::LeftButton);
    }

    // Runs one step: "type:TEXT" types into the find edit, "set:TEXT" puts
    // TEXT there without a search, "with:TEXT" fills the replace edit,
    // "next", "prev", "replace", "all" click the buttons, "return-find" and
    // "return-replace" press Return in the edits.
    static void step(KolmProjectWindow& page, const QString& action)
    {
        // section with only a start index takes every field from the second one to the end, so a
        // colon inside the text stays, e.g. "type:a:b" gives "a:b". Bare actions such as "next"
        // give an empty argument.
        const QString argument = action.section(':', 1);
        if (action.startsWith("type:")) {
            typeText(findEdit(page), argument);
        } else if (action.startsWith("set:")) {
            // Blocking the find edit's signals for the rest of this branch hides the change from
            // the page, so no search runs and no search position is set. Rows like "next without a
            // search starts at the top" depend on that.
            const QSignalBlocker blocker(findEdit(page));
            findEdit(page)->setText(argument);
        } else if (action.startsWith("with:")) {
            // Not blocked, since the rows expect filling the replace text to move neither the
            // selection nor the search position.
            replaceEdit(page)->setText(argument);
        } else if (action == "next") {
            click(page, "codeFindNextButton");
        } else if (action == "prev") {
            click(page, "codeFindPrevButton");
        } else if (action == "replace") {
            click(page, "codeReplaceButton");
        } else if (action == "all") {
            click(page, "codeReplaceAllButton");
        } else if (action == "return-find") {
            QTest::keyClick(findEdit(page), Qt::Key_Return);
        } else if (action == "return-replace") {
            QTest::keyClick(replaceEdit(page), Qt::Key_Return);
        } else {
            // QFAIL records the failure and returns from step only, so a misspelt action in the
            // data table fails the row instead of being skipped silently.
            QFAIL(qPrintable("unknown step " + action));
        }
    }

private slots:
    void init();
    void find_data();
    void find();
    void replaceAllIsOneUndoStep();
    void searchPositionPastShorterFile();
    void copiedNoBreakSpaceIsFound();
    void replaceFollowsTheFileShown();
    void ctrlF_data();
    void ctrlF();
    void pageDeletedBeforeQueuedFind();
};

void ProjectFindTest::init()
{
    // init runs before every test function, so the Editor/FindToggle value written by ctrlF cannot
    // reach a later test.
    QSettings().clear();
}

void ProjectFindTest::find_data()
{
    // One row: the main file's text, the cursor position set before the steps, the steps, then the
    // expected text, selection start and end, and the page's searchPosition afterwards.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("position");

    // With the cursor at 1, the match at 0..2 already started before it, so typing selects 3..5.
    // The expected position equals the selection end.
    QTest::newRow("typing selects the first match after the cursor")
        << QByteArray("ab ab ab") << 1 << QStringList{"type:ab"} << QByteArray("ab ab ab") << 3 << 5 << 5;
    // "beta" selects 6..10. "set:zz" starts no search, and the failing Next keeps that selection
    // and position 10.
    QTest::newRow("not found leaves selection and position")
        << QByteArray("alpha beta") << 0 << QStringList{"type:beta", "set:zz", "next"} << QByteArray("alpha beta")
        << 6 << 10 << 10;
    QTest::newRow("previous on the only match keeps it")
        << QByteArray("ab") << 0 << QStringList{"type:ab", "prev"} << QByteArray("ab") << 0 << 2 << 2;
    // Typing goes "a", "ab", "abc", and each prefix still fits at 0, so the match stays at 0..3.
    QTest::newRow("typing a letter that goes on keeps the match")
        << QByteArray("abc abd") << 0 << QStringList{"type:abc"} << QByteArray("abc abd") << 0 << 3 << 3;
    // At "abd" the text at 0 stops fitting, and the search moves on to 4..7 rather than back to
    // the top.
    QTest::newRow("typing a letter that does not go on moves on")
        << QByteArray("abc abd") << 0 << QStringList{"type:abd"} << QByteArray("abc abd") << 4 << 7 << 7;
    // Matches are 0..2, 3..5 and 6..8. The third Next is past the last one and wraps once to 0..2.
    QTest::newRow("next after the last wraps to the first")
        << QByteArray("ab ab ab") << 0 << QStringList{"type:ab", "next", "next", "next"} << QByteArray("ab ab ab")
        << 0 << 2 << 2;
    QTest::newRow("Return in the find edit is next")
        << QByteArray("ab ab ab") << 0 << QStringList{"type:ab", "return-find"} << QByteArray("ab ab ab") << 3 << 5
        << 5;
    // The cursor sits at 4, but with no search yet Next starts at 0, not at the cursor.
    QTest::newRow("next without a search starts at the top")
        << QByteArray("ab ab ab") << 4 << QStringList{"set:ab", "next"} << QByteArray("ab ab ab") << 0 << 2 << 2;
    QTest::newRow("previous on a match selects the one before")
        << QByteArray("ab ab ab") << 0 << QStringList{"type:ab", "next", "next", "prev"} << QByteArray("ab ab ab")
        << 3 << 5 << 5;
    // Without a trailing line feed the last match ends at the document's end. Previous from 0..2
    // skips it and lands on 3..5.
    QTest::newRow("previous before the first passes over a match at the end")
        << QByteArray("ab ab ab") << 0 << QStringList{"type:ab", "prev"} << QByteArray("ab ab ab") << 3 << 5 << 5;
    // The same text with a final line feed: here the backward wrap does reach 6..8.
    QTest::newRow("previous before the first wraps to the end")
        << QByteArray("ab ab ab\n") << 0 << QStringList{"type:ab", "prev"} << QByteArray("ab ab ab\n") << 6 << 8
        << 8;
    // The cursor at 7 lies inside the match 6..8, which is therefore not before it, so 3..5 is
    // chosen.
    QTest::newRow("previous without a search looks before the cursor")
        << QByteArray("ab ab ab\n") << 7 << QStringList{"set:ab", "prev"} << QByteArray("ab ab ab\n") << 3 << 5 << 5;
    QTest::newRow("small letters find a capital")
        << QByteArray("x Main") << 0 << QStringList{"type:main"} << QByteArray("x Main") << 2 << 6 << 6;
    // Finding ignores letter case but replacing needs the exact text, so "Main" stays selected and
    // unchanged.
    QTest::newRow("replace ignores a match in other letter case")
        << QByteArray("x Main") << 0 << QStringList{"type:main", "with:loop", "replace"} << QByteArray("x Main")
        << 2 << 6 << 6;
    QTest::newRow("replace selects the next match")
        << QByteArray("a b a") << 0 << QStringList{"type:a", "with:X", "replace"} << QByteArray("X b a") << 4 << 5
        << 5;
    QTest::newRow("Return in the replace edit replaces")
        << QByteArray("a b a") << 0 << QStringList{"type:a", "with:X", "return-replace"} << QByteArray("X b a") << 4
        << 5 << 5;
    // After "aaa" becomes "baa", the next match is 1..2, the a right behind the replacement, not
    // 2..3.
    QTest::newRow("replace skips no match right behind it")
        << QByteArray("aaa") << 0 << QStringList{"type:a", "with:b", "replace"} << QByteArray("baa") << 1 << 2 << 2;
    // After the replacement at 0..2, the search continues at 2, so the inserted "aa" is not
    // matched again. The next match is 3..4.
    QTest::newRow("replace does not find its own text")
        << QByteArray("a a") << 0 << QStringList{"type:a", "with:aa", "replace"} << QByteArray("aa a") << 3 << 4
        << 4;
    // Only the two lowercase a's change. The cursor collapses at 7, the end of the last
    // replacement, and searchPosition follows it.
    QTest::newRow("replace all exact matches only")
        << QByteArray("a A a") << 0 << QStringList{"set:a", "with:bb", "all"} << QByteArray("bb A bb") << 7 << 7
        << 7;
    QTest::newRow("replace all does not search its own text")
        << QByteArray("a a") << 0 << QStringList{"set:a", "with:aa", "all"} << QByteArray("aa aa") << 5 << 5 << 5;
    // "A" matches nothing exactly, so text and cursor stay at 1 and searchPosition is -1.
    QTest::newRow("replace all without an exact match")
        << QByteArray("a a") << 1 << QStringList{"set:A", "with:b", "all"} << QByteArray("a a") << 1 << 1 << -1;

    // A no-break space or a line separator in the find text stands for
    // itself; a plain space also finds a no-break space.
    const QString nbsp = QString::fromUtf8("a\u00a0b");
    // Positions count QChars, and each of these characters takes one although it is several bytes
    // in the UTF-8 rows.
    const QString separator = QString::fromUtf8("a\u2028b");
    // The plain "a b" at 0..3 is skipped. A no-break space in the find text only matches itself,
    // so the match is 4..7.
    QTest::newRow("a no-break space finds a no-break space")
        << QByteArray("a b a\u00a0b") << 0 << QStringList{"type:" + nbsp} << QByteArray("a b a\u00a0b") << 4 << 7
        << 7;
    QTest::newRow("a plain space finds a no-break space")
        << QByteArray("x a\u00a0b") << 0 << QStringList{"type:a b"} << QByteArray("x a\u00a0b") << 2 << 5 << 5;
    QTest::newRow("previous finds a no-break space")
        << QByteArray("a\u00a0b a b\n") << 7 << QStringList{"set:" + nbsp, "prev"} << QByteArray("a\u00a0b a b\n")
        << 0 << 3 << 3;
    // The first no-break match 4..7 becomes "c", and the text shrinks by two, so the second match
    // at 8..11 is now 6..9.
    QTest::newRow("replace a no-break space")
        << QByteArray("a b a\u00a0b a\u00a0b") << 0 << QStringList{"type:" + nbsp, "with:c", "replace"}
        << QByteArray("a b c a\u00a0b") << 6 << 9 << 9;
    QTest::newRow("replace all no-break spaces")
        << QByteArray("a\u00a0b a b a\u00a0b") << 0 << QStringList{"set:" + nbsp, "with:c", "all"}
        << QByteArray("c a b c") << 7 << 7 << 7;
    QTest::newRow("a line separator finds a line separator")
        << QByteArray("x a\u2028b") << 0 << QStringList{"type:" + separator} << QByteArray("x a\u2028b") << 2 << 5
        << 5;
    QTest::newRow("replace all line separators")
        << QByteArray("a\u2028b a b a\u2028b") << 0 << QStringList{"set:" + separator, "with:c", "all"}
        << QByteArray("c a b c") << 7 << 7 << 7;
    // The plain "a b c" at 0..5 does not match. Both special characters must be there, so the
    // match is 6..11.
    QTest::newRow("both in one find text")
        << QByteArray("a b c a\u00a0b\u2028c") << 0 << QStringList{"set:a\u00a0b\u2028c", "next"}
        << QByteArray("a b c a\u00a0b\u2028c") << 6 << 11 << 11;
}

void ProjectFindTest::find()
{
    QFETCH(QByteArray, script);
    QFETCH(int, cursor);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, position);
    Session session(script);
    QVERIFY(session.open());
    session.page.show();
    // The cursor is placed before any step because typed searches start from it.
    QTextCursor place = editor(session.page)->textCursor();
    place.setPosition(cursor);
    editor(session.page)->setTextCursor(place);
    for (const QString& action : steps)
        step(session.page, action);

    QCOMPARE(shown(session.page).toUtf8(), text);
    const QTextCursor selection = editor(session.page)->textCursor();
    QCOMPARE(selection.selectionStart(), start);
    QCOMPARE(selection.selectionEnd(), end);
    // Position equal to the end means the anchor is at the start, as a forward selection leaves
    // it.
    QCOMPARE(selection.position(), end);
    QCOMPARE(session.page.searchPosition(), position);
    // Searching alone never marks the file modified or enables saving.
    const bool changed = text != script;
    QCOMPARE(editor(session.page)->document()->isModified(), changed);
    QCOMPARE(formChild<QToolButton>(session.page, "codeSaveTool")->isEnabled(), changed);
    // Nothing is saved, so the file on disk still holds the original script even after a
    // replacement.
    QCOMPARE(session.folder.read("main.kos"), script);
}

void ProjectFindTest::replaceAllIsOneUndoStep()
{
    Session session("a A a a");
    QVERIFY(session.open());
    step(session.page, "set:a");
    step(session.page, "with:bb");
    step(session.page, "all");
    // Replace All changes only the exact-case matches, three of them.
    QCOMPARE(editor(session.page)->toPlainText(), QString("bb A bb bb"));
    editor(session.page)->undo();
    QCOMPARE(editor(session.page)->toPlainText(), QString("a A a a"));
    // One undo restores all three, and nothing is left to undo, so they form a single edit block.
    QVERIFY(!editor(session.page)->document()->isUndoAvailable());
}

// The search position survives switching to a shorter file; searching there
// starts over from the top or the end.
void ProjectFindTest::searchPositionPastShorterFile()
{
    Session session("var main()\n{\n    return 1; // long line, long line\n}\n");
    session.folder.write("short.kos", "var x;\n");
    session.folder.addFile("short.kos");
    QVERIFY(session.open());
    session.page.resize(600, 300);
    session.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.page));
    session.page.showFindReplace();
    step(session.page, "type:line");
    // The first "line" occupies 35..39 on the third line, which starts at 13, so the position is
    // its end, 39.
    QCOMPARE(session.page.searchPosition(), 39);
    QVERIFY(session.page.grab().save(KOLM_ARTIFACT_DIR "/project_find_bar.png"));

    auto* selector = formChild<QComboBox>(session.page, "codeSelectorCombo");
    selector->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which only user interaction sends. Emitting it
    // reaches the page's file-switch handling.
    emit selector->activated(1);
    QCOMPARE(editor(session.page)->toPlainText(), QString("var x;\n"));
    step(session.page, "set:var");
    // The stored position 39 lies past the end of the 7-character file. Previous still finds "var"
    // at 0..3, and the position becomes 3.
    step(session.page, "prev");
    QCOMPARE(editor(session.page)->textCursor().selectedText(), QString("var"));
    QCOMPARE(session.page.searchPosition(), 3);
    step(session.page, "set:x");
    // From position 3, Next finds "x" at 4..5.
    step(session.page, "next");
    QCOMPARE(session.page.searchPosition(), 5);
}

// Text copied from the editor keeps its no-break space, and so does the
// search for it: Ctrl+C, Ctrl+F, Ctrl+V finds it, Next finds the next one,
// Replace All replaces both.
void ProjectFindTest::copiedNoBreakSpaceIsFound()
{
    Session session("x = a\u00a0b;\ny = a\u00a0b;\nz = a b;\n");
    QVERIFY(session.open());
    session.page.show();
    QTextCursor word = editor(session.page)->textCursor();
    word.setPosition(4);
    word.setPosition(7, QTextCursor::KeepAnchor);
    editor(session.page)->setTextCursor(word);
    QTest::keyClick(editor(session.page), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("a\u00a0b"));
    // Collapsing the selection to 0 means Ctrl+F opens the bar without prefilling it, so the
    // pasted text is what starts the search.
    word.setPosition(0);
    editor(session.page)->setTextCursor(word);

    QTest::keyClick(editor(session.page), Qt::Key_F, Qt::ControlModifier);
    // QTRY_VERIFY waits, because the bar opens from the event loop.
    QTRY_VERIFY(!formChild<QWidget>(session.page, "codeFindReplaceWidget")->isHidden());
    QTest::keyClick(findEdit(session.page), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(findEdit(session.page)->text(), QString::fromUtf8("a\u00a0b"));
    QCOMPARE(editor(session.page)->textCursor().selectionStart(), 4);
    QCOMPARE(editor(session.page)->textCursor().selectionEnd(), 7);
    step(session.page, "next");
    QCOMPARE(editor(session.page)->textCursor().selectionStart(), 13);
    QCOMPARE(editor(session.page)->textCursor().selectionEnd(), 16);

    step(session.page, "with:c");
    step(session.page, "all");
    QCOMPARE(shown(session.page), QString("x = c;\ny = c;\nz = a b;\n"));
}

// Replacing is off while the editor shows a file read-only, its slots
// change nothing either; the next editable file turns it on again.
void ProjectFindTest::replaceFollowsTheFileShown()
{
    // The byte after "caf" is not valid UTF-8. As the checks below show, switching to this file
    // brings up one message box and shows it read-only.
    const QByteArray latin1 = "var total; // caf\xe9\n";
    Session session("var total;\n");
    session.folder.addFile("data.kos");
    session.folder.write("data.kos", latin1);
    QVERIFY(session.open());
    session.page.showFindReplace();
    const QList<QWidget*> replacing{replaceEdit(session.page), formChild<QWidget>(session.page, "codeReplaceButton"),
                                    formChild<QWidget>(session.page, "codeReplaceAllButton")};
    auto enabled = [&replacing] {
        QList<bool> on;
        for (QWidget* widget : replacing)
            on << widget->isEnabled();
        return on;
    };
    QCOMPARE(enabled(), (QList<bool>{true, true, true}));

    auto* selector = formChild<QComboBox>(session.page, "codeSelectorCombo");
    ModalDriver modal;
    // Answers the message box raised by switching to data.kos.
    modal.press(QMessageBox::Ok);
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(enabled(), (QList<bool>{false, false, false}));
    session.page.resize(600, 300);
    session.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.page));
    QVERIFY(session.page.grab().save(KOLM_ARTIFACT_DIR "/project_find_bar_read_only.png"));
    const QString text = shown(session.page);
    step(session.page, "type:total");
    QCOMPARE(editor(session.page)->textCursor().selectedText(), QString("total"));
    step(session.page, "with:sum");
    // Invoking the slots directly gets past the disabled buttons, which shows that the slots
    // themselves change nothing.
    for (const char* slot : {"on_codeReplaceButton_clicked", "on_codeReplaceAllButton_clicked"})
        QVERIFY(QMetaObject::invokeMethod(&session.page, slot));
    // These clicks and the Return land on disabled widgets.
    step(session.page, "replace");
    step(session.page, "all");
    step(session.page, "return-replace");
    QCOMPARE(shown(session.page), text);
    QVERIFY(!editor(session.page)->document()->isModified());
    QVERIFY(!session.page.modified());

    selector->setCurrentIndex(0);
    emit selector->activated(0);
    // Still one box: switching back to the editable main file raises none.
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(enabled(), (QList<bool>{true, true, true}));
    step(session.page, "all");
    QCOMPARE(shown(session.page), QString("var sum;\n"));
    QVERIFY(session.page.saveChanges());
    QCOMPARE(session.folder.read("main.kos"), QByteArray("var sum;\n"));
    // Saving writes main.kos only. data.kos keeps its original bytes.
    QCOMPARE(session.folder.read("data.kos"), latin1);
}

void ProjectFindTest::ctrlF_data()
{
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<bool>("barAfter");
    // Only the row with the toggle on and the bar open expects Ctrl+F to leave the bar closed.
    QTest::newRow("toggle off, bar hidden") << false << false << true;
    QTest::newRow("toggle off, bar shown") << false << true << true;
    QTest::newRow("toggle on, bar hidden") << true << false << true;
    QTest::newRow("toggle on, bar shown") << true << true << false;
}

// Ctrl+F in the editor opens the bar with the selection as find text, or
// with the find toggle on closes an open bar; Escape then closes it unless
// the toggle is on.
void ProjectFindTest::ctrlF()
{
    QFETCH(bool, toggle);
    QFETCH(bool, barShown);
    QFETCH(bool, barAfter);
    // Written before readSettings picks it up. init has cleared everything else.
    QSettings().setValue("Editor/FindToggle", toggle);
    Session session("var main()\n{\n    return main;\n}\n");
    session.page.readSettings();
    QVERIFY(session.open());
    session.page.show();
    QWidget* bar = formChild<QWidget>(session.page, "codeFindReplaceWidget");
    // isHidden reads the widget's own hidden flag, independent of whether the window is exposed
    // yet.
    bar->setVisible(barShown);
    QTextCursor word = editor(session.page)->textCursor();
    word.setPosition(4);
    word.setPosition(8, QTextCursor::KeepAnchor);
    editor(session.page)->setTextCursor(word);

    QTest::keyClick(editor(session.page), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(!bar->isHidden(), barAfter, 5000);
    // The second check after a short wait catches a queued change that would flip the bar again
    // after the first match.
    QTest::qWait(20);
    QCOMPARE(!bar->isHidden(), barAfter);
    if (!barAfter)
        return;
    QCOMPARE(findEdit(session.page)->text(), QString("main"));
    QCOMPARE(findEdit(session.page)->selectedText(), QString("main"));
    // The search starts at the selection, which therefore stays.
    QCOMPARE(editor(session.page)->textCursor().selectionStart(), 4);
    QCOMPARE(editor(session.page)->textCursor().selectionEnd(), 8);

    QTest::keyClick(findEdit(session.page), Qt::Key_Escape);
    // With the toggle on, Escape leaves the bar open and emits hideRequested once instead. Without
    // it, Escape hides the bar and emits nothing.
    QCOMPARE(bar->isHidden(), !toggle);
    QCOMPARE(session.log.of("hideRequested").size(), toggle ? 1 : 0);
}

// Ctrl+F opens the bar from the event loop; a page deleted before then is
// left alone.
void ProjectFindTest::pageDeletedBeforeQueuedFind()
{
    // Made on the heap and never shown, so it can be deleted while the queued find is still
    // pending.
    auto* page = new KolmProjectWindow;
    QPointer<QWidget> bar = formChild<QWidget>(*page, "codeFindReplaceWidget");
    QTest::keyClick(editor(*page), Qt::Key_F, Qt::ControlModifier);
    // Still hidden right after the key, which shows the open is queued.
    QVERIFY(bar->isHidden());
    delete page;
    QCoreApplication::processEvents();
    QTest::qWait(20);
    // The QPointer is null because the bar was destroyed with its page. Processing the queued call
    // afterwards must not touch either.
    QVERIFY(!bar);
}

QTEST_MAIN(ProjectFindTest)
#include "project_find_test.moc"
