// The preferences dialog against a temporary settings store: what an empty
// store shows, every key through its widget and back, what Cancel leaves,
// the language choice and its warning, the editor theme's pixmap cache, a
// dialog or its window gone while the warning is open, and the dialog in
// Russian with pictures of its tabs in both languages.

#include "fixedwidthfont.h"
#include "form_child.h"
#include "fresh_home.h"
#include "language_catalogues.h"
#include "modal_driver.h"
#include "qdiredit.h"
#include "qlang_list.h"
#include "temp_settings.h"
#include "zuasmpreferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

namespace {

const QString languageKey = QStringLiteral("UI/Language");

// The value a form widget shows, in the form the tables below give it.
QVariant shown(QWidget *widget)
{
    // Returns each value in the type the tables use: an int for spin boxes and combo indexes, a
    // bool for check boxes and checkable groups, and a string for the font family and the
    // directory. A compare against a table's QVariant then matches both type and value.
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return spin->value();
    if (auto *check = qobject_cast<QCheckBox *>(widget))
        return check->isChecked();
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return group->isChecked();
    // QFontComboBox derives from QComboBox, so it must be tested before the plain combo below.
    // Otherwise a font field would report its index instead of its family.
    if (auto *fonts = qobject_cast<QFontComboBox *>(widget))
        return fonts->currentFont().family();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentIndex();
    if (auto *dir = qobject_cast<QDirEdit *>(widget))
        return dir->text();
    // qFatal stops the whole run, so a name that resolves to a widget type not handled above
    // cannot pass silently.
    qFatal("no value for %s", qPrintable(widget->objectName()));
    return QVariant();
}

// Tests the widget types in the same order as shown(). A value entered here and read back through
// shown() therefore comes out as given, which okStoresEachField relies on; the font is set by
// wrapping the family name in a QFont.
void enter(QWidget *widget, const QVariant &value)
{
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return spin->setValue(value.toInt());
    if (auto *check = qobject_cast<QCheckBox *>(widget))
        return check->setChecked(value.toBool());
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return group->setChecked(value.toBool());
    if (auto *fonts = qobject_cast<QFontComboBox *>(widget))
        return fonts->setCurrentFont(QFont(value.toString()));
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->setCurrentIndex(value.toInt());
    if (auto *dir = qobject_cast<QDirEdit *>(widget))
        return dir->setText(value.toString());
    // Any other widget type ends the run, as in shown().
    qFatal("cannot enter a value into %s", qPrintable(widget->objectName()));
}

// Looks up any widget by object name for the generic shown() and enter(). Tests that need a
// particular type call formChild with that type instead.
QWidget *field(const QWidget &dialog, const QString &name)
{
    return formChild<QWidget>(dialog, name);
}

// What the store holds now, as text: an INI store reads every value back as
// a string, so true and 1 stay apart.
QString stored(const QString &key)
{
    // A default-constructed QSettings reads the application's current store. An absent key gives
    // an invalid QVariant, whose text is empty.
    return QSettings().value(key).toString();
}

// Returns the raw bytes of the settings file so that cancelStoresNothing can compare the whole
// contents before and after. A file that cannot be opened yields an empty array, which that test
// rejects before it starts.
QByteArray settingsFile()
{
    QSettings settings;
    // Flushes this process's pending writes first, so values just set appear in the bytes read.
    settings.sync();
    QFile file(settings.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Changes a field on every tab, the device filter included.
void changeEverything(QWidget &dialog)
{
    // Each new value differs from its empty-store default (Poll 500 to 1000, mesh port 54242 to
    // 4000, tab width 4 to 2, editor theme 0 to 2), so any change that reaches the store shows up.
    // Language index 2 is Russian.
    enter(field(dialog, "dbgRunToMainCheck"), false);
    enter(field(dialog, "pollSpin"), 1000);
    enter(field(dialog, "langCombo"), 2);
    enter(field(dialog, "themeCombo"), 1);
    enter(field(dialog, "udpMeshPortSpin"), 4000);
    enter(field(dialog, "scanTcpCheck"), true);
    // 0x1234 is 4660 in decimal, away from the default vendor id 0x0483.
    formChild<QSpinBox>(dialog, "vidSpin")->setValue(0x1234);
    enter(field(dialog, "editorTabWidth"), 2);
    enter(field(dialog, "editorThemeCombo"), 2);
}

// The visible texts of the dialog's own widgets by object name (the device
// filter and the directory edit translate their own texts).
QMap<QString, QString> formTexts(const QWidget &dialog)
{
    // Keys are "windowTitle", "tab N", object names of labels, check boxes and groups, "comboName
    // N" for combo entries, and spin box names for their suffixes. Two maps taken from one dialog
    // in two languages therefore have the same keys.
    QMap<QString, QString> texts;
    texts.insert(QStringLiteral("windowTitle"), dialog.windowTitle());
    const auto *tabs = formChild<QTabWidget>(dialog, "tabWidget");
    for (int i = 0; i < tabs->count(); ++i)
        texts.insert(QStringLiteral("tab %1").arg(i), tabs->tabText(i));
    const QWidget *filter = formChild<QWidget>(dialog, "usbFilter");
    const QWidget *dir = formChild<QWidget>(dialog, "defaultDirEdit");
    for (QWidget *w : dialog.findChildren<QWidget *>()) {
        // isAncestorOf is false for the widget itself, so the filter is also excluded by comparing
        // it directly.
        if (filter->isAncestorOf(w) || dir->isAncestorOf(w) || w == filter)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            texts.insert(w->objectName(), label->text());
        else if (auto *check = qobject_cast<QCheckBox *>(w))
            texts.insert(w->objectName(), check->text());
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            texts.insert(w->objectName(), group->title());
    }
    // Only the two theme combos are read here. The language combo is left out because its entries
    // stay in English.
    for (const char *name : {"themeCombo", "editorThemeCombo"}) {
        const auto *combo = formChild<QComboBox>(dialog, name);
        for (int i = 0; i < combo->count(); ++i)
            texts.insert(QStringLiteral("%1 %2").arg(name).arg(i), combo->itemText(i));
    }
    // For a spin box, the only text the user reads is its suffix, so the suffix is what is
    // compared.
    for (const char *name : {"pollSpin", "editorFontSizeSpin"})
        texts.insert(name, formChild<QSpinBox>(dialog, name)->suffix());
    return texts;
}

void savePictures(ZuASMPreferences &dialog, const QString &language)
{
    // Waits for the window to be exposed so that grab() renders real pixels. Each tab is then made
    // current in turn and the whole dialog is grabbed.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tabs = formChild<QTabWidget>(dialog, "tabWidget");
    const QStringList names{"general", "connection", "editor"};
    // initTestCase creates this folder before any picture is saved.
    const QDir dir(QStringLiteral(KOLM_SCREENSHOT_DIR));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        const QPixmap picture = dialog.grab();
        QVERIFY(!picture.isNull());
        // For example, tab 0 in English is saved as preferences_general_en.png. The names list
        // follows the tab order.
        QVERIFY(picture.save(dir.filePath(QStringLiteral("preferences_%1_%2.png").arg(names.at(i), language))));
    }
}

} // namespace

// Qt Test runs each private slot as a test function, feeding each one the rows from its _data
// slot. initTestCase runs once before all the tests, and cleanup runs after each one.
class PreferencesDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // mkpath also succeeds when the folder already exists.
        QVERIFY(QDir().mkpath(QStringLiteral(KOLM_SCREENSHOT_DIR)));
        initLanguageCatalogues();
    }

    // No language was installed at a start-up: the dialog compares a choice
    // with the stored language, unless a test says otherwise.
    void cleanup() { QLANG::setSettingInForce(std::nullopt); }

    // The default folder is one that exists: the documents folder, or the
    // home folder on a fresh account that has none.
    void defaultFolderExists_data()
    {
        // A single bool column chooses whether a Documents folder exists under the home folder.
        QTest::addColumn<bool>("documents");
        QTest::newRow("documents folder") << true;
        QTest::newRow("fresh account without one") << false;
    }

    void defaultFolderExists()
    {
        QFETCH(bool, documents);
        // The Documents folder is made only for the first row, so the second row sees a home
        // folder without one.
        FreshHome home;
        if (documents)
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        TempSettings temp;
        ZuASMPreferences dialog;
        // Expects home/Documents in the first row and the home path itself in the second.
        QCOMPARE(shown(field(dialog, "defaultDirEdit")),
                 QVariant(documents ? home.filePath(QStringLiteral("Documents")) : home.path()));
    }

    void emptyStoreShowsDefaults()
    {
        TempSettings temp;
        ZuASMPreferences dialog;
        // Besides the object name, checks that the dialog opens on its first tab.
        QCOMPARE(dialog.objectName(), QStringLiteral("ZuASMPreferences"));
        QCOMPARE(formChild<QTabWidget>(dialog, "tabWidget")->currentIndex(), 0);
        // The text checks name the entries an empty store selects, next to the index checks in the
        // table below.
        QCOMPARE(formChild<QComboBox>(dialog, "langCombo")->currentText(), QStringLiteral("System"));
        QCOMPARE(formChild<QComboBox>(dialog, "themeCombo")->currentText(), QStringLiteral("Light"));
        // The values must have the types shown() returns, so spin boxes and combo indexes take
        // ints and the rest take bools. The font size default follows the application font, so its
        // value depends on the platform.
        const QList<QPair<const char *, QVariant>> expected{
            {"pollSpin", 500},
            {"autoShowLogCheck", true},
            {"autoTimeSyncCheck", false},
            {"emuGroup", true},
            {"emuPortSpin", 5542},
            {"dbgRunToMainCheck", true},
            {"scanTcpCheck", false},
            {"connUdpGroup", false},
            {"udpMeshPortSpin", 54242},
            {"editorFontSizeSpin", QApplication::font().pointSize()},
            {"editorTabWidth", 4},
            {"editorSpacesCheck", true},
            {"editorThemeCombo", 0},
            {"editorAutoParCheck", true},
            {"editorAutoIndentCheck", true},
            {"editorWordWrapCheck", false},
            {"editorShowSpaceCheck", false},
            {"editorCleanWhitespaceCheck", false},
            {"editorFindToggle", false},
        };
        // QVERIFY2 reports the failing widget's name as its message.
        for (const auto &e : expected)
            QVERIFY2(shown(field(dialog, e.first)) == e.second, e.first);
        // The combo shows the family of the editor's fixed-width font, or its
        // first entry when its monospaced list lacks that family.
        const QString fixed = QFontInfo(fixedWidthFont()).family();
        const auto *fonts = formChild<QFontComboBox>(dialog, "editorFontCombo");
        QVERIFY(fonts->count() > 0);
        // When fixed is not in the list, findText returns -1 and the expectation falls back to
        // itemText(0).
        QCOMPARE(fonts->currentFont().family(), fonts->findText(fixed) >= 0 ? fixed : fonts->itemText(0));
        QCOMPARE(formChild<QComboBox>(dialog, "editorThemeCombo")->currentText(), QStringLiteral("Inherit"));
    }

    void okStoresEachField_data()
    {
        // Each row gives a widget, the value entered into it, the key it should write and the
        // expected stored text. The three EMUPort rows cover both ends of the port range, 1 and
        // 65535, and one value inside it.
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *widget, const QVariant &value, const char *key, const char *expected) {
            // Row names join the key and the expected text, for example "RemoteTCP/EMUPort 65535",
            // so every row name is distinct.
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(key, expected))) << QString(widget) << value << QString(key) << QString(expected);
        };
        row("dbgRunToMainCheck", false, "DbgToMain", "false");
        row("emuGroup", false, "RemoteTCP/EMUEnabled", "false");
        row("emuPortSpin", 6000, "RemoteTCP/EMUPort", "6000");
        row("emuPortSpin", 1, "RemoteTCP/EMUPort", "1");
        row("emuPortSpin", 65535, "RemoteTCP/EMUPort", "65535");
        row("autoTimeSyncCheck", true, "TimeSync", "true");
        // The colour theme is stored only when changed (preferences_theme_test).
        row("themeCombo", 1, "DarkMode", "true");
        row("defaultDirEdit", "/srv/kolm projects", "Directory", "/srv/kolm projects");
        row("scanTcpCheck", true, "RemoteTCP/Scan", "true");
        row("connUdpGroup", true, "RemoteUDP/Scan", "true");
        row("udpMeshPortSpin", 1234, "RemoteUDP/MeshPort", "1234");
        row("pollSpin", 250, "Poll", "250");
        row("autoShowLogCheck", false, "LogShow", "false");
        row("editorFontSizeSpin", 17, "Editor/FontSize", "17");
        row("editorAutoParCheck", false, "Editor/AutoPar", "false");
        row("editorAutoIndentCheck", false, "Editor/AutoIndent", "false");
        row("editorTabWidth", 8, "Editor/TabWidth", "8");
        row("editorSpacesCheck", false, "Editor/UseSpaces", "false");
        row("editorWordWrapCheck", true, "Editor/WordWrap", "true");
        row("editorShowSpaceCheck", true, "Editor/VisualizeSpaces", "true");
        row("editorCleanWhitespaceCheck", true, "Editor/CleanSpaces", "true");
        row("editorFindToggle", true, "Editor/FindToggle", "true");
        row("editorThemeCombo", 1, "Editor/Theme", "1");
        // Together with the row above, covers both non-default editor themes.
        row("editorThemeCombo", 2, "Editor/Theme", "2");
    }

    void okStoresEachField()
    {
        QFETCH(QString, widget);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TempSettings temp;
        {
            ZuASMPreferences dialog;
            enter(field(dialog, widget), value);
            dialog.accept();
        }
        // The comparison is on text, so a stored 1 would not pass for "true".
        QCOMPARE(stored(key), expected);
        ZuASMPreferences again;
        // The round trip shows that loading and storing agree on the format: a new dialog shows
        // exactly the value that was entered.
        QCOMPARE(shown(field(again, widget)), value);
    }

    void okStoresTheFontFamily()
    {
        TempSettings temp;
        QString family;
        {
            ZuASMPreferences dialog;
            auto *fonts = formChild<QFontComboBox>(dialog, "editorFontCombo");
            // Another entry than the default, one that is a family of its
            // own rather than an alias the font system resolves elsewhere.
            const QString shownFirst = fonts->currentText();
            // The loop condition ends the scan at the first entry that qualifies.
            for (int i = 0; i < fonts->count() && family.isEmpty(); ++i) {
                const QString name = fonts->itemText(i);
                // Skips the default entry, and any name the font system maps to a different
                // family.
                if (name != shownFirst && QFontInfo(QFont(name)).family() == name)
                    family = name;
            }
            // With no qualifying entry, the test is reported as skipped rather than failed.
            if (family.isEmpty())
                QSKIP("the font list has a single family");
            // The family was taken from itemText, so findText finds that same entry.
            fonts->setCurrentIndex(fonts->findText(family));
            dialog.accept();
        }
        QCOMPARE(stored("Editor/Font"), family);
        ZuASMPreferences again;
        QCOMPARE(shown(field(again, "editorFontCombo")).toString(), family);
    }

    // What each number field allows: a port of the emulator is 1 to 65535.
    void spinBoxRanges_data()
    {
        // The mesh port allows 0 while the emulator port starts at 1. The vendor and product ids
        // span the full 16-bit range, 0 to 65535.
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("poll") << "pollSpin" << 100 << 5000;
        QTest::newRow("emulator port") << "emuPortSpin" << 1 << 65535;
        QTest::newRow("mesh port") << "udpMeshPortSpin" << 0 << 65535;
        QTest::newRow("font size") << "editorFontSizeSpin" << 5 << 1000;
        QTest::newRow("tab width") << "editorTabWidth" << 0 << 99;
        QTest::newRow("USB vendor id") << "vidSpin" << 0 << 0xFFFF;
        QTest::newRow("USB product id") << "pidSpin" << 0 << 0xFFFF;
    }

    void spinBoxRanges()
    {
        QFETCH(QString, widget);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        TempSettings temp;
        ZuASMPreferences dialog;
        const auto *spin = formChild<QSpinBox>(dialog, widget);
        QCOMPARE(spin->minimum(), minimum);
        QCOMPARE(spin->maximum(), maximum);
    }

    // A stored value the widget does not allow, or one that is not a
    // number, shows the setting's default, as every reader of the setting
    // takes it; an unchanged OK stores that.
    void storedValueLimitedByItsWidget_data()
    {
        // Columns: the stored key and its raw value, the widget that shows it, what the widget
        // shows, and the text that an unchanged OK writes back.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QVariant>("shows");
        QTest::addColumn<QString>("stores");
        // The font size default is the application font's point size, as text for the stored
        // column and as an int for the shown one.
        const QString fontSize = QString::number(QApplication::font().pointSize());
        // 50 and 9000 lie outside pollSpin's range of 100 to 5000, and "4294967295" does not fit
        // an int. All three show the default, 500.
        QTest::newRow("poll below range") << "Poll" << QVariant(50) << "pollSpin" << QVariant(500) << "500";
        QTest::newRow("poll above range") << "Poll" << QVariant(9000) << "pollSpin" << QVariant(500) << "500";
        QTest::newRow("poll past int") << "Poll" << QVariant("4294967295") << "pollSpin" << QVariant(500) << "500";
        // 0 is below the emulator port's minimum of 1, and 70000 is above 65535. "abc" is not a
        // number. All show 5542.
        QTest::newRow("emulator port 0") << "RemoteTCP/EMUPort" << QVariant(0) << "emuPortSpin" << QVariant(5542) << "5542";
        QTest::newRow("emulator port abc")
            << "RemoteTCP/EMUPort" << QVariant("abc") << "emuPortSpin" << QVariant(5542) << "5542";
        QTest::newRow("emulator port past range")
            << "RemoteTCP/EMUPort" << QVariant(70000) << "emuPortSpin" << QVariant(5542) << "5542";
        // The mesh port's range starts at 0, so 0 is kept as it is. Only 70000 falls back to
        // 54242.
        QTest::newRow("mesh port 0") << "RemoteUDP/MeshPort" << QVariant(0) << "udpMeshPortSpin" << QVariant(0) << "0";
        QTest::newRow("mesh port past range")
            << "RemoteUDP/MeshPort" << QVariant(70000) << "udpMeshPortSpin" << QVariant(54242) << "54242";
        // The tab width range is 0 to 99, so 150 and -3 are outside it. "2147483648" is one past
        // the largest int, and "1e9" is not an integer text.
        QTest::newRow("tab width 150") << "Editor/TabWidth" << QVariant(150) << "editorTabWidth" << QVariant(4) << "4";
        QTest::newRow("tab width past int")
            << "Editor/TabWidth" << QVariant("2147483648") << "editorTabWidth" << QVariant(4) << "4";
        QTest::newRow("tab width -3") << "Editor/TabWidth" << QVariant(-3) << "editorTabWidth" << QVariant(4) << "4";
        QTest::newRow("tab width 1e9") << "Editor/TabWidth" << QVariant("1e9") << "editorTabWidth" << QVariant(4) << "4";
        // 2 is below the font size minimum of 5, and 5000 is above its maximum of 1000.
        QTest::newRow("font size 2")
            << "Editor/FontSize" << QVariant(2) << "editorFontSizeSpin" << QVariant(fontSize.toInt()) << fontSize;
        QTest::newRow("font size 5000")
            << "Editor/FontSize" << QVariant(5000) << "editorFontSizeSpin" << QVariant(fontSize.toInt()) << fontSize;
        // A check box shows true or false; other text shows its default.
        QTest::newRow("time sync abc") << "TimeSync" << QVariant("abc") << "autoTimeSyncCheck" << QVariant(false)
                                       << "false";
        QTest::newRow("word wrap yes") << "Editor/WordWrap" << QVariant("yes") << "editorWordWrapCheck"
                                       << QVariant(false) << "false";
        // Unlike "abc" and "yes", "0" is read as false. The check box shows false here even though
        // its empty-store default is true.
        QTest::newRow("log on error 0") << "LogShow" << QVariant("0") << "autoShowLogCheck" << QVariant(false)
                                        << "false";
        // 7 and -1 lie outside the editor theme combo's entries, so both show index 0, "Inherit".
        QTest::newRow("editor theme 7") << "Editor/Theme" << QVariant(7) << "editorThemeCombo" << QVariant(0) << "0";
        QTest::newRow("editor theme -1") << "Editor/Theme" << QVariant(-1) << "editorThemeCombo" << QVariant(0) << "0";
        // The device filter's connection keys, as the device link reads them.
        QTest::newRow("USB VID zz") << "USB/VID" << QVariant("zz") << "vidSpin" << QVariant(0x0483) << "1155";
        QTest::newRow("USB PID 99999") << "USB/PID" << QVariant(99999) << "pidSpin" << QVariant(0xA26A) << "41578";
        // The speed combo's default entry is index 4, which is stored as 115200.
        QTest::newRow("serial speed abc")
            << "Serial/Baud" << QVariant("abc") << "uartSpeedCombo" << QVariant(4) << "115200";
        QTest::newRow("serial flow control 7")
            << "Serial/FlowCtrl" << QVariant(7) << "uartFlowCombo" << QVariant(0) << "0";
        // The colour theme: preferences_theme_test.
    }

    void storedValueLimitedByItsWidget()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, widget);
        QFETCH(QVariant, shows);
        QFETCH(QString, stores);
        TempSettings temp;
        // The raw value goes into the store before the dialog is built, so the dialog's loading
        // reads it.
        temp.set(key, value);
        ZuASMPreferences dialog;
        QCOMPARE(shown(field(dialog, widget)), shows);
        // An OK with nothing changed writes back the shown value, replacing the raw one.
        dialog.accept();
        QCOMPARE(stored(key), stores);
    }

    void okStoresTheDeviceFilter()
    {
        TempSettings temp;
        ZuASMPreferences dialog;
        formChild<QSpinBox>(dialog, "vidSpin")->setValue(0x1234);
        dialog.accept();
        // The INI store returns text, so the value is converted with toInt and compared with 4660.
        QCOMPARE(QSettings().value("USB/VID").toInt(), 0x1234);
    }

    // OK with nothing changed stores the connection keys as they were: a
    // valid speed that is not among the list's entries included.
    void okKeepsTheConnectionKeys()
    {
        TempSettings temp;
        // 4660 is 0x1234 and 22136 is 0x5678, both inside the id ranges. All values are set as
        // text, just as the store reads them back.
        const QList<QPair<QString, QString>> keys{
            {"USB/VID", "4660"},           {"USB/PID", "22136"},        {"USB/Vendor", "Acme"},
            {"USB/Product", "KOLM-One"},   {"Serial/Baud", "250000"},   {"Serial/FlowCtrl", "2"},
            {"Serial/BlackList", "ttyS*;ttyUSB?"}};
        for (const auto &key : keys)
            temp.set(key.first, key.second);
        {
            ZuASMPreferences dialog;
            // Accepts without touching any field.
            dialog.accept();
        }
        for (const auto &key : keys)
            QVERIFY2(stored(key.first) == key.second, qPrintable(key.first + " " + stored(key.first)));
    }

    void editorThemeChangeEmptiesPixmapCache_data()
    {
        // Columns: the stored theme (invalid for an absent key), the combo index to choose (-1 for
        // none), and whether the cache is expected to be emptied.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("emptied");
        // 7 shows as index 0, so OK stores 0 in place of 7, and the cache is emptied without any
        // choice being made.
        QTest::newRow("7 shown as Inherit, stored as 0") << QVariant(7) << -1 << true;
        QTest::newRow("absent, Dark chosen") << QVariant() << 2 << true;
        QTest::newRow("Lite to Dark") << QVariant(1) << 2 << true;
        // The same theme before and after leaves the cache alone, as does an absent key left
        // unchanged.
        QTest::newRow("unchanged Dark") << QVariant(2) << -1 << false;
        QTest::newRow("absent, unchanged") << QVariant() << -1 << false;
    }

    void editorThemeChangeEmptiesPixmapCache()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, chosen);
        QFETCH(bool, emptied);
        TempSettings temp;
        if (stored.isValid())
            temp.set("Editor/Theme", stored);
        ZuASMPreferences dialog;
        if (chosen >= 0)
            enter(field(dialog, "editorThemeCombo"), chosen);
        // The red marker goes into the cache after any combo change and before OK. If it is
        // missing afterwards, OK emptied the cache.
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        QVERIFY(QPixmapCache::insert(QStringLiteral("old scheme"), pixmap));
        dialog.accept();
        QPixmap found;
        QCOMPARE(!QPixmapCache::find(QStringLiteral("old scheme"), &found), emptied);
        // Clears the marker so it cannot carry over into the next row.
        QPixmapCache::clear();
    }

    void cancelStoresNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window closed") << "close";
    }

    void cancelStoresNothing()
    {
        QFETCH(QString, how);
        TempSettings temp;
        temp.set(languageKey, "ru_RU");
        temp.set("Poll", 700);
        const QByteArray before = settingsFile();
        QVERIFY(!before.isEmpty());
        ModalDriver modal;
        // The callback receives the window exec() opens, changes every field, and then rejects the
        // dialog in the row's way.
        modal.then([how](QWidget *window) {
            changeEverything(*window);
            if (how == "cancel")
                formChild<QDialogButtonBox>(*window, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
            else if (how == "escape")
                QTest::keyClick(window, Qt::Key_Escape);
            else
                window->close();
        });
        ZuASMPreferences dialog;
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // Only the dialog itself appeared. The language change left no warning, since the
        // rejection stored nothing.
        QCOMPARE(modal.seen().size(), 1);
        QCOMPARE(modal.unanswered(), 0);
        // A byte-for-byte comparison catches any write, including one that rewrites a value
        // unchanged.
        QCOMPARE(settingsFile(), before);
    }

    void okThroughExecStoresBeforeReturning()
    {
        TempSettings temp;
        ModalDriver modal;
        modal.then([](QWidget *window) {
            changeEverything(*window);
            // After changeEverything, OK is clicked on the form itself through its button box.
            formChild<QDialogButtonBox>(*window, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        // Russian in place of the system's language: the restart warning.
        modal.press(QMessageBox::Ok);
        ZuASMPreferences dialog;
        // By the time exec returns, the store already holds the new values: 1000, false, 2, and
        // ru_RU from language index 2.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(stored("Poll"), QStringLiteral("1000"));
        QCOMPARE(stored("DbgToMain"), QStringLiteral("false"));
        QCOMPARE(stored("Editor/TabWidth"), QStringLiteral("2"));
        QCOMPARE(stored(languageKey), QStringLiteral("ru_RU"));
        // Two modals were seen, the dialog and the warning. Afterwards none is left open and none
        // is left unanswered.
        QVERIFY(modal.waitSeen(2));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(modal.unanswered(), 0);
    }

    void languageChoice_data()
    {
        // Columns: the language in force (invalid for none), the stored language, the combo text
        // shown, the index chosen (-1 for none), whether a warning appears, and the text stored
        // afterwards. Index 0 is System, 1 English and 2 Russian.
        QTest::addColumn<QVariant>("inForce");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<QString>("after");
        const QString system = QStringLiteral("System");
        const QString english = QStringLiteral("English (United States)");
        const QString russian = QStringLiteral("Russian (Russia)");
        // The test runs under the C locale, which has no catalogue: the
        // system's language is the program's own, English. A warning tells of
        // a change of the language in force.
        QTest::newRow("absent, unchanged") << QVariant() << QVariant() << system << -1 << false << "";
        QTest::newRow("first start's system locale, unchanged")
            << QVariant() << QVariant("C") << system << -1 << false << "";
        QTest::newRow("absent, Russian chosen") << QVariant() << QVariant() << system << 2 << true << "ru_RU";
        // English chosen over an empty value gives no warning, since English is already the
        // language in force.
        QTest::newRow("empty, English chosen") << QVariant() << QVariant("") << system << 1 << false << "en_US";
        QTest::newRow("en_US, System chosen") << QVariant() << QVariant("en_US") << english << 0 << false << "";
        QTest::newRow("ru_RU, unchanged") << QVariant() << QVariant("ru_RU") << russian << -1 << false << "ru_RU";
        QTest::newRow("ru_RU, System chosen") << QVariant() << QVariant("ru_RU") << russian << 0 << true << "";
        QTest::newRow("en_US, unchanged") << QVariant() << QVariant("en_US") << english << -1 << false << "en_US";
        QTest::newRow("en_US, Russian chosen") << QVariant() << QVariant("en_US") << english << 2 << true << "ru_RU";
        // A stored de_DE shows System, is stored back as empty text, and warns.
        QTest::newRow("de_DE, unchanged") << QVariant() << QVariant("de_DE") << system << -1 << true << "";
        // The language in force is the one installed at start-up, whatever
        // was stored since.
        QTest::newRow("Russian in force, English stored, Russian chosen")
            << QVariant("ru_RU") << QVariant("en_US") << english << 2 << false << "ru_RU";
        QTest::newRow("Russian in force, English stored, unchanged")
            << QVariant("ru_RU") << QVariant("en_US") << english << -1 << true << "en_US";
        QTest::newRow("Russian in force and stored, English chosen")
            << QVariant("ru_RU") << QVariant("ru_RU") << russian << 1 << true << "en_US";
        QTest::newRow("system's English in force, Russian stored, System chosen")
            << QVariant("") << QVariant("ru_RU") << russian << 0 << false << "";
    }

    void languageChoice()
    {
        QFETCH(QVariant, before);
        QFETCH(QString, selected);
        QFETCH(int, chosen);
        QFETCH(bool, warns);
        QFETCH(QString, after);
        QFETCH(QVariant, inForce);
        TempSettings temp;
        if (before.isValid())
            temp.set(languageKey, before);
        if (inForce.isValid())
            QLANG::setSettingInForce(inForce.toString());
        ModalDriver modal;
        if (warns)
            modal.press(QMessageBox::Ok);
        ZuASMPreferences dialog;
        auto *combo = formChild<QComboBox>(dialog, "langCombo");
        QCOMPARE(combo->currentText(), selected);
        if (chosen >= 0)
            combo->setCurrentIndex(chosen);
        dialog.accept();
        // The settings are stored before the warning shows.
        QCOMPARE(stored(languageKey), after);
        // Right after accept returns, a modal widget is open exactly when a warning is expected.
        QCOMPARE(QApplication::activeModalWidget() != nullptr, warns);
        // A count of 0 covers the rows with no warning.
        QVERIFY(modal.waitSeen(warns ? 1 : 0));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(modal.seen().size(), warns ? 1 : 0);
        QCOMPARE(modal.unanswered(), 0);
        if (warns) {
            QCOMPARE(modal.seen().at(0).title, QStringLiteral("Change Language"));
            QCOMPARE(modal.seen().at(0).text, QStringLiteral("Language will be changed after an application restart."));
        }
        // The key is present after OK even when its text is empty, as when System is chosen.
        QVERIFY(QSettings().contains(languageKey));
        QCOMPARE(stored(languageKey), after);
    }

    // The warning opens once the dialog is done: the dialog closed or
    // deleted while it is open, or its window deleted with the dialog and
    // the warning, must neither crash nor lose what the user accepted.
    void dialogGoneDuringLanguageWarning_data()
    {
        // The three ways the dialog goes away while the warning is open.
        QTest::addColumn<QString>("gone");
        QTest::newRow("closed") << "closed";
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("window deleted") << "window deleted";
    }

    void dialogGoneDuringLanguageWarning()
    {
        QFETCH(QString, gone);
        TempSettings temp;
        // Stores Russian, while the callback chooses System (index 0), so OK raises the warning.
        temp.set(languageKey, "ru_RU");
        // QPointer turns null when its object is deleted, so the test can see afterwards which
        // objects the callback removed.
        QPointer<QWidget> window = new QWidget;
        window->show();
        // The dialog is a child of the window, so deleting the window also deletes the dialog.
        QPointer<ZuASMPreferences> dialog = new ZuASMPreferences(window);
        ModalDriver modal;
        modal.then([](QWidget *form) {
            changeEverything(*form);
            formChild<QComboBox>(*form, "langCombo")->setCurrentIndex(0);
            formChild<QDialogButtonBox>(*form, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        // The second callback receives the warning box. It captures the pointers by reference so
        // that its deletions are seen here.
        modal.then([&dialog, &window, gone](QWidget *box) {
            // Deleting the window can take the warning with it, so the button is clicked only if
            // the warning survived.
            QPointer<QWidget> warning = box;
            if (gone == "closed")
                dialog->close();
            else if (gone == "deleted")
                delete dialog;
            else
                delete window;
            if (warning)
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        });
        // exec is called while the dialog still exists, and it reports Accepted in every row.
        QCOMPARE(dialog->exec(), int(QDialog::Accepted));
        QVERIFY(modal.waitSeen(2));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(modal.seen().at(1).title, QStringLiteral("Change Language"));
        QCOMPARE(modal.unanswered(), 0);
        // Closing keeps the dialog object alive; the two kinds of deletion destroy it.
        QCOMPARE(dialog.isNull(), gone != "closed");
        QCOMPARE(window.isNull(), gone == "window deleted");
        // Deleting a null QPointer does nothing, so this cleanup works in every row.
        delete dialog;
        delete window;
        // System is stored as empty text. The rest are changeEverything's values: poll 1000,
        // editor theme 2, tab width 2, mesh port 4000.
        QCOMPARE(stored(languageKey), QString());
        QCOMPARE(stored("Poll"), QStringLiteral("1000"));
        QCOMPARE(stored("Editor/Theme"), QStringLiteral("2"));
        QCOMPARE(stored("Editor/TabWidth"), QStringLiteral("2"));
        QCOMPARE(stored("RemoteUDP/MeshPort"), QStringLiteral("4000"));
    }

    void picturesInEnglish()
    {
        TempSettings temp;
        // Sets the folder field to a fixed path that exists, instead of one derived from the
        // account's home.
        temp.set("Directory", QDir::tempPath());
        ZuASMPreferences dialog;
        savePictures(dialog, QStringLiteral("en"));
    }

    // Every text of the form, the language warning and texts of other parts
    // come out in Russian with the carried catalogue.
    void russianCatalogue()
    {
        TempSettings temp;
        QMap<QString, QString> english;
        {
            ZuASMPreferences dialog;
            english = formTexts(dialog);
        }
        QTranslator translator;
        // Loads the Russian catalogue from the application's resources.
        QVERIFY(translator.load(QStringLiteral(":/lang/kolmide_ru.qm")));
        QVERIFY(QCoreApplication::installTranslator(&translator));

        temp.set(languageKey, "en_US");
        temp.set("Directory", QDir::tempPath());
        // This dialog is built after the translator is installed, so its texts are produced in
        // Russian.
        ZuASMPreferences dialog;
        const QMap<QString, QString> russian = formTexts(dialog);
        // Equal key lists mean the same widgets were read. Every text must then differ from its
        // English counterpart.
        QCOMPARE(russian.keys(), english.keys());
        for (const QString &name : english.keys())
            QVERIFY2(russian.value(name) != english.value(name), qPrintable(name + ": " + english.value(name)));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки KolmIDE"));
        // Language names and "System" stay in English.
        QCOMPARE(formChild<QComboBox>(dialog, "langCombo")->itemText(0), QStringLiteral("System"));

        // Texts from other parts' contexts check that the catalogue covers more than this form.
        QCOMPARE(QCoreApplication::translate("USBDeviceFilterBox", "Device Filter"), QStringLiteral("Фильтр устройств"));
        QCOMPARE(QCoreApplication::translate("KolmLocalDebugger", "emulator process has crashed"),
                 QStringLiteral("процесс эмулятора аварийно завершился"));

        savePictures(dialog, QStringLiteral("ru"));

        ModalDriver modal;
        modal.press(QMessageBox::Ok);
        // Index 2 (Russian) differs from the stored en_US, so accepting raises the warning, now in
        // Russian.
        formChild<QComboBox>(dialog, "langCombo")->setCurrentIndex(2);
        dialog.accept();
        QVERIFY(modal.waitSeen(1));
        QCOMPARE(modal.seen().at(0).title, QStringLiteral("Смена языка"));
        QCOMPARE(modal.seen().at(0).text, QStringLiteral("Язык сменится после перезапуска приложения."));
        // The translator lives on the stack, so it is removed from the application before it goes
        // out of scope.
        QCoreApplication::removeTranslator(&translator);
    }
};

// QTEST_MAIN creates the application object and runs the test slots. The .moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(PreferencesDialogTest)
#include "preferences_dialog_test.moc"
