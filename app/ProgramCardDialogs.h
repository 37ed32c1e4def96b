#pragma once

#include "cards/CardDialogs.h"

class CMainFrame;

// The cards' dialogs in the program: the picture chooser, message boxes, the rename and
// status-text dialogs of the settings windows (which the exit command waits for), and the
// profile that stores the pictures.
class ProgramCardDialogs final : public CardDialogs {
public:
    explicit ProgramCardDialogs(CMainFrame& frame) : frame_(frame) {}

    bool SelectPicture(std::string& path, int& type) override;
    void ShowError(const std::string& text) override;
    bool AskCardName(const std::string& extension, std::string& name) override;
    bool AskStatusText(const std::string& presence, std::string& note) override;
    void StorePicture(const std::string& extension) override;

private:
    CMainFrame& frame_;
};
