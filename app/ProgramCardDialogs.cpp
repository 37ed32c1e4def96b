/*
 * Carries out the cards' dialog requests through the main frame. The picture chooser opens on the
 * application's pictures folder. Errors show in a warning box titled with the product. Name and
 * status-text questions go to the frame's settings windows.
 */
#include "app/ProgramCardDialogs.h"

#include <QMessageBox>

#include "controls/MessageBoxButtons.h"
#include "desktop/SelectPictureFile.h"
#include "frame/CMainFrame.h"
#include "frame/SetupWindows.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"

bool ProgramCardDialogs::SelectPicture(std::string& path, int& type) {
    return SelectPictureFile(path, &type, frame_.App().GetPicturesFolder(), &frame_);
}

void ProgramCardDialogs::ShowError(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(frame_.App().GetProductTitle()),
                    QString::fromStdString(text), QMessageBox::Ok, &frame_);
    // The reason comes from the picture decoder: plain text.
    box.setTextFormat(Qt::PlainText);
    UseOwnButtonTexts(box);
    box.exec();
}

bool ProgramCardDialogs::AskCardName(const std::string& extension, std::string& name) {
    SetupWindows* setup = frame_.Setup();
    // Without settings windows the question counts as declined and the name is left unchanged.
    return setup != nullptr && setup->AskCardName(extension, name);
}

bool ProgramCardDialogs::AskStatusText(const std::string& presence, std::string& note) {
    SetupWindows* setup = frame_.Setup();
    return setup != nullptr && setup->AskStatusText(presence, note);
}

void ProgramCardDialogs::StorePicture(const std::string& extension) {
    WinProfile* profile = frame_.App().GetProfile();
    // Without a profile or its config, the picture's extension is not stored.
    if (profile != nullptr && profile->GetConfig() != nullptr) {
        profile->GetConfig()->UpdateWatchExtPicture(extension);
    }
}
