#pragma once

#include "setup/CPropertyPage.h"

// The wizard's first page: what the wizard leads through.
class CPropPageOverview : public CPropertyPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 690;
    static constexpr int kBulletPicture = 691;

    explicit CPropPageOverview(QWidget* parent = nullptr);
    ~CPropPageOverview() override;

    bool OnSetActive() override;
};
