/*
 * Builds the modal editor of one routing rule as a grid of five labelled edits above OK and
 * Cancel. The first show runs OnInitDialog once, which copies the public title and texts into the
 * window. So the caller must set them before showing it. OnOK checks the discarded-symbols box,
 * then copies all five boxes back into texts and accepts. Cancel leaves texts as the caller set
 * them.
 */
#include "setup/CChangeRouteDlg.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/Resources.h"
#include "setup/PageControls.h"
#include "setup/SetupDialogs.h"

CChangeRouteDlg::CChangeRouteDlg(const SetupDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setObjectName("routeEditor");
    setWindowTitle(Resources::String(StringId::kRouteTableTitle));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const char* names[] = {"pattern", "discardedSymbols", "prefix", "suffix", "description"};
    const StringId labels[] = {StringId::kPatternLabel, StringId::kDiscardedSymbolsLabel,
                               StringId::kPrefixLabel, StringId::kSuffixLabel,
                               StringId::kDescriptionLabel};
    for (int i = 0; i < 5; ++i) {
        // The names and labels arrays are walked in step, so boxes_ keeps the order of texts:
        // pattern, discarded symbols, prefix, suffix, description.
        boxes_[static_cast<size_t>(i)] =
            PageControls::AddEdit(grid, Resources::String(labels[i]), 1021 + i, names[i]);
    }
    QPushButton* ok = PageControls::AddOkCancel(this, layout);
    connect(ok, &QPushButton::clicked, this, &CChangeRouteDlg::OnOK);
}

CChangeRouteDlg::~CChangeRouteDlg() = default;

void CChangeRouteDlg::OnInitDialog() {
    initialized_ = true;
    setWindowTitle(title);
    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i]->setText(texts[i]);
    }
}

void CChangeRouteDlg::OnOK() {
    // The rule keeps the discarded symbols as a count: a text that is none would be stored as 0
    // and dial differently from what the operator typed. An empty box discards nothing.
    QLineEdit* discard = boxes_[1];
    const QString count = discard->text().trimmed();
    bool number = true;
    if (!count.isEmpty()) {
        // The text is trimmed first, so " 3 " passes as 3, while text such as "3a" fails the
        // whole-number parse.
        count.toInt(&number);
    }
    if (!number) {
        dialogs_.ShowMessage(this, Resources::String(StringId::kDiscardedNotWhole),
                             SetupDialogs::MessageIcon::Exclamation);
        discard->setFocus();
        discard->selectAll();
        return;
    }
    for (size_t i = 0; i < boxes_.size(); ++i) {
        texts[i] = boxes_[i]->text();
    }
    accept();
}

void CChangeRouteDlg::showEvent(QShowEvent* event) {
    // The flag makes the copy into the boxes happen on the first show only; showing again does not
    // overwrite what the operator typed.
    if (!initialized_) {
        OnInitDialog();
    }
    QDialog::showEvent(event);
}
