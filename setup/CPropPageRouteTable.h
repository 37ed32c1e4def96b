#pragma once

#include <QString>
#include <array>
#include <vector>

#include "setup/CPropertyPage.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;
class WinConfig;

// The dial routing rules of the sheet's configuration copy: the on/off flag and the ordered
// rules, kept as rows of the page's list while the operator works and written back as rules on
// Apply, OK or when the wizard leaves the page. The on/off flag reaches the copy at once.
class CPropPageRouteTable : public CPropertyPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 347;
    using Row = std::array<QString, 5>;
    // A pattern of the length most rules have (an outside line and a nine-digit number).
    static constexpr const char* kTypicalPattern = "9XXXXXXXXX";

    explicit CPropPageRouteTable(WinConfig* config, QWidget* parent = nullptr);
    ~CPropPageRouteTable() override;

    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    bool DoDataExchange(bool save) override;

    void LoadRules();
    void StoreRules();
    void OnEnable();
    void OnNew();
    void OnEdit();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void UpdateButtons();

    // The rows as shown.
    std::vector<Row> Rows() const;
    // Selects exactly these rows; the selection mark goes to the last of them.
    void SelectRows(const std::vector<int>& rows);
    bool Modified() const { return modified_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Each column a fifth of the list's width where its title fits, and never narrower than
    // its title; the pattern's never narrower than a typical pattern.
    void FitColumns();
    void Move(int offset);
    void SetRow(int index, const Row& row);
    Row GetRow(int index) const;
    std::vector<int> SelectedRows() const;
    int SelectionMark() const;
    void SetChanged();

    WinConfig* config_;
    QCheckBox* enableBox_;
    QTreeWidget* list_;
    QPushButton* editButton_;
    QPushButton* newButton_;
    QPushButton* removeButton_;
    QPushButton* upButton_;
    QPushButton* downButton_;
    bool enable_ = false;
    bool columnsFitted_ = false;
    bool modified_ = false;
};
