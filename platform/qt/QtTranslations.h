#pragma once

#include <QString>
#include <cstdint>

// Qt's own texts (its standard dialogs' labels and buttons, a text field's context menu) in the
// console's language: the console picks its language from its string tables, not Qt from the
// system's locale, so the two would otherwise differ. GUI thread, with the application object
// made; the translator it installs lives until the process ends.
namespace QtTranslations {

// Qt's translation file for a console language (qtbase_fr.qm, qtbase_es.qm) in the folder, by
// default Qt's translations folder; empty for English, whose texts Qt holds itself.
QString FileFor(uint16_t language, const QString& folder = {});

// Installs Qt's translations for the language from the folder (by default Qt's) in place of any
// installed before; English removes them. False when the language's file is missing or
// unreadable: Qt's texts are then English, which leaves every dialog working.
bool Use(uint16_t language, const QString& folder = {});

}  // namespace QtTranslations
