#pragma once

#include <string>

// The windows the card commands open and the profile store they write to, which live above the
// cards (the settings dialogs, the file chooser, message boxes); the program fills them in and
// tests answer in place of the operator. GUI thread.
class CardDialogs {
public:
    virtual ~CardDialogs() = default;

    // The picture file the operator chose (path and its picture type); false when none.
    virtual bool SelectPicture(std::string& path, int& type) = 0;
    // A message box with the text.
    virtual void ShowError(const std::string& text) = 0;
    // The rename dialog with the extension and its current name; false when cancelled, else
    // name holds what was entered.
    virtual bool AskCardName(const std::string& extension, std::string& name) = 0;
    // The status-text dialog for the presence with the note kept for it; false when cancelled,
    // else note holds what was entered.
    virtual bool AskStatusText(const std::string& presence, std::string& note) = 0;
    // Stores the watched extension's picture (or its absence) in the profile.
    virtual void StorePicture(const std::string& extension) = 0;
};
