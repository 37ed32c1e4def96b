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
        uint32_t name;
    };
    static constexpr Named kNames[] = {
        {Qt::Key_Return, 6903}, {Qt::Key_Enter, 6904},  {Qt::Key_Space, 6905},
        {Qt::Key_Menu, 6906},   {Qt::Key_Delete, 6907}, {Qt::Key_Tab, 6908},
    };
    static constexpr struct {
        Qt::KeyboardModifier modifier;
        uint32_t name;
    } kModifiers[] = {
        {Qt::ControlModifier, 6900}, {Qt::AltModifier, 6902}, {Qt::ShiftModifier, 6901}};
    QStringList parts;
    for (const auto& modifier : kModifiers) {
        if (combination.keyboardModifiers().testFlag(modifier.modifier)) {
            parts.push_back(Resources::String(modifier.name));
        }
    }
    const Qt::Key key = combination.key();
    const auto named = std::find_if(std::begin(kNames), std::end(kNames),
                                    [key](const Named& n) { return n.key == key; });
    parts.push_back(named != std::end(kNames)
                        ? Resources::String(named->name)
                        : QKeySequence(QKeyCombination(key)).toString(QKeySequence::NativeText));
    return parts.join(QLatin1Char('+'));
}
