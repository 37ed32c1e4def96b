#pragma once

class QMessageBox;
class QString;
class QWidget;

// Gives a message box's standard buttons (OK, Yes, No, Cancel) the console's own texts in the
// operator's language: the toolkit would label them in its own language, which the console does
// not ship, so they stayed English beside a translated question. Call after the buttons are set.
void UseOwnButtonTexts(QMessageBox& box);

// Asks a question answered Yes or No in the console's words, its text read as plain text, and
// true for Yes. No is the default: the question's Yes deletes or drops something, and a Return
// pressed before the question was heard keeps it.
bool AskYesNo(QWidget* parent, const QString& title, const QString& question);
