#include "setup/CPropPageOverview.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "resources/Resources.h"
#include "setup/CPropertySheet.h"
#include "setup/PageControls.h"
#include "setup/SetupHost.h"

CPropPageOverview::CPropPageOverview(QWidget* parent)
    : CPropertyPage(kTemplateId, QStringLiteral("Getting Started"), parent) {
    setObjectName("overviewPage");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        PageControls::MakeLabel(this, QStringLiteral("This wizard guides you through:")));
    auto* grid = new QGridLayout;
    const QPixmap bullet = QPixmap::fromImage(Resources::Image(kBulletPicture));
    int row = 0;
    // In the order of the pages that follow.
    for (const char* line : {"External connection settings", "Watched extension settings",
                             "LDAP settings", "Routing rules settings"}) {
        auto* mark = new QLabel(this);
        mark->setPixmap(bullet);
        grid->addWidget(mark, row, 0);
        grid->addWidget(PageControls::MakeLabel(this, QString::fromLatin1(line)), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
}

CPropPageOverview::~CPropPageOverview() = default;

bool CPropPageOverview::OnSetActive() {
    if (!PrepareWizardPage(CPropertySheet::kNext)) {
        return true;
    }
    if (Host() != nullptr) {
        Host()->SetOpenWindow(GetParentSheet());
    }
    return CPropertyPage::OnSetActive();
}
