/*
 * Shows the about box, with the program icon, the product name, the version line, fixed text rows
 * and an OK button that accepts. The constructor builds the grid with empty product and version
 * labels. OnInitDialog records the window as open and fills both labels. ProductText and
 * VersionText read back what the labels show.
 */
#include "setup/CAboutBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "resources/Resources.h"
#include "setup/PageControls.h"

namespace {}  // namespace

CAboutBox::CAboutBox(SetupHost* host, const QString& productName, const QString& version,
                     QWidget* parent)
    : OpenWindowDialog(host, parent), productName_(productName), version_(version) {
    setObjectName("aboutBox");
    setWindowTitle(Resources::String(StringId::kAboutTitle));
    QFont tahoma(QStringLiteral("DejaVu Sans"), 8);
    setFont(tahoma);
    auto* grid = new QGridLayout(this);
    auto* icon = PageControls::Named(new QLabel(this), 128, "programIcon");
    icon->setPixmap(QPixmap::fromImage(Resources::Image(128)));
    grid->addWidget(icon, 0, 0, 4, 1, Qt::AlignTop);
    product_ = PageControls::Named(PageControls::MakeLabel(this, QString()), 1031, "productText");
    versionLabel_ =
        PageControls::Named(PageControls::MakeLabel(this, QString()), 1032, "versionText");
    grid->addWidget(product_, 0, 1);
    grid->addWidget(versionLabel_, 1, 1);
    grid->addWidget(PageControls::MakeLabel(this, QStringLiteral("Quorvel Technologies")), 2, 1);
    grid->addWidget(PageControls::MakeLabel(this, Resources::String(StringId::kAboutProduct)), 3,
                    1);
    grid->addWidget(PageControls::MakeLabel(this, Resources::String(StringId::kAboutRights)), 4, 1);
    QPushButton* ok = PageControls::MakeButton(this, Resources::String(StringId::kOk), 1, "ok");
    ok->setDefault(true);
    grid->addWidget(ok, 0, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutBox::~CAboutBox() = default;

void CAboutBox::OnInitDialog() {
    RecordOpenWindow();
    product_->setText(productName_);
    // The version string fills its two placeholders in order: the given version first, then a
    // fixed 64 for the bit width.
    versionLabel_->setText(Resources::String(StringId::kAboutVersion).arg(version_).arg(64));
}

QString CAboutBox::ProductText() const {
    // The label stays empty until OnInitDialog has run, so this returns an empty string before
    // then.
    return product_->text();
}

QString CAboutBox::VersionText() const {
    return versionLabel_->text();
}
