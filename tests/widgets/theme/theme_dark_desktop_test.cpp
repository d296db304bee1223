// On a dark desktop the IDE turns dark by itself, unless the setting says
// otherwise.

#include "app_settings.h"
#include "temp_settings.h"
#include "themedetector.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QtTest>

class ThemeDarkDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QApplication::setPalette(QPalette(QColor(30, 30, 30)));
    }

    void settingAbsentFollowsTheDesktop()
    {
        ThemeDetector::init(nullptr, &AppSettings::DarkMode);
        QVERIFY(ThemeDetector::isDarkThemeEnabled());
        QCOMPARE(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor("#353535"));
    }

    void settingFalseWins()
    {
        QSettings().setValue(AppSettings::DarkMode.name(), false);
        ThemeDetector::init(nullptr, &AppSettings::DarkMode);
        QVERIFY(!ThemeDetector::isDarkThemeEnabled());
    }

    // The desktop was asked once; the dark palette installed since does not
    // change its answer.
    void desktopIsAskedOnce()
    {
        QApplication::setPalette(QPalette(Qt::white));
        ThemeDetector::init(nullptr, nullptr);
        QVERIFY(ThemeDetector::isDarkThemeEnabled());
    }

private:
    TempSettings m_settings;
};

QTEST_MAIN(ThemeDarkDesktopTest)
#include "theme_dark_desktop_test.moc"
