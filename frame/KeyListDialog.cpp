/*
 * Builds a dialog that lists the console's keys: a flat two-column list with one read-only row per
 * ConsoleKeys() entry, showing the keys' text and the string for what they do, plus a Close button
 * that accepts the dialog.
 */
#include "frame/KeyListDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frame/ConsoleKeys.h"
#include "resources/Resources.h"

namespace {

// String resource ids read through Resources::String for the title, both column headers and the
// button.
constexpr uint32_t kTitle = 4701;
constexpr uint32_t kKeyColumn = 4708;
constexpr uint32_t kWhatColumn = 4709;
constexpr uint32_t kClose = 4140;

}  // namespace

KeyListDialog::KeyListDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("keyListDialog");
    setWindowTitle(Resources::String(kTitle));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName("keyList");
    list_->setAccessibleName(Resources::String(kTitle));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({Resources::String(kKeyColumn), Resources::String(kWhatColumn)});
    for (const ConsoleKeyRow& row : ConsoleKeys()) {
        auto* item =
            new QTreeWidgetItem(list_, QStringList{KeysText(row.key), Resources::String(row.what)});
        // Rows are enabled and selectable only, so they can be picked but never edited or checked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The first row starts current; with no key rows topLevelItem(0) is null and nothing is
    // current.
    list_->setCurrentItem(list_->topLevelItem(0));
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(Resources::String(kClose), this);
    close->setObjectName("close");
    // As the default button, Close answers Enter while the list has focus.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(520, 420);
    list_->setFocus(Qt::OtherFocusReason);
}

KeyListDialog::~KeyListDialog() = default;
