// The board-aware completer: the built-in words, a package's defines and
// its peripherals with their registers, and completion over that tree.

#include "qkolmextendedcompleter.h"
#include "qsourceeditor.h"
#include "test_packages.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The top-level rows the completer must show, in this exact order, ahead of any package names.
const QStringList builtinWords = {
    "var",      "break",         "case",         "continue",         "default",     "do",
    "else",     "for",           "goto",         "if",               "return",      "switch",
    "while",    "sizeof",        "in",           "_exti",            "_msg",        "_ack",
    "_segv",    "__disable_irq", "__enable_irq", "halt",             "nop",         "memcpy",
    "memset",   "stoi",          "sprintf",      "contains",         "delay",       "sleep",
    "timer",    "tstop",         "resume",       "__DATE__",         "__TIME__",    "__KOLM__",
    "__KOLM_VERSION__", "__VERSION__", "__ABI__"};

// Collects column 0 of every child row of parent, in model order; the default parent gives the top
// level.
QStringList texts(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QStringList result;
    for (int row = 0; row < model->rowCount(parent); ++row)
        result << model->index(row, 0, parent).data().toString();
    return result;
}

// Sorts a copy, so the caller's list stays as it was.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The completions of a prefix in the order the popup offers them.
QStringList offered(QCompleter& completer, const QString& prefix)
{
    completer.setCompletionPrefix(prefix);
    QStringList found;
    // setCurrentRow returns false once row passes the last completion, which ends the loop; the
    // rows follow the completion model's order.
    for (int row = 0; completer.setCurrentRow(row); ++row)
        found << completer.currentCompletion();
    return found;
}

QStringList completions(QCompleter& completer, const QString& prefix)
{
    // Sorting makes the check independent of the order the completer offers its entries in.
    return sorted(offered(completer, prefix));
}

// Shows the editor with the completer installed; false when it never appears.
bool showWithCompleter(QSourceEditor& editor, QCompleter& completer)
{
    editor.setCompleter(&completer);
    editor.show();
    // Key clicks and the popup need a shown window, so every editor test checks this result first.
    return QTest::qWaitForWindowExposed(&editor);
}

} // namespace

class KolmExtendedCompleterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settings();
    void builtinWordsWithoutPackage();
    void packageWithoutNames();
    void packageNames();
    void parseAgainReplacesModel();
    void splitPath_data();
    void splitPath();
    void pathFromIndex();
    void completes_data();
    void completes();
    void editorCompletesRegister();
    void naturalOrder_data();
    void naturalOrder();
    void returnTakesFirstInNaturalOrder();
    void enterAfterACompleteWordBreaksTheLine_data();
    void enterAfterACompleteWordBreaksTheLine();

private:
    // Loaded once in initTestCase and shared by all slots; each test parses the package it needs
    // into its own completer.
    std::unique_ptr<KolmBoardPackageParser> fixture;
    std::unique_ptr<KolmBoardPackageParser> bare;
    std::unique_ptr<KolmBoardPackageParser> numberedNames;
    std::unique_ptr<KolmBoardPackageParser> emulator;
};

void KolmExtendedCompleterTest::initTestCase()
{
    fixture = testPackage("fixture.kbsp");
    bare = testPackage("bare.kbsp");
    numberedNames = testPackage("numbered.kbsp");
    emulator = builtinPackage("Emulator.kbsp");
    // Every later slot dereferences these packages, so a single failed load stops the whole run
    // here.
    QVERIFY(fixture && bare && numberedNames && emulator);
}

void KolmExtendedCompleterTest::settings()
{
    QStandardItemModel model;
    QKolmExtendedCompleter withParent(this);
    QKolmExtendedCompleter withModel(&model, this);
    // Both constructors must give the same settings: case-sensitive, wrapping, unsorted, popup
    // mode, prefix matching and "." as the separator property.
    for (QKolmExtendedCompleter* completer : {&withParent, &withModel}) {
        QCOMPARE(completer->caseSensitivity(), Qt::CaseSensitive);
        QVERIFY(completer->wrapAround());
        QCOMPARE(completer->modelSorting(), QCompleter::UnsortedModel);
        QCOMPARE(completer->completionMode(), QCompleter::PopupCompletion);
        QCOMPARE(completer->filterMode(), Qt::MatchStartsWith);
        QCOMPARE(completer->property("separator").toString(), QString("."));
    }
    QCOMPARE(withModel.model(), &model);
}

void KolmExtendedCompleterTest::builtinWordsWithoutPackage()
{
    QKolmExtendedCompleter completer;
    // Even without a package the completer builds a model that it parents itself, holding only the
    // built-in words, none with children.
    completer.parse(nullptr);
    QCOMPARE(completer.model()->parent(), &completer);
    QCOMPARE(texts(completer.model()), builtinWords);
    for (int row = 0; row < builtinWords.size(); ++row)
        QCOMPARE(completer.model()->rowCount(completer.model()->index(row, 0)), 0);
}

void KolmExtendedCompleterTest::packageWithoutNames()
{
    QKolmExtendedCompleter completer;
    // A package without defines or peripherals adds no rows.
    completer.parse(bare.get());
    QCOMPARE(texts(completer.model()), builtinWords);
}

void KolmExtendedCompleterTest::packageNames()
{
    QKolmExtendedCompleter completer;
    completer.parse(fixture.get());
    const QAbstractItemModel* model = completer.model();

    // Built-in words first, then the defines, then the peripherals, each
    // source listed in full even where names repeat.
    const QStringList rows = texts(model);
    // The fixture brings 2 defines and 3 peripherals. "while" is both a built-in word and a
    // define, and both rows are kept, so repeated names are not merged.
    QCOMPARE(rows.size(), builtinWords.size() + 2 + 3);
    QCOMPARE(rows.mid(0, builtinWords.size()), builtinWords);
    // The order inside each group is not asserted, so each group is compared after sorting.
    QCOMPARE(sorted(rows.mid(builtinWords.size(), 2)), QStringList({"LED", "while"}));
    QCOMPARE(sorted(rows.mid(builtinWords.size() + 2)), QStringList({"EMPTY", "LINK", "PA0"}));

    const auto children = [&](const QString& peripheral) {
        return sorted(texts(model, model->index(rows.indexOf(peripheral), 0)));
    };
    QCOMPARE(children("PA0"), QStringList({"MODE", "VALUE", "VOLTS"}));
    QCOMPARE(children("LINK"), QStringList({"BULK", "DATA"}));
    // A peripheral without registers has no children, and neither does a define.
    QCOMPARE(children("EMPTY"), QStringList());
    QCOMPARE(children("LED"), QStringList());
}

void KolmExtendedCompleterTest::parseAgainReplacesModel()
{
    QKolmExtendedCompleter completer;
    completer.parse(fixture.get());
    const QStringList first = texts(completer.model());
    QPointer<QAbstractItemModel> previous = completer.model();

    completer.parse(fixture.get());
    // Parsing again deletes the previous model, so a pointer obtained from model() does not
    // survive the next parse.
    QVERIFY(previous.isNull());
    QCOMPARE(texts(completer.model()), first);

    // Parsing nothing after a package drops the package's names and leaves only the built-in
    // words.
    completer.parse(nullptr);
    QCOMPARE(texts(completer.model()), builtinWords);
}

void KolmExtendedCompleterTest::splitPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("peripheral and register start") << "PA0.VAL" << QStringList{"PA0", "VAL"};
    // The separator splits the path and empty parts are kept: a trailing dot gives an empty last
    // part, and an empty path gives one empty part.
    QTest::newRow("trailing dot") << "PA0." << QStringList{"PA0", ""};
    QTest::newRow("empty path") << "" << QStringList{""};
    QTest::newRow("word") << "whi" << QStringList{"whi"};
    QTest::newRow("empty parts kept") << ".A..B" << QStringList{"", "A", "", "B"};
}

void KolmExtendedCompleterTest::splitPath()
{
    QFETCH(QString, path);
    QFETCH(QStringList, parts);

    QKolmExtendedCompleter completer;
    QCOMPARE(completer.splitPath(path), parts);
}

void KolmExtendedCompleterTest::pathFromIndex()
{
    QKolmExtendedCompleter completer;
    completer.parse(fixture.get());
    const QAbstractItemModel* model = completer.model();
    const QModelIndex pin = model->match(model->index(0, 0), Qt::DisplayRole, "PA0").value(0);
    QVERIFY(pin.isValid());

    // A path is the parent's name and the child's name joined by the separator; an invalid index
    // gives an empty string.
    QCOMPARE(completer.pathFromIndex(pin), QString("PA0"));
    const QModelIndex reg = model->index(0, 0, pin);
    QCOMPARE(completer.pathFromIndex(reg), "PA0." + reg.data().toString());
    QCOMPARE(completer.pathFromIndex(QModelIndex()), QString());
}

void KolmExtendedCompleterTest::completes_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    // A dot moves matching to the registers of the named peripheral; without a dot only top-level
    // names match.
    QTest::newRow("register start") << "PA0.V" << QStringList{"PA0.VALUE", "PA0.VOLTS"};
    QTest::newRow("all registers after the dot")
        << "PA0." << QStringList{"PA0.MODE", "PA0.VALUE", "PA0.VOLTS"};
    QTest::newRow("whole register") << "PA0.MODE" << QStringList{"PA0.MODE"};
    QTest::newRow("peripheral without registers") << "EMPTY." << QStringList{};
    // The tree has two levels, so a part after a register name matches nothing.
    QTest::newRow("no third level") << "PA0.VALUE.X" << QStringList{};
    // Every level compares case-sensitively, so a name in the wrong case matches nothing.
    QTest::newRow("register name case matters") << "PA0.value" << QStringList{};
    QTest::newRow("peripheral name case matters") << "pa0.VALUE" << QStringList{};
    QTest::newRow("word case matters") << "While" << QStringList{};
    // "whi" offers "while" twice: once as the built-in word and once as the define.
    QTest::newRow("word and define of one name") << "whi" << QStringList{"while", "while"};
    QTest::newRow("define") << "LE" << QStringList{"LED"};
    QTest::newRow("version macro") << "__KOLM_V" << QStringList{"__KOLM_VERSION__"};
    QTest::newRow("top level only without a dot") << "P" << QStringList{"PA0"};
}

void KolmExtendedCompleterTest::completes()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);

    QKolmExtendedCompleter completer;
    completer.parse(fixture.get());
    QCOMPARE(completions(completer, prefix), expected);
}

// In the script editor a peripheral, a full stop and the start of a register
// name complete to the whole register reference.
void KolmExtendedCompleterTest::editorCompletesRegister()
{
    QKolmExtendedCompleter completer;
    completer.parse(fixture.get());
    QSourceEditor editor;
    QVERIFY(showWithCompleter(editor, completer));

    // Typing leaves the prefix "PA0.VO", which must match PA0.VOLTS and nothing else.
    QTest::keyClicks(&editor, "x = PA0.VO");
    QAbstractItemView* popup = completer.popup();
    QVERIFY(popup->isVisible());
    QCOMPARE(completer.completionCount(), 1);
    // Row 0 is selected explicitly, so Return accepts a known entry.
    popup->setCurrentIndex(completer.completionModel()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    // Accepting the completion keeps the text before the peripheral name and turns "PA0.VO" into
    // the whole register reference.
    QCOMPARE(editor.toPlainText(), QString("x = PA0.VOLTS"));
}

// Numbers inside names count as numbers: PA2 comes before PA10, whatever
// order the package hands its names out in.
void KolmExtendedCompleterTest::naturalOrder_data()
{
    QTest::addColumn<bool>("builtinPackage");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    // The peripherals come from the built-in emulator package; the registers and defines come from
    // the numbered test package.
    QTest::newRow("peripherals") << true << "PA" << numbered("PA", 0, 15);
    QTest::newRow("registers") << false << "ADC.CH" << numbered("ADC.CH", 1, 12);
    QTest::newRow("defines") << false << "CH" << numbered("CH", 1, 12);
}

void KolmExtendedCompleterTest::naturalOrder()
{
    QFETCH(bool, builtinPackage);
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);

    QKolmExtendedCompleter completer;
    completer.parse(builtinPackage ? emulator.get() : numberedNames.get());
    // offered keeps the popup's own order; sorting the strings would put PA10 before PA2.
    QCOMPARE(offered(completer, prefix), expected);
}

// The popup preselects its first entry, so Return takes the lowest number.
void KolmExtendedCompleterTest::returnTakesFirstInNaturalOrder()
{
    QKolmExtendedCompleter completer;
    completer.parse(emulator.get());
    QSourceEditor editor;
    QVERIFY(showWithCompleter(editor, completer));

    QTest::keyClicks(&editor, "x = PA");
    QVERIFY(completer.popup()->isVisible());
    QTest::keyClick(completer.popup(), Qt::Key_Return);
    // PA0 has the lowest number, so it is the preselected first entry that Return accepts.
    QCOMPARE(editor.toPlainText(), QString("x = PA0"));
}

// Return on a list that offers nothing beyond the typed word breaks the line.
void KolmExtendedCompleterTest::enterAfterACompleteWordBreaksTheLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    // In these rows the popup still offers only the typed word itself, so Return closes the popup
    // and breaks the line, and "y" starts the next line.
    QTest::newRow("else") << "} else" << "} else\ny";
    QTest::newRow("return") << "return" << "return\ny";
    QTest::newRow("register") << "x = PA0.VOLTS" << "x = PA0.VOLTS\ny";
    // Here the popup offers more than was typed, so Return accepts PA0.VOLTS, no line break
    // follows, and "y" joins the name.
    QTest::newRow("start of a register") << "x = PA0.VO" << "x = PA0.VOLTSy";
}

void KolmExtendedCompleterTest::enterAfterACompleteWordBreaksTheLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);

    QKolmExtendedCompleter completer;
    completer.parse(fixture.get());
    QSourceEditor editor;
    QVERIFY(showWithCompleter(editor, completer));

    QTest::keyClicks(&editor, typed);
    // The popup must be open, so that Return tests the completer's handling and not the editor's
    // plain Enter.
    QVERIFY(completer.popup()->isVisible());
    QTest::keyClick(completer.popup(), Qt::Key_Return);
    // In every row Return must also close the popup, so that the "y" typed next goes into the
    // editor.
    QVERIFY(!completer.popup()->isVisible());
    QTest::keyClicks(&editor, "y");
    QCOMPARE(editor.toPlainText(), after);
}

QTEST_MAIN(KolmExtendedCompleterTest)
#include "kolm_extended_completer_test.moc"
