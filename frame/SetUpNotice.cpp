/*
 * Builds the not-set-up notice: a word-wrapped plain-text line and a centred button that runs the
 * settings callback. The widget keeps itself centred over its parent area by filtering the area's
 * resize events and placing itself again.
 */
#include "frame/SetUpNotice.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "resources/Resources.h"

namespace {}  // namespace

SetUpNotice::SetUpNotice(QWidget* area, std::function<void()> openSettings)
    : QWidget(area), openSettings_(std::move(openSettings)) {
    setObjectName("setUpNotice");
    line_ = new QLabel(Resources::String(StringId::kNotSetUp), this);
    line_->setObjectName("setUpNoticeLine");
    line_->setTextFormat(Qt::PlainText);
    line_->setWordWrap(true);
    line_->setAlignment(Qt::AlignCenter);
    button_ = new QPushButton(Resources::String(StringId::kOpenSettings), this);
    button_->setObjectName("setUpNoticeButton");
    connect(button_, &QPushButton::clicked, this, [this] {
        // An empty callback leaves the button doing nothing.
        if (openSettings_) {
            openSettings_();
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line_);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    // The filter recentres the notice on each resize of the area; Place sets the first position
    // here.
    area->installEventFilter(this);
    Place();
}

SetUpNotice::~SetUpNotice() = default;

void SetUpNotice::SayUnread(bool unread) {
    // The new text can change the wrapped height, so the notice is placed again.
    line_->setText(Resources::String(unread ? StringId::kSettingsUnreadable : StringId::kNotSetUp));
    Place();
}

bool SetUpNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        Place();
    }
    return QWidget::eventFilter(watched, event);
}

void SetUpNotice::Place() {
    const QWidget* area = parentWidget();
    // As wide as a line of the text allows, never wider than the area less a margin.
    constexpr int kMargin = 20;
    // Example: an area 300 wide gives 260, an area 1000 wide is capped at 420, and an area under
    // 40 wide gives 0.
    const int width = std::max(0, std::min(area->width() - 2 * kMargin, 420));
    // Uses the layout's height for that width when it reports one, else the size hint's height.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((area->width() - width) / 2, (area->height() - height) / 2, width, height);
    // Keeps the notice above the card area's other children.
    raise();
}
