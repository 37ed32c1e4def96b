#pragma once

#include "setup/CPropertyPage.h"
#include "setup/ExtensionRowSource.h"
#include "setup/SetupRules.h"

class CListCtrl_SortItems;
class QPushButton;
class WinConfig;

// The settings sheet's page of watched extensions. It works on the copy's watched list itself:
// Add (while connected), Edit (a display name of the operator's own), Remove, Up, Down and a
// header click change the list at once; Apply and OK only mark it changed. The operator's own
// phone is never listed, so it can be neither removed nor moved here.
class CPropPageWatchExt : public CPropertyPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 328;

    explicit CPropPageWatchExt(WinConfig* config, QWidget* parent = nullptr);
    ~CPropPageWatchExt() override;

    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;

    void Reload();
    void UpdateButtons();
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnColumnClick(int column);

    CListCtrl_SortItems& List() const { return *list_; }
    bool Modified() const { return modified_; }

private:
    void Move(int offset);
    // Puts the copy's watched list in the order of the rows shown; false (and the list as it
    // was) when the rows no longer match the list's entries.
    bool StoreShownOrder();
    void SetChanged();
    bool IsConnected() const;
    // The copy's watched extensions the page lists, in the stored order.
    std::vector<SetupRules::NamedExtension> ListedExtensions() const;

    WinConfig* config_;
    ExtensionRowSource rows_;
    CListCtrl_SortItems* list_;
    QPushButton* addButton_;
    QPushButton* editButton_;
    QPushButton* removeButton_;
    QPushButton* upButton_;
    QPushButton* downButton_;
    bool modified_ = false;
};
