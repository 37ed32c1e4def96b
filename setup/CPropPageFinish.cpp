/*
 * Builds the wizard's last page as a grid of bulleted sections around ten summary labels, fills
 * those labels from SetupRules::FinishSummary each time the page is entered, and joins the same
 * text for a screen reader. The constructor lays the labels out in a fixed order: the connection
 * title over slots 0 to 3, slots 4 and 5 as bulleted lines of their own, then the directory title
 * over slots 6 to 9. SpokenSummary walks summary_ in that same order. ShowSummary does nothing
 * until SetConfig has handed the page a copy, so the labels stay empty before that.
 */
#include "setup/CPropPageFinish.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QVBoxLayout>

#include "profile/WinConfig.h"
#include "resources/Resources.h"
#include "setup/CPropPageOverview.h"
#include "setup/CPropertySheet.h"
#include "setup/PageControls.h"
#include "setup/SetupRules.h"

CPropPageFinish::CPropPageFinish(QWidget* parent)
    : CPropertyPage(kTemplateId, Resources::String(StringId::kFinishButton), parent) {
    setObjectName("finishPage");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControls::MakeLabel(this, Resources::String(StringId::kSummaryIntro)));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    const QPixmap bullet = QPixmap::fromImage(Resources::Image(CPropPageOverview::kBulletPicture));
    int row = 0;
    // Puts a bullet in column 0 and the given label in column 1 of the current row, then moves to
    // the next row.
    auto section = [&](QLabel* text) {
        auto* mark = new QLabel(this);
        mark->setPixmap(bullet);
        grid->addWidget(mark, row, 0);
        grid->addWidget(text, row++, 1);
    };
    // Makes the label for slot index with control id 1129 plus index and object name built from it
    // (index 4 gives id 1133 and "summary1133"), and records it in summary_ so ShowSummary and
    // SummaryText can find it.
    auto detail = [&](int index) {
        const int id = kFirstSummaryControl + index;
        QLabel* label = PageControls::Named(PageControls::MakeLabel(this, QString()), id,
                                            qPrintable(QStringLiteral("summary%1").arg(id)));
        summary_[static_cast<size_t>(index)] = label;
        return label;
    };
    section(PageControls::MakeLabel(this, Resources::String(StringId::kExternalConnectionItem)));
    // The connection's four detail lines sit under its title in column 1, with no bullet of their
    // own.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(detail(i), row++, 1);
    }
    section(detail(4));
    section(detail(5));
    section(PageControls::MakeLabel(this, Resources::String(StringId::kLdapSettingsItem)));
    for (int i = 6; i < 10; ++i) {
        grid->addWidget(detail(i), row++, 1);
    }
}

CPropPageFinish::~CPropPageFinish() = default;

bool CPropPageFinish::OnSetActive() {
    // When PrepareWizardPage returns false, the page is still reported as active, but the summary
    // is not refreshed and the base class's activation does not run.
    if (!PrepareWizardPage(CPropertySheet::kBack | CPropertySheet::kFinish)) {
        return true;
    }
    ShowSummary();
    return CPropertyPage::OnSetActive();
}

void CPropPageFinish::ShowSummary() {
    if (config_ == nullptr) {
        return;
    }
    const std::vector<std::string> lines = SetupRules::FinishSummary(*config_);
    // Copies only as many lines as there are both labels and returned lines; extra lines are
    // dropped, and labels past the returned count keep their earlier text.
    for (size_t i = 0; i < summary_.size() && i < lines.size(); ++i) {
        summary_[i]->setText(QString::fromStdString(lines[i]));
    }
}

QString CPropPageFinish::SummaryText(int controlId) const {
    // Control id 1133 gives index 4; any id outside 1129 to 1138 gives an empty string.
    const int index = controlId - kFirstSummaryControl;
    return index >= 0 && index < static_cast<int>(summary_.size())
               ? summary_[static_cast<size_t>(index)]->text()
               : QString();
}

QString CPropPageFinish::SpokenSummary() const {
    // As the page shows it, the sections' titles with their lines: without them the directory's
    // address and port were heard as if they were the exchange's. Each line ends once.
    QStringList lines;
    // Trims the line, skips it if nothing is left, and ends it with a period unless it already
    // ends with a period or colon, so a title such as "Settings:" stays as it is and "Port 389"
    // becomes "Port 389.".
    const auto add = [&lines](const QString& line) {
        QString text = line.trimmed();
        if (text.isEmpty()) {
            return;
        }
        if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char(':'))) {
            text += QLatin1Char('.');
        }
        lines.append(text);
    };
    const auto details = [&](size_t from, size_t to) {
        // Stops at summary_'s size and skips null slots, so a range past the end is harmless.
        for (size_t i = from; i < to && i < summary_.size(); ++i) {
            if (summary_[i] != nullptr) {
                add(summary_[i]->text());
            }
        }
    };
    add(Resources::String(StringId::kExternalConnectionItem));
    details(0, 4);
    details(4, 6);
    add(Resources::String(StringId::kLdapSettingsItem));
    details(6, summary_.size());
    return lines.join(QLatin1Char(' '));
}
