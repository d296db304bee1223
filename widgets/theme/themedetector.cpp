/*
 * Decides once per process whether the desktop is dark, from the active window colour of the GUI
 * palette, and keeps that guess and the final verdict in static flags. detect() runs lazily on the
 * first query. init() then sets the verdict from the command-line option, the stored setting or
 * the guess, in that order. When the verdict is dark, init() installs the Fusion style, the dark
 * palette and the tooltip style sheet; reinit() installs them again on a later application object.
 * iconColor() reads the verdict directly without calling detect(), so before init() it gives the
 * light colour.
 */
#include "themedetector.h"

#include "app_settings.h"
#include "darkpalette.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSettings>
#include <QStyleFactory>

bool ThemeDetector::s_initialised = false;
bool ThemeDetector::s_detected = false;
bool ThemeDetector::s_dark = false;

static const char forceDarkOption[] = "force-dark";

bool ThemeDetector::isDarkWindowColor(const QColor &window)
{
    // Worked example: a white window gives 32 × 255 = 8160, so it is light; a grey of 100 in every
    // channel gives exactly 3200, which is not below the threshold and counts as light; a grey of
    // 99 gives 3168 and counts as dark.
    return 11 * window.red() + 16 * window.green() + 5 * window.blue() < 3200;
}

// Without a GUI application there is no desktop palette to ask: light.
void ThemeDetector::detect()
{
    s_initialised = true;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        s_detected = isDarkWindowColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
    // The verdict starts as the guess, so isDarkThemeEnabled() already answers sensibly before
    // init() runs.
    s_dark = s_detected;
}

bool ThemeDetector::isDarkThemeEnabled()
{
    if (!s_initialised)
        detect();
    return s_dark;
}

bool ThemeDetector::desktopIsDark()
{
    if (!s_initialised)
        detect();
    return s_detected;
}

bool ThemeDetector::addOptions(QCommandLineParser &parser)
{
    return parser.addOption(QCommandLineOption(
        QString::fromLatin1(forceDarkOption),
        QCoreApplication::translate("ThemeDetector", "Force the application to use the dark theme.")));
}

void ThemeDetector::init(const QCommandLineParser *parser, const RunTimeBoolSetting *setting)
{
    // Runs detection before s_dark is overwritten; it also supplies the default that the setting
    // falls back to.
    const bool desktop = desktopIsDark();
    if (parser && parser->isSet(QString::fromLatin1(forceDarkOption)))
        s_dark = true;
    else if (setting)
        s_dark = setting->value(QSettings(), desktop);
    else
        s_dark = desktop;

    if (s_dark)
        installDarkPalette();
}

void ThemeDetector::reinit()
{
    if (s_dark)
        installDarkPalette();
}

QColor ThemeDetector::iconColor()
{
    return s_dark ? QColor(0xE2, 0xE2, 0xE2) : QColor(0x3A, 0x3A, 0x3A);
}

// Palette and style belong to the widget application; without one there is
// nothing to install them on.
void ThemeDetector::installDarkPalette()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
    app->setStyleSheet(QString::fromLatin1(darkToolTipStyleSheet));
}
