#include "keys/KeyListDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "keys/ConsoleKeys.h"
#include "resources/Resources.h"

namespace {

constexpr int kWhatColumnIndex = 1;

// A tree lays its rows out as if no column were narrower than its text; this one measures what a
// key does at the width of its column, so that a wrapped line's row is as tall as its lines.
class ColumnWidthDelegate : public QStyledItemDelegate {
public:
    explicit ColumnWidthDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem sized(option);
        if (index.column() == kWhatColumnIndex) {
            sized.rect = QRect(0, 0, view_->columnWidth(index.column()), 1);
        }
        return QStyledItemDelegate::sizeHint(sized, index);
    }

private:
    QTreeView* view_;
};

// The widest text of a column, as an item draws it with its margins.
int WidestText(const QTreeWidget& list, int column) {
    int widest = 0;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        widest = std::max(
            widest, list.fontMetrics().horizontalAdvance(list.topLevelItem(row)->text(column)));
    }
    return widest + 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
}

}  // namespace

KeyListDialog::KeyListDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("keyListDialog");
    setWindowTitle(Resources::String(StringId::kKeyList));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName("keyList");
    list_->setAccessibleName(Resources::String(StringId::kKeyList));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels(
        {Resources::String(StringId::kKeyColumn), Resources::String(StringId::kWhatColumn)});
    for (const ConsoleKeyRow& row : ConsoleKeys()) {
        auto* item =
            new QTreeWidgetItem(list_, QStringList{KeysText(row.key), Resources::String(row.what)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // What a key does is read whole: a line too long for the column wraps at its words, and the
    // rows take the height their lines need again whenever the column's width changes.
    list_->setWordWrap(true);
    list_->setUniformRowHeights(false);
    list_->setItemDelegate(new ColumnWidthDelegate(list_));
    list_->header()->setStretchLastSection(true);
    connect(list_->header(), &QHeaderView::sectionResized, list_,
            [this] { list_->doItemsLayout(); });
    list_->setCurrentItem(list_->topLevelItem(0));
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(Resources::String(StringId::kClose), this);
    close->setObjectName("close");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // As wide as the longest line needs, where the screen has the room: each on one line.
    const int wanted = WidestText(*list_, 0) + WidestText(*list_, kWhatColumnIndex) +
                       list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                       2 * list_->frameWidth() + layout->contentsMargins().left() +
                       layout->contentsMargins().right();
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const int room = screen != nullptr ? screen->availableGeometry().width() * 9 / 10 : wanted;
    resize(std::clamp(wanted, 520, std::max(520, room)), 420);
    list_->setFocus(Qt::OtherFocusReason);
}

KeyListDialog::~KeyListDialog() = default;
