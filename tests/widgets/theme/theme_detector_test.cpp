// The theme verdict on a light desktop: the luminance rule, the command-line
// option and the setting that override it, and the dark palette.

#include "app_settings.h"
#include "darkpalette.h"
#include "temp_settings.h"
#include "themedetector.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyle>
#include <QtTest>

// ThemeDetector's verdict is process-wide, so every function that needs a known state calls init
// again before it checks anything.
class ThemeDetectorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        // Before any init, the verdict on this light desktop must be light.
        QVERIFY(!ThemeDetector::isDarkThemeEnabled());
    }

    void luminanceRule_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        // Each row name gives a weighted sum, 11*r + 16*g + 5*b. Grey 100 gives 3200, which counts
        // as light, while lowering any one channel by one gives a sum below 3200, which counts as
        // dark. The dark palette window, #353535, gives 53*32 = 1696.
        QTest::newRow("100,100,100 gives 3200") << QColor(100, 100, 100) << false;
        QTest::newRow("99,100,100 gives 3189") << QColor(99, 100, 100) << true;
        QTest::newRow("100,99,100 gives 3184") << QColor(100, 99, 100) << true;
        QTest::newRow("100,100,99 gives 3195") << QColor(100, 100, 99) << true;
        QTest::newRow("blue gives 1275") << QColor(0, 0, 255) << true;
        QTest::newRow("green gives 4080") << QColor(0, 255, 0) << false;
        QTest::newRow("red gives 2805") << QColor(255, 0, 0) << true;
        QTest::newRow("black") << QColor(Qt::black) << true;
        QTest::newRow("white") << QColor(Qt::white) << false;
        QTest::newRow("dark palette window") << QColor("#353535") << true;
    }

    void luminanceRule()
    {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        QCOMPARE(ThemeDetector::isDarkWindowColor(window), dark);
    }

    void verdict_data()
    {
        // The first argument is the program name, as parse expects. The key selects the setting
        // object handed to init: "DarkMode", none (null) or "Other", whose key is never stored.
        // The value, when given, is always stored under DarkMode's name.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("dark");
        const QStringList none{"kolmide"};
        const QStringList forceDark{"kolmide", "--force-dark"};
        QTest::newRow("no option, no key: desktop") << none << QVariant() << "" << false;
        QTest::newRow("setting absent: desktop") << none << QVariant() << "DarkMode" << false;
        QTest::newRow("setting true") << none << QVariant(true) << "DarkMode" << true;
        QTest::newRow("setting false") << none << QVariant(false) << "DarkMode" << false;
        // A value that does not read as a boolean counts as absent and the desktop decides, while
        // the string "1" counts as true.
        QTest::newRow("setting junk: desktop") << none << QVariant("junk") << "DarkMode" << false;
        QTest::newRow("setting 1") << none << QVariant("1") << "DarkMode" << true;
        QTest::newRow("option wins over setting false") << forceDark << QVariant(false) << "DarkMode" << true;
        QTest::newRow("option without key") << forceDark << QVariant() << "" << true;
        QTest::newRow("setting of another key is not read") << none << QVariant(true) << "Other" << false;
    }

    void verdict()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariant, setting);
        QFETCH(QString, key);
        QFETCH(bool, dark);

        QSettings settings;
        // The temporary settings folder is shared by all rows, so a value from an earlier row must
        // not stay behind.
        settings.clear();
        if (setting.isValid())
            settings.setValue(AppSettings::DarkMode.name(), setting);
        settings.sync();

        QCommandLineParser parser;
        // addOptions returns true when it adds the option; optionIsAddedOnce checks the false
        // result on a second call.
        QVERIFY(ThemeDetector::addOptions(parser));
        QVERIFY(parser.parse(arguments));

        const RunTimeBoolSetting other{"Other"};
        const RunTimeBoolSetting *read = key == QLatin1String("DarkMode") ? &AppSettings::DarkMode
                                     : key.isEmpty()                  ? nullptr
                                                                      : &other;
        ThemeDetector::init(&parser, read);
        QCOMPARE(ThemeDetector::isDarkThemeEnabled(), dark);
        // The icon colour follows the verdict: light grey when dark, dark grey when light.
        QCOMPARE(ThemeDetector::iconColor(), dark ? QColor("#E2E2E2") : QColor("#3A3A3A"));
        if (dark)
            verifyDarkPaletteInstalled();
    }

    // Without a parser only the setting is read. The second init, with no setting either, falls
    // back to the desktop and turns light, so init replaces the earlier verdict rather than
    // keeping it.
    void noParser()
    {
        QSettings().setValue(AppSettings::DarkMode.name(), true);
        ThemeDetector::init(nullptr, &AppSettings::DarkMode);
        QVERIFY(ThemeDetector::isDarkThemeEnabled());
        ThemeDetector::init(nullptr, nullptr);
        QVERIFY(!ThemeDetector::isDarkThemeEnabled());
    }

    void optionIsAddedOnce()
    {
        QCommandLineParser parser;
        QVERIFY(ThemeDetector::addOptions(parser));
        // Qt warns when an option name is added twice. The warning must be announced before the
        // call that emits it, or the test fails.
        QTest::ignoreMessage(QtWarningMsg, "QCommandLineParser: already having an option named \"force-dark\"");
        QVERIFY(!ThemeDetector::addOptions(parser));
        QVERIFY(parser.helpText().contains("Force the application to use the dark theme."));
        // The option is a flag that takes no value, so giving it one makes parsing fail.
        QVERIFY(!parser.parse({"kolmide", "--force-dark=1"}));
    }

    // The palette and style sheet are wiped after a dark init. reinit must install both again from
    // the remembered verdict.
    void reinitInstallsTheDarkPaletteAgain()
    {
        QCommandLineParser parser;
        ThemeDetector::addOptions(parser);
        QVERIFY(parser.parse({"kolmide", "--force-dark"}));
        ThemeDetector::init(&parser, nullptr);

        QApplication::setPalette(QPalette(Qt::white));
        qApp->setStyleSheet(QString());
        ThemeDetector::reinit();
        verifyDarkPaletteInstalled();
    }

    // With a light verdict, reinit leaves whatever palette is installed alone.
    void reinitLeavesALightThemeAlone()
    {
        ThemeDetector::init(nullptr, nullptr);
        QVERIFY(!ThemeDetector::isDarkThemeEnabled());
        const QPalette light(Qt::white);
        QApplication::setPalette(light);
        ThemeDetector::reinit();
        QCOMPARE(QApplication::palette().color(QPalette::Window), light.color(QPalette::Window));
    }

    // Later rows override earlier ones for their group.
    void darkPaletteColours_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("window") << int(QPalette::Inactive) << int(QPalette::Window) << QColor("#353535");
        QTest::newRow("base") << int(QPalette::Active) << int(QPalette::Base) << QColor("#191919");
        QTest::newRow("tool tip") << int(QPalette::Active) << int(QPalette::ToolTipBase) << QColor("#2A82DA");
        QTest::newRow("highlighted text") << int(QPalette::Inactive) << int(QPalette::HighlightedText)
                                          << QColor(Qt::black);
        QTest::newRow("active button") << int(QPalette::Active) << int(QPalette::Button) << QColor("#404040");
        QTest::newRow("inactive button") << int(QPalette::Inactive) << int(QPalette::Button) << QColor("#353535");
        QTest::newRow("button text") << int(QPalette::Active) << int(QPalette::ButtonText) << QColor(Qt::white);
        QTest::newRow("disabled button text") << int(QPalette::Disabled) << int(QPalette::ButtonText)
                                              << QColor("#808080");
        QTest::newRow("disabled window text") << int(QPalette::Disabled) << int(QPalette::WindowText)
                                              << QColor("#808080");
        QTest::newRow("disabled text") << int(QPalette::Disabled) << int(QPalette::Text) << QColor("#808080");
        QTest::newRow("disabled light") << int(QPalette::Disabled) << int(QPalette::Light) << QColor("#353535");
        // No disabled row touches Base, so it keeps the active value #191919.
        QTest::newRow("disabled base stays") << int(QPalette::Disabled) << int(QPalette::Base) << QColor("#191919");
    }

    void darkPaletteColours()
    {
        QFETCH(int, group);
        QFETCH(int, role);
        QFETCH(QColor, colour);
        QCOMPARE(darkPalette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), colour);
    }

private:
    // Checks the palette, the style sheet's start and the style. It clears the application style
    // sheet as a side effect, so later functions start without it.
    static void verifyDarkPaletteInstalled()
    {
        QCOMPARE(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor("#353535"));
        QCOMPARE(QApplication::palette().color(QPalette::Active, QPalette::Button), QColor("#404040"));
        QVERIFY(qApp->styleSheet().startsWith("QToolTip { color: #ffffff; background-color: #2a82da;"));
        // The style sheet hides the style behind its own; without it the
        // style installed underneath shows.
        qApp->setStyleSheet(QString());
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    }

    // A member, so it is built before any test function runs and every QSettings made in them uses
    // its temporary folder.
    TempSettings m_settings;
};

QTEST_MAIN(ThemeDetectorTest)
#include "theme_detector_test.moc"
