// The colour theme in Preferences, on a light and on a dark desktop: one
// program for each (KOLM_DARK_DESKTOP), as the desktop is asked once per
// process. Where nothing is stored the window follows the desktop, so
// Preferences shows the desktop's theme, and OK writes the theme only when
// the user changed it: an unchanged OK leaves the store to the desktop.

#include "app_settings.h"
#include "form_child.h"
#include "temp_settings.h"
#include "themedetector.h"
#include "zuasmpreferences.h"

#include <QApplication>
#include <QComboBox>
#include <QSettings>
#include <QtTest>

namespace {

constexpr bool darkDesktop = KOLM_DARK_DESKTOP;
const QString key = QStringLiteral("DarkMode");

} // namespace

class PreferencesThemeTest : public QObject {
    Q_OBJECT

private slots:
    // The start of the IDE: the desktop's theme with nothing stored.
    void initTestCase()
    {
        QApplication::setPalette(QPalette(darkDesktop ? QColor(30, 30, 30) : QColor(Qt::white)));
        TempSettings temp;
        ThemeDetector::init(nullptr, &AppSettings::DarkMode);
        QCOMPARE(ThemeDetector::isDarkThemeEnabled(), darkDesktop);
    }

    void theme_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("shows");
        QTest::addColumn<QVariant>("stores");
        const int desktop = darkDesktop ? 1 : 0;
        const int other = 1 - desktop;
        const auto text = [](int index) { return QVariant(index ? "true" : "false"); };
        QTest::newRow("absent, unchanged") << QVariant() << -1 << desktop << QVariant();
        QTest::newRow("absent, the desktop's theme chosen") << QVariant() << desktop << desktop << QVariant();
        QTest::newRow("absent, the other theme chosen") << QVariant() << other << desktop << text(other);
        QTest::newRow("true, unchanged") << QVariant(true) << -1 << 1 << QVariant("true");
        QTest::newRow("false, unchanged") << QVariant(false) << -1 << 0 << QVariant("false");
        QTest::newRow("1, unchanged") << QVariant("1") << -1 << 1 << QVariant("1");
        QTest::newRow("true, Light chosen") << QVariant(true) << 0 << 1 << QVariant("false");
        QTest::newRow("false, Dark chosen") << QVariant(false) << 1 << 0 << QVariant("true");
        // Text that is no choice is read as the desktop's theme, as absent.
        QTest::newRow("junk, unchanged") << QVariant("junk") << -1 << desktop << QVariant("junk");
        QTest::newRow("junk, the other theme chosen") << QVariant("junk") << other << desktop << text(other);
    }

    void theme()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, chosen);
        QFETCH(int, shows);
        QFETCH(QVariant, stores);
        TempSettings temp;
        if (stored.isValid())
            temp.set(key, stored);
        ZuASMPreferences dialog;
        auto *combo = formChild<QComboBox>(dialog, "themeCombo");
        QCOMPARE(combo->currentIndex(), shows);
        if (chosen >= 0)
            combo->setCurrentIndex(chosen);
        dialog.accept();
        const QSettings settings;
        QCOMPARE(settings.contains(key), stores.isValid());
        QCOMPARE(settings.value(key).toString(), stores.toString());
    }
};

QTEST_MAIN(PreferencesThemeTest)
#include "preferences_theme_test.moc"
