#pragma once

#include <QChar>

#include "controls/CHalyxEdit.h"

// The number, address and message boxes of the panes. A change of the messenger's address or
// message text reaches the pane that holds the box; other boxes (the dialer's) report nothing.
class CAddressTextBox : public CHalyxEdit {
    Q_OBJECT

public:
    // The inner ids whose changes reach the pane.
    static constexpr int kMessengerAddressId = 1096;
    static constexpr int kMessengerMessageId = 1079;

    explicit CAddressTextBox(QWidget* parent = nullptr);

    // Sets the text, focuses the edit and puts the caret after the text.
    void SetText(const QString& text);
    // The same without the focus: a box filled by the program (a call's number, a number handed
    // over) must not pull the keyboard out of the pane or window the operator works in.
    void ShowText(const QString& text);
    // Focuses the edit and selects all its text.
    void SelectAll();
    // Adds one character at the end (a dial-pad key) without moving the focus.
    void AppendChar(QChar character);

    void DrawFrame(QPainter& painter) override;

protected:
    void OnInnerTextChanged() override;
};
