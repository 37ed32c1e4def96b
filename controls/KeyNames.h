#pragma once

#include <QKeyCombination>
#include <QString>

// A key as the operator's language names it ("Maj+Suppr", "Entrée"): Qt names the keys in
// English whatever the language, so the key list and the keys drawn beside menu entries take the
// names from the string tables, and only the keys whose name is their own (F6, M, 1) are Qt's.
QString KeyName(QKeyCombination combination);
