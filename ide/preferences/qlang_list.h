#ifndef KOLM_QLANG_LIST_H
#define KOLM_QLANG_LIST_H

// The interface languages on offer (installLanguage, which puts one in
// force at start-up, is in ide/app/qlang.h). The setting "UI/Language"
// holds a locale name (ru_RU) or the empty string, which follows the
// system's language. The
// languages on offer are English, the language of the program's own texts,
// and one for each catalogue ":/lang/<prefix>_<locale>.qm". A new choice
// takes effect when the application next starts, as its translators are
// installed only then.

#include <QList>
#include <QLocale>

#include <optional>

class QComboBox;
class QSettings;

namespace QLANG {

// English (United States) first, then the locale of each catalogue in
// ":/lang/", in the order of their file names; a file whose name holds no
// "_" is left out.
QList<QLocale> availableLanguages();

// Refills `combo` with "System" and the languages on offer ("Russian
// (Russia)"), each entry carrying its QLocale under Qt::UserRole, and
// selects the entry that "UI/Language" in `settings` names; "System" when
// the value is empty or names no language on offer.
void setupLangCombo(QSettings &settings, QComboBox *combo);

// The locale that a value of "UI/Language" puts in force at start-up: the
// value itself, or the system locale's name for the empty value.
QString localeInForce(const QString &setting);

// The language of localeInForce(setting). The C locale, which has no
// catalogue, shows the program's own texts: English.
QLocale::Language languageInForce(const QString &setting);

// The value of "UI/Language" whose language installLanguage put in force
// at start-up; nullopt when nothing was installed. A new choice takes
// effect at the next start, so the preferences compare it with this one.
void setSettingInForce(const std::optional<QString> &setting);

// The recorded value of setSettingInForce, or `stored` (the stored value
// of "UI/Language") when nothing was installed.
QString settingInForce(const QString &stored);

} // namespace QLANG

#endif
