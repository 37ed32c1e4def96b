#pragma once

#include <QStringList>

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
    // The list is labels, which a reader reaches only by reviewing the screen: it is heard
    // whole as the page opens.
    QString SpokenSummary() const override;

private:
    QStringList lines_;
};
