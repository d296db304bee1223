/*
 * Builds the interface languages on offer from English plus each catalogue found in the ":/lang/"
 * resources, fills a combo box with them and maps a value of "UI/Language" to the locale and
 * language it puts in force. A file-scope optional records the setting that was installed at
 * start-up, so settingInForce reports that value rather than whatever was stored later.
 */
#include "qlang_list.h"

#include "language_catalogues.h"

#include <QComboBox>
#include <QDir>
#include <QSettings>

namespace {

// Stays nullopt until setSettingInForce is called; settingInForce then falls back to the stored
// value it is given.
std::optional<QString> installedSetting;

// The text of a language entry, also used to find the stored language's
// entry: a stored "ru_RU" and the catalogue's "ru" both read "Russian
// (Russia)".
QString entryText(const QLocale &locale)
{
    return QLocale::languageToString(locale.language()) + QStringLiteral(" (")
           + QLocale::countryToString(locale.country()) + QLatin1Char(')');
}

} // namespace

QList<QLocale> QLANG::availableLanguages()
{
    initLanguageCatalogues();
    QList<QLocale> languages{QLocale(QStringLiteral("en_US"))};
    const QStringList files = QDir(QStringLiteral(":/lang/")).entryList({QStringLiteral("*.qm")});
    for (QString name : files) {
        name.remove(QStringLiteral(".qm"));
        if (!name.contains(QLatin1Char('_')))
            continue;
        // Everything after the first "_" is the locale: "<prefix>_ru_RU.qm" gives "ru_RU".
        QStringList pieces = name.split(QLatin1Char('_'));
        pieces.removeFirst();
        languages.append(QLocale(pieces.join(QLatin1Char('_'))));
    }
    return languages;
}

void QLANG::setupLangCombo(QSettings &settings, QComboBox *combo)
{
    combo->clear();
    combo->addItem(QStringLiteral("System"), QLocale(QLocale::C, QLocale::AnyCountry));
    for (const QLocale &locale : availableLanguages())
        combo->addItem(entryText(locale), locale);

    const QString stored = settings.value(QStringLiteral("UI/Language"), QString()).toString();
    if (stored.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    // Matched by the entry's text, not by its locale, so a stored "ru_RU" finds the catalogue's
    // "ru" entry; a stored name that matches no entry falls back to "System".
    const int index = combo->findText(entryText(QLocale(stored)), Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

QString QLANG::localeInForce(const QString &setting)
{
    return setting.isEmpty() ? QLocale::system().name() : setting;
}

QLocale::Language QLANG::languageInForce(const QString &setting)
{
    const QLocale::Language language = QLocale(localeInForce(setting)).language();
    return language == QLocale::C ? QLocale::English : language;
}

void QLANG::setSettingInForce(const std::optional<QString> &setting)
{
    installedSetting = setting;
}

QString QLANG::settingInForce(const QString &stored)
{
    return installedSetting.value_or(stored);
}
