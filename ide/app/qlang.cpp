/*
 * Installs the interface language: the setting, read from the given store or else from the
 * application's own settings with the system locale as default, gives the locale; then a toolkit
 * translator and at most one program translator from the resource folder are loaded and installed.
 * Each translator that fails to load is deleted, so the returned list holds only installed ones,
 * which the caller must remove and delete.
 */
#include "qlang.h"
#include "qlang_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {

QString languageSetting(QSettings *store)
{
    const QString system = QLocale::system().name();
    const QString key = QStringLiteral("UI/Language");
    if (store)
        return store->value(key, system).toString();
    QSettings own(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    return own.value(key, system).toString();
}

// Takes ownership: an unloaded translator is deleted here and must not be used after a false
// return.
bool install(QCoreApplication *app, QTranslator *translator, bool loaded, QList<QTranslator *> &installed)
{
    if (!loaded) {
        delete translator;
        return false;
    }
    app->installTranslator(translator);
    installed.append(translator);
    return true;
}

} // namespace

namespace QLANG {

QList<QTranslator *> installLanguage(QCoreApplication *app, QSettings *store, const QString &directory)
{
    QList<QTranslator *> installed;
    const QString setting = languageSetting(store);
    setSettingInForce(setting);
    const QString lang = localeInForce(setting);

    auto *toolkit = new QTranslator;
    install(app, toolkit,
            toolkit->load(QStringLiteral("qt_") + lang, QLibraryInfo::location(QLibraryInfo::TranslationsPath)),
            installed);

    // Only the language part is matched: "de_AT" gives "de", pattern "*_de*.qm"; of several
    // matches, the first by case-insensitive name wins.
    const QString code = lang.section(QLatin1Char('_'), 0, 0);
    const QString folder = QStringLiteral(":/%1/").arg(directory);
    const QStringList matches = QDir(folder).entryList({QStringLiteral("*_%1*.qm").arg(code)}, QDir::Files,
                                                       QDir::Name | QDir::IgnoreCase);
    if (!matches.isEmpty()) {
        auto *program = new QTranslator;
        install(app, program, program->load(folder + matches.first()), installed);
    }
    return installed;
}

} // namespace QLANG
