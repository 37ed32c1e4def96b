#pragma once

#include <QString>

#include "setup/ExtensionRowSource.h"
#include "setup/OpenWindowDialog.h"

class CListCtrl_SortItems;
class HudConfig;
class QKeyEvent;
class QLabel;
class QPushButton;
class WinConfig;

// The dialog that adds watched extensions: it offers the extensions of the exchange's list (as
// the console received it at sign-in) that the copy does not watch yet, with check boxes, and
// appends the checked ones to the copy's watched list. Ends with 0 after Add.
class CDownloadDlg : public OpenWindowDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 324;
    // The results: 0 after Add, kIdCancel after Cancel or Escape.
    static constexpr int kIdCancel = 2;

    // exchange: the profile's own connection settings, whose extension list is offered.
    CDownloadDlg(WinConfig* config, const HudConfig* exchange, SetupHost* host,
                 QWidget* parent = nullptr);
    ~CDownloadDlg() override;

    void OnInitDialog();
    void FillList();
    void OnAdd();
    void AddChecked();
    void OnSelectAll();
    void OnInverseSelection();
    void reject() override;

    CListCtrl_SortItems& List() const { return *list_; }
    QString StatusText() const;
    QPushButton* AddButton() const { return addButton_; }
    QPushButton* SelectAllButton() const { return selectAllButton_; }
    QPushButton* InverseButton() const { return inverseButton_; }

protected:
    // Return in the list, with rows ticked, adds them: the default Cancel would drop the ticks.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateAddButton();

    WinConfig* config_;
    const HudConfig* exchange_;
    ExtensionRowSource rows_;
    CListCtrl_SortItems* list_;
    QLabel* status_;
    QPushButton* selectAllButton_;
    QPushButton* inverseButton_;
    QPushButton* addButton_;
    bool clicked_ = false;
};
