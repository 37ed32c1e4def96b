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
    : CPropertyPage(kTemplateId, Resources::String(StringId::kGettingStartedPage), parent) {
    setObjectName("overviewPage");
    auto* layout = new QVBoxLayout(this);
    // The page's text is its own: its notice speaks it whole as the page shows. A label that
    // labels nothing is loose text of the dialog, which a reader reads by itself as the wizard
    // opens, and only its lines of three words or more: the list would be heard twice, the
    // directory's line left out the second time.
    auto pageText = [this](const QString& text) {
        QLabel* label = PageControls::MakeLabel(this, text);
        label->setBuddy(this);
        return label;
    };
    layout->addWidget(pageText(Resources::String(StringId::kWizardGuides)));
    auto* grid = new QGridLayout;
    const QPixmap bullet = QPixmap::fromImage(Resources::Image(kBulletPicture));
    int row = 0;
    // In the order of the pages that follow: the exchange's connection, the watched extensions,
    // the directory, the routing rules.
    for (StringId line : {StringId::kExternalConnectionItem, StringId::kWatchedExtensionItem,
                          StringId::kLdapSettingsItem, StringId::kRoutingRulesItem}) {
        lines_.append(Resources::String(line));
        auto* mark = new QLabel(this);
        mark->setPixmap(bullet);
        grid->addWidget(mark, row, 0);
        grid->addWidget(pageText(Resources::String(line)), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
}

CPropPageOverview::~CPropPageOverview() = default;

QString CPropPageOverview::SpokenSummary() const {
    return Resources::String(StringId::kWizardGuides) + QLatin1Char(' ') +
           lines_.join(QStringLiteral(", "));
}

bool CPropPageOverview::OnSetActive() {
    if (!PrepareWizardPage(CPropertySheet::kNext)) {
        return true;
    }
    if (Host() != nullptr) {
        Host()->SetOpenWindow(GetParentSheet());
    }
    return CPropertyPage::OnSetActive();
}
