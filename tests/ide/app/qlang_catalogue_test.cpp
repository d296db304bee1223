// The interface language with the catalogues the program carries in
// ":/lang/": "ru_RU" puts the IDE's texts (main menu, preferences, device
// messages) and Qt's own (standard buttons, the line edit's context menu)
// into Russian; "en_US" installs no catalogue of the program's and leaves
// them in English.

#include "language_catalogues.h"
#include "qlang.h"
#include "temp_settings.h"
#include "ide_resources.h"
#include "zuasmpreferences.h"
#include "zurovurazev.h"

#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTranslator>

// Each slot installs its own catalogues and removes them again before it ends, so one row's
// language is never in force during the next row.
class QLangCatalogueTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void pluralForms_data();
    void pluralForms();
};

void QLangCatalogueTest::initTestCase()
{
    // Both run once before any row, ahead of the first language installation and the first widget
    // built by the test.
    initLanguageCatalogues();
    initIdeResources();
}

void QLangCatalogueTest::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("preferencesTitle");
    QTest::addColumn<QString>("deviceWarning");
    QTest::addColumn<QStringList>("menuTitles");
    QTest::addColumn<QStringList>("qtTexts");
    // The ampersands mark mnemonics and are part of the expected text, because QCOMPARE checks
    // each whole string; the seven menu titles must come in menu-bar order.
    QTest::newRow("ru_RU") << "ru_RU" << QStringLiteral("Настройки KolmIDE") << QStringLiteral("Не открыт")
                           << QStringList{QStringLiteral("&Файл"), QStringLiteral("&Правка"), QStringLiteral("Проект"),
                                          QStringLiteral("Отладка"), QStringLiteral("Вид"),
                                          QStringLiteral("&Параметры"), QStringLiteral("&Справка")}
                           << QStringList{QStringLiteral("Отмена"), QStringLiteral("&Да"), QStringLiteral("&Копировать")};
    // For en_US the expected texts are the source texts, unchanged.
    QTest::newRow("en_US") << "en_US" << QStringLiteral("KolmIDE Preferences") << QStringLiteral("Not opened")
                           << QStringList{"Fi&le", "E&dit", "Project", "Debug", "View", "&Options", "&Help"}
                           << QStringList{"Cancel", "&Yes", "&Copy"};
}

void QLangCatalogueTest::texts()
{
    QFETCH(QString, language);
    QFETCH(QString, preferencesTitle);
    QFETCH(QString, deviceWarning);
    QFETCH(QStringList, menuTitles);
    QFETCH(QStringList, qtTexts);
    // installLanguage below is given no store of its own, so it takes the language from these
    // scoped settings; the value must be set before that call.
    TempSettings settings;
    settings.set(QStringLiteral("UI/Language"), language);
    // No check for updates runs by itself.
    settings.set(QStringLiteral("Updates/Auto"), false);
    // The returned translators belong to the test, which must remove and delete each of them at
    // the end of the row.
    const QList<QTranslator *> installed =
        QLANG::installLanguage(QCoreApplication::instance(), nullptr, QStringLiteral("lang"));

    // Only catalogues loaded from ":/lang/" count as the program's. Translators from any other
    // path, such as Qt's own, are left out of this comparison.
    QStringList programCatalogues;
    for (const QTranslator *t : installed)
        if (t->filePath().startsWith(QStringLiteral(":/lang/")))
            programCatalogues << t->filePath();
    const bool russian = language.startsWith(QStringLiteral("ru"));
    // Russian must install exactly one program catalogue, kolmide_ru.qm. English must install
    // none, so the source texts show through.
    QCOMPARE(programCatalogues, russian ? QStringList{QStringLiteral(":/lang/kolmide_ru.qm")} : QStringList());

    {
        // Built after installation so its constructor sees the translators; the scope destroys it
        // before the window is built.
        ZuASMPreferences dialog;
        QCOMPARE(dialog.windowTitle(), preferencesTitle);
    }
    {
        ZuROVUrazev window;
        QStringList titles;
        // Only actions that carry a submenu count as menu titles, so plain actions on the menu bar
        // are skipped.
        for (const QAction *menu : window.menuBar()->actions())
            if (menu->menu())
                titles << menu->text();
        QCOMPARE(titles, menuTitles);
    }
    // Looks the text up by context and source text, so no messenger object has to be created.
    QCOMPARE(QCoreApplication::translate("ZuHalHidMessenger", "Not opened"), deviceWarning);
    {
        // The button texts come from Qt rather than the program, so this row also checks that Qt's
        // own catalogue for the language was installed.
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
        QCOMPARE((QStringList{box.button(QDialogButtonBox::Cancel)->text(), box.button(QDialogButtonBox::Yes)->text(),
                              QCoreApplication::translate("QLineEdit", "&Copy")}),
                 qtTexts);
    }

    // Each translator is removed from the application before it is deleted, so the application
    // never keeps a pointer to a deleted translator.
    for (QTranslator *t : installed) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

// Russian numbers take three forms: 1 and 21, 2 to 4 and 22, the others.
void QLangCatalogueTest::pluralForms_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("tooLarge");
    QTest::addColumn<QString>("firmwareOver");
    // The noun after the number changes with it: 1 and 21 take "байт", 3 takes "байта", and 11 and
    // 65536 take "байт".
    const QString over = QStringLiteral("Невозможно записать эту прошивку: она на %1 больше доступного места.");
    // In the tooLarge column the forms change again: 1 and 21 take "байта", while 3, 11 and 65536
    // take "байт".
    QTest::newRow("1") << 1 << "В устройство записан 1 байт скрипта" << "Невозможно записать скрипт: он больше 1 байта"
                       << over.arg("1 байт");
    QTest::newRow("3") << 3 << "В устройство записано 3 байта скрипта" << "Невозможно записать скрипт: он больше 3 байт"
                       << over.arg("3 байта");
    // 11 ends in 1 but falls in the third group, because the teens take the third form.
    QTest::newRow("11") << 11 << "В устройство записано 11 байт скрипта" << "Невозможно записать скрипт: он больше 11 байт"
                        << over.arg("11 байт");
    QTest::newRow("21") << 21 << "В устройство записан 21 байт скрипта" << "Невозможно записать скрипт: он больше 21 байта"
                        << over.arg("21 байт");
    QTest::newRow("65536") << 65536 << "В устройство записано 65536 байт скрипта"
                           << "Невозможно записать скрипт: он больше 65536 байт" << over.arg("65536 байт");
}

void QLangCatalogueTest::pluralForms()
{
    QFETCH(int, count);
    // Loaded straight from the resource, whatever the language setting holds, so every row is
    // translated into Russian.
    QTranslator russian;
    QVERIFY(russian.load(QStringLiteral(":/lang/kolmide_ru.qm")));
    QCoreApplication::installTranslator(&russian);
    // Passing count as n picks the plural form from the catalogue and puts the number in place of
    // %n.
    const QString written =
        QCoreApplication::translate("ZuROVUrazev", "Written %n bytes of script to the device", nullptr, count);
    const QString tooLarge =
        QCoreApplication::translate("ZuROVUrazev", "Cannot write the script - it is larger than %n bytes", nullptr, count);
    const QString firmwareOver = QCoreApplication::translate(
        "HIDDfu", "Cannot flash this firmware - it is %n bytes bigger than maximum amount of space available.", nullptr,
        count);
    // Removed before the checks, so the translator is out of the application whichever way the
    // slot returns.
    QCoreApplication::removeTranslator(&russian);
    QTEST(written, "written");
    QTEST(tooLarge, "tooLarge");
    QTEST(firmwareOver, "firmwareOver");
}

// QTEST_MAIN builds a full application object, which the dialog, the window and the button box
// need.
QTEST_MAIN(QLangCatalogueTest)
#include "qlang_catalogue_test.moc"
