#pragma once

class QMessageBox;

// Gives a message box's standard buttons (OK, Yes, No, Cancel) the console's own texts in the
// operator's language: the toolkit would label them in its own language, which the console does
// not ship, so they stayed English beside a translated question. Call after the buttons are set.
void UseOwnButtonTexts(QMessageBox& box);
