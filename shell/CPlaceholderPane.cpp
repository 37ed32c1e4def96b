/*
 * Each pane gets a minimum size by its kind, its stretch and site-sizing flags, and a title icon
 * for contact kinds. An optional content widget is kept below a 26-pixel title line and placed
 * again on every resize.
 */
#include "shell/CPlaceholderPane.h"

#include "resources/Resources.h"
#include "shell/PaneKind.h"

namespace {

// The panes' minimum sizes by kind.
QSize MinimumOf(int kind) {
    switch (kind) {
        case kPanePhone:
            return {300, 210};
        case kPaneSendIm:
            return {300, 300};
        default:
            return {300, 200};
    }
}

}  // namespace

CPlaceholderPane::CPlaceholderPane(int kind, QWidget* parent) : CListenerPane(kind, parent) {
    const QSize minimum = MinimumOf(kind);
    SetMinSize(minimum.width(), minimum.height());
    if (kind == kPanePhone) {
        SetStretch(false);
    }
    // The phone and history panes keep their own size when the site is resized.
    if (kind == kPanePhone || kind == kPaneHistory) {
        SetSizeFollowsSite(false);
    }
    if (IsContactKind(kind)) {
        SetTitleIcon(Resources::Image(kind == kPaneSpeedDial ? 532 : 527));
    }
}

// The content must not be null, because it is dereferenced right away.
void CPlaceholderPane::SetContent(QWidget* content) {
    content_ = content;
    content->setParent(this);
    PlaceContent();
    content->show();
}

void CPlaceholderPane::resizeEvent(QResizeEvent* event) {
    // The base class handles the resize first, so ContentRect reflects the new size.
    CConsoleWndBase::resizeEvent(event);
    PlaceContent();
}

void CPlaceholderPane::PlaceContent() {
    if (content_ == nullptr) {
        return;
    }
    // Below the title line.
    const QRect content = ContentRect().adjusted(0, 26, 0, 0);
    content_->setGeometry(content);
}
