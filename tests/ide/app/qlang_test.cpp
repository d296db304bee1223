// The interface language on test catalogues in ":/testlang/": which
// catalogues are installed for a setting, and in which order. The test
// runs with the system locale ru_RU.

#include "qlang.h"
#include "qlang_list.h"

#include "temp_settings.h"

#include <QLocale>
#include <QTest>
#include <QTranslator>

// Runs without a GUI on the ":/testlang/" catalogues; in these catalogues the "Probe" context
// names the catalogue a translation came from.
class QLangTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogues_data();
    void catalogues();
    void missingSettingMeansSystemLocale();
    void explicitStore();
};

void QLangTest::initTestCase()
{
    Q_INIT_RESOURCE(testlang);
    // The empty-setting and missing-setting cases expect Russian, so the run stops at once on any
    // other system locale.
    QCOMPARE(QLocale::system().name(), QStringLiteral("ru_RU"));
}

void QLangTest::catalogues_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("toolkit");
    QTest::addColumn<QString>("program");
    // "ru" installs the same catalogue as "ru_RU"; an empty setting falls back to the system
    // locale; en_US gets only Qt's catalogue; "42" gets nothing.
    QTest::newRow("ru_RU") << "ru_RU" << true << "kolmide ru";
    QTest::newRow("ru") << "ru" << true << "kolmide ru";
    QTest::newRow("de_DE") << "de_DE" << true << "kolmide de";
    QTest::newRow("empty: system locale") << "" << true << "kolmide ru";
    QTest::newRow("en_US") << "en_US" << true << "";
    QTest::newRow("42") << "42" << false << "";
}

void QLangTest::catalogues()
{
    QFETCH(QString, language);
    QFETCH(bool, toolkit);
    QFETCH(QString, program);
    TempSettings settings;
    settings.set(QStringLiteral("UI/Language"), language);
    const QList<QTranslator *> installed =
        QLANG::installLanguage(QCoreApplication::instance(), nullptr, QStringLiteral("testlang"));
    // One translator for Qt's catalogue plus one for the program's: de_DE gives 1 + 1 = 2, en_US 1
    // + 0 = 1, and "42" 0 + 0 = 0.
    const int expected = int(toolkit) + int(!program.isEmpty());
    QCOMPARE(installed.size(), expected);
    // When Qt's catalogue is installed it is first in the list.
    if (toolkit)
        QVERIFY(installed.first()->filePath().contains(QStringLiteral("/qt_")));
    // The program's catalogue is the first match by name, and it is in
    // force.
    QCOMPARE(QCoreApplication::translate("Probe", "catalogue"), program.isEmpty() ? "catalogue" : program);
    // The setting installed is the one in force, whatever is stored later.
    QCOMPARE(QLANG::settingInForce(QStringLiteral("stored later")), language);
    for (QTranslator *t : installed) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    // Once all translators are removed the probe falls back to its source text, which shows that
    // none was left installed.
    QCOMPARE(QCoreApplication::translate("Probe", "catalogue"), QStringLiteral("catalogue"));
}

void QLangTest::missingSettingMeansSystemLocale()
{
    TempSettings settings;
    const QList<QTranslator *> installed =
        QLANG::installLanguage(QCoreApplication::instance(), nullptr, QStringLiteral("testlang"));
    // With no setting stored, Qt's catalogue and the Russian program catalogue of the system
    // locale are installed, the program's last.
    QCOMPARE(installed.size(), 2);
    QCOMPARE(installed.last()->translate("Probe", "catalogue"), QStringLiteral("kolmide ru"));
    for (QTranslator *t : installed) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

void QLangTest::explicitStore()
{
    TempSettings settings;
    settings.set(QStringLiteral("UI/Language"), QStringLiteral("ru_RU"));
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("other.ini")), QSettings::IniFormat);
    // The passed store says "de" while the default settings say ru_RU; the German result shows
    // that an explicit store takes precedence.
    store.setValue(QStringLiteral("UI/Language"), QStringLiteral("de"));
    const QList<QTranslator *> installed =
        QLANG::installLanguage(QCoreApplication::instance(), &store, QStringLiteral("testlang"));
    QCOMPARE(installed.size(), 2);
    QCOMPARE(installed.last()->translate("Probe", "catalogue"), QStringLiteral("kolmide de"));
    for (QTranslator *t : installed) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

QTEST_GUILESS_MAIN(QLangTest)
#include "qlang_test.moc"
