/*
 * Relabels a message box's standard buttons from the console's string resources, and builds a
 * plain-text Yes/No question on top of that relabelling.
 */
#include "controls/MessageBoxButtons.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <cstdint>

#include "resources/Resources.h"

void UseOwnButtonTexts(QMessageBox& box) {
    struct Row {
        QMessageBox::StandardButton button;
        StringId text;
    };
    static constexpr Row kRows[] = {{QMessageBox::Ok, StringId::kOk},
                                    {QMessageBox::Yes, StringId::kYes},
                                    {QMessageBox::No, StringId::kNo},
                                    {QMessageBox::Cancel, StringId::kCancel}};
    for (const Row& row : kRows) {
        // A box holds only the buttons it was given, so a row whose button the box lacks is
        // skipped.
        if (QAbstractButton* button = box.button(row.button)) {
            button->setText(Resources::String(row.text));
        }
    }
}

bool AskYesNo(QWidget* parent, const QString& title, const QString& question) {
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Plain text, so markup characters in the question show as written.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    UseOwnButtonTexts(box);
    return box.exec() == QMessageBox::Yes;
}
