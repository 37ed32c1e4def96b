#pragma once

#include <array>

#include "setup/CPropertyPage.h"

class QLabel;
class WinConfig;

// The wizard's last page: a summary of the settings the earlier pages wrote into the copy.
class CPropPageFinish : public CPropertyPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 693;
    static constexpr int kFirstSummaryControl = 1129;

    explicit CPropPageFinish(QWidget* parent = nullptr);
    ~CPropPageFinish() override;

    // The wizard hands the copy over after constructing the page.
    void SetConfig(WinConfig* config) { config_ = config; }
    bool OnSetActive() override;
    void ShowSummary();
    // The text of a summary control (1129 to 1138).
    QString SummaryText(int controlId) const;
    // The summary's lines that show.
    QString SpokenSummary() const override;

private:
    WinConfig* config_ = nullptr;
    std::array<QLabel*, 10> summary_{};
};
