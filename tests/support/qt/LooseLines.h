#pragma once

#include <QAccessible>
#include <QRegularExpression>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

// What a reader reads by itself of a dialog as it opens, after its title, and of a group (a pane,
// a wizard's page) the focus enters, after its name: its loose text, each showing label that
// labels nothing, outside lists, trees and tables, and only when it has three words or more.
inline std::vector<QString> DialogReading(QWidget& dialog) {
    std::vector<QString> read;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            if (child == nullptr || child->state().invisible) {
                continue;
            }
            switch (child->role()) {
                case QAccessible::ComboBox:
                case QAccessible::List:
                case QAccessible::Tree:
                case QAccessible::Table:
                case QAccessible::MenuBar:
                case QAccessible::PopupMenu:
                    continue;
                case QAccessible::StaticText: {
                    const QString name = child->text(QAccessible::Name);
                    if (child->relations().isEmpty() &&
                        name.split(
                                QRegularExpression(QStringLiteral("\\s+"),
                                                   QRegularExpression::UseUnicodePropertiesOption),
                                Qt::SkipEmptyParts)
                                .size() >= 3) {
                        read.push_back(name);
                    }
                    break;
                }
                default:
                    break;
            }
            walk(child);
        }
    };
    walk(QAccessible::queryAccessibleInterface(&dialog));
    return read;
}
