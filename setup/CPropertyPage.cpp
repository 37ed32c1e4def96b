/*
 * Base for the setup pages: a white widget with a fixed minimum size whose virtual hooks for init,
 * activation, leaving, apply, cancel and data exchange do nothing or accept by default. It reaches
 * its sheet's host and dialogs through sheet_ when it has one. UpdateData runs DoDataExchange, the
 * base OnKillActive saves through it, and ExchangeNumber and ExchangeText move a value between a
 * box and a field, refusing bad input with a message and the box refocused.
 */
#include "setup/CPropertyPage.h"

#include <QLineEdit>
#include <QTabBar>
#include <cstdint>
#include <cstdio>

#include "resources/Resources.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupHost.h"

CPropertyPage::CPropertyPage(int templateId, const QString& caption, QWidget* parent)
    : QWidget(parent), templateId_(templateId), caption_(caption) {
    setProperty("controlId", templateId);
    // Every page template is 235 x 181 dialog units; in pixels at the console's 8-point font.
    setMinimumSize(kPageWidth, kPageHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::OnInitDialog() {}

bool CPropertyPage::OnSetActive() {
    return true;
}

bool CPropertyPage::OnKillActive() {
    return UpdateData(true);
}

bool CPropertyPage::OnApply() {
    return true;
}

void CPropertyPage::OnCancel() {}

bool CPropertyPage::DoDataExchange(bool) {
    return true;
}

bool CPropertyPage::UpdateData(bool save) {
    return DoDataExchange(save);
}

void CPropertyPage::SetModified(bool modified) {
    // Without a sheet the mark goes nowhere; the pages shown keep a modified_ flag of their own as
    // well.
    if (sheet_ != nullptr) {
        sheet_->SetPageModified(this, modified);
    }
}

void CPropertyPage::SetWizardTexts(const QString& title, const QString& headerTitle,
                                   const QString& headerSubtitle) {
    title_ = title;
    headerTitle_ = headerTitle;
    headerSubtitle_ = headerSubtitle;
}

bool CPropertyPage::IsInWizard() const {
    return sheet_ != nullptr && sheet_->IsWizard();
}

SetupHost* CPropertyPage::Host() const {
    return sheet_ != nullptr ? sheet_->Host() : nullptr;
}

const SetupDialogs& CPropertyPage::Dialogs() const {
    // A page outside any sheet falls back to plainDialogs_, so its messages still appear.
    return sheet_ != nullptr ? sheet_->Dialogs() : plainDialogs_;
}

// Outside the wizard this does nothing and succeeds; in it the wizard buttons are set and the tabs
// hidden and disabled, and false means the sheet had no tab control.
bool CPropertyPage::PrepareWizardPage(int wizardButtons) {
    if (!IsInWizard()) {
        return true;
    }
    sheet_->SetWizardButtons(wizardButtons);
    QWidget* tabs = sheet_->GetTabControl();
    if (tabs == nullptr) {
        return false;
    }
    tabs->hide();
    tabs->setEnabled(false);
    return true;
}

bool CPropertyPage::ExchangeNumber(QLineEdit* box, int& value, bool save,
                                   std::optional<std::pair<int, int>> range) {
    if (!save) {
        box->setText(QString::number(value));
        return true;
    }
    const QByteArray text = box->text().toUtf8();
    long long number = 0;
    char rest = 0;
    // A number, blanks around it allowed, nothing else.
    const bool parsed = std::sscanf(text.constData(), " %lld %c", &number, &rest) == 1;
    // " 42 " reads one field and passes; "42x" also reads the x and fails; an empty box returns
    // EOF and fails. A number outside int's range fails before any range check.
    if (!parsed || number < INT32_MIN || number > INT32_MAX) {
        Dialogs().ShowMessage(this, Resources::String(StringId::kEnterInteger),
                              SetupDialogs::MessageIcon::Exclamation);
        FocusAndSelect(box);
        return false;
    }
    // The range is inclusive at both ends; on any failure value keeps what it held.
    if (range && (number < range->first || number > range->second)) {
        Dialogs().ShowMessage(
            this,
            Resources::String(StringId::kEnterIntegerBetween).arg(range->first).arg(range->second),
            SetupDialogs::MessageIcon::Exclamation);
        FocusAndSelect(box);
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool CPropertyPage::ExchangeText(QLineEdit* box, std::string& value, bool save, int maxLength) {
    if (!save) {
        box->setText(QString::fromStdString(value));
        return true;
    }
    const QString text = box->text();
    // A negative maxLength means no limit; the length counts the QString's UTF-16 units.
    if (maxLength >= 0 && text.size() > maxLength) {
        Dialogs().ShowMessage(this, Resources::String(StringId::kEnterNoMoreThan).arg(maxLength),
                              SetupDialogs::MessageIcon::Exclamation);
        FocusAndSelect(box);
        return false;
    }
    value = text.toStdString();
    return true;
}

void CPropertyPage::FocusAndSelect(QLineEdit* box) {
    box->setFocus();
    box->selectAll();
}
