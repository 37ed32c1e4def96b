/*
 * Builds a key combination's spoken text from translated names, joining the held modifiers and the
 * key with '+'.
 */
#include "controls/KeyNames.h"

#include <QKeySequence>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "resources/Resources.h"

QString KeyName(QKeyCombination combination) {
    struct Named {
        Qt::Key key;
        StringId name;
    };
    static constexpr Named kNames[] = {
        {Qt::Key_Return, StringId::kReturnKey}, {Qt::Key_Enter, StringId::kEnterKey},
        {Qt::Key_Space, StringId::kSpaceKey},   {Qt::Key_Menu, StringId::kMenuKey},
        {Qt::Key_Delete, StringId::kDelKey},    {Qt::Key_Tab, StringId::kTabKey},
    };
    static constexpr struct {
        Qt::KeyboardModifier modifier;
        StringId name;
    } kModifiers[] = {{Qt::ControlModifier, StringId::kCtrlKey},
                      {Qt::AltModifier, StringId::kAltKey},
                      {Qt::ShiftModifier, StringId::kShiftKey}};
    QStringList parts;
    // Modifiers are always named in the order Ctrl, Alt, Shift, whatever order they were pressed
    // in; any other modifier is left out.
    for (const auto& modifier : kModifiers) {
        if (combination.keyboardModifiers().testFlag(modifier.modifier)) {
            parts.push_back(Resources::String(modifier.name));
        }
    }
    const Qt::Key key = combination.key();
    const auto named = std::find_if(std::begin(kNames), std::end(kNames),
                                    [key](const Named& n) { return n.key == key; });
    // Keys outside the table get Qt's native name of the bare key, without modifiers, so those are
    // not named twice: Shift+F6 gives the Shift name, then "F6".
    parts.push_back(named != std::end(kNames)
                        ? Resources::String(named->name)
                        : QKeySequence(QKeyCombination(key)).toString(QKeySequence::NativeText));
    return parts.join(QLatin1Char('+'));
}
