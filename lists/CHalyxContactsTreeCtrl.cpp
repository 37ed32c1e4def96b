/*
 * Draws the contacts of the store's current source as a tree of name rows, each expandable into
 * its phone numbers, and handles mouse, keyboard, hover pictures and drag data for it. RebuildRows
 * lays out only the rows the list's scroll position shows, then sets the scroll bar's range and
 * page. paintEvent draws those rows and, while drawing, sets each row's clickable right edge from
 * its measured text. Keyboard state is the current contact's id plus a number index (-1 for the
 * name row), looked up again in the store on each use, so it survives relayouts. Hover timers open
 * a picture pop-up, and drag messages hand out the text or picture captured at the last press.
 */
#include "lists/CHalyxContactsTreeCtrl.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "base/WriteLog.h"
#include "contacts/CContactStore.h"
#include "controls/AccessibleRowList.h"
#include "controls/CXeScrollBarBase.h"
#include "controls/ShownText.h"
#include "controls/WindowUtilities.h"
#include "lists/CHalyxContactsList.h"
#include "lists/FromColorRef.h"
#include "lists/NumberHandOver.h"
#include "lists/ScrollRange.h"
#include "platform/Picture.h"
#include "popups/CContactInfoWnd.h"
#include "popups/PictureImage.h"
#include "resources/Resources.h"

namespace {

QFont TreeFont(int cellHeight, int weight) {
    // Arial; Liberation Sans has the same metrics.
    return FontOfCellHeight(QStringLiteral("Liberation Sans"), cellHeight, weight);
}

QRect ToQRect(const Rect& rect) {
    // Rect's right and bottom are exclusive while QRect's are inclusive: Rect{0,0,10,20} becomes a
    // QRect from (0,0) to (9,19), 10 by 20.
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

}  // namespace

CHalyxContactsTreeCtrl::CHalyxContactsTreeCtrl(CHalyxContactsList& list, QWidget* parent,
                                               const PointerSource& pointer)
    : QWidget(parent),
      list_(list),
      nameFont_(TreeFont(17, 400)),
      numberFont_(TreeFont(15, 500)),
      popup_(std::make_unique<CContactInfoWnd>()),
      timers_([this](uint32_t id) { OnTimer(id); }),
      pointer_(pointer) {
    setObjectName("ContactsTree");
    setAccessibleName(Resources::String(StringId::kContactsHover));
    setProperty("controlId", kControlId);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // A keyboard stop of its pane.
    setFocusPolicy(Qt::StrongFocus);
    // Row heights come from the height of an "X" in each font plus 4 pixels of room.
    nameLineHeight_ = QFontMetrics(nameFont_).boundingRect(QStringLiteral("X")).height() + 4;
    numberRowHeight_ = QFontMetrics(numberFont_).boundingRect(QStringLiteral("X")).height() + 4;
    defaultPicture_ = Resources::Image(kDefaultPicture);
}

CHalyxContactsTreeCtrl::~CHalyxContactsTreeCtrl() {
    // The pop-up's window is closed before the owned pop-up object is destroyed.
    if (popup_) {
        popup_->ClosePopup();
    }
}

void CHalyxContactsTreeCtrl::SetPicturePopup(std::unique_ptr<PicturePopup> popup) {
    if (popup_) {
        popup_->ClosePopup();
    }
    popup_ = std::move(popup);
}

QWidget* CHalyxContactsTreeCtrl::PopupWindow() const {
    return popup_ ? popup_->PopupWindow() : nullptr;
}

CHalyxContact* CHalyxContactsTreeCtrl::FindRow(int64_t id) const {
    for (CHalyxContact* contact : rows_) {
        // Searches only the rows laid out now, so a contact scrolled out of view is not found.
        if (static_cast<int64_t>(contact->id) == id) {
            return contact;
        }
    }
    return nullptr;
}

void CHalyxContactsTreeCtrl::OnTimer(uint32_t id) {
    if (id == kTimerPointerWatch) {
        hover_.OnWatchTimer();
    } else if (id == kTimerHover) {
        // The hover state's timer answer names the row, if any, whose picture is due.
        ShowPicture(hover_.OnHoverTimer(!hoverPopups_));
    }
}

void CHalyxContactsTreeCtrl::ShowPicture(std::optional<int64_t> row) {
    const CHalyxContact* contact = row ? FindRow(*row) : nullptr;
    // Every path that shows nothing makes hover_ forget the row.
    if (contact == nullptr || !contact->picture) {
        hover_.Forget();
        return;
    }
    if (!popup_) {
        // Nothing to show it in.
        hover_.Forget();
        return;
    }
    const QImage picture = ImageFromPicture(*contact->picture);
    // At the picture's bottom-right corner, raised so the picture ends above the list's bottom.
    QPoint anchor = mapToGlobal(QPoint(contact->pictureRect.right, contact->pictureRect.bottom));
    // The highest allowed top for the picture: with the list's bottom at screen y 800 and a
    // picture 96 high, an anchor below 704 is raised to 704.
    const int lowest = list_.mapToGlobal(QPoint(0, list_.height())).y() - picture.height();
    if (lowest < anchor.y()) {
        anchor.setY(lowest);
    }
    // A failed show is logged and the hover forgotten.
    if (!popup_->ShowRecord(this, TargetHandle(), picture, anchor)) {
        WriteLog("FAILED to create contact info\n");
        hover_.Forget();
    }
}

int CHalyxContactsTreeCtrl::ContactRowHeight() const {
    return ::ContactRowHeight(list_.Kind(), nameLineHeight_);
}

ContactsTreeMetrics CHalyxContactsTreeCtrl::Metrics() const {
    return ContactsTreeMetrics{ContactRowHeight(), numberRowHeight_, width(), height()};
}

void CHalyxContactsTreeCtrl::RebuildRows() {
    // Rows and total are reset first, so with no store the tree is empty and the bar is left as it
    // was.
    rows_.clear();
    total_ = 0;
    CContactStore* store = list_.Store();
    CXeScrollBarBase* bar = list_.ScrollBar();
    if (store == nullptr) {
        return;
    }
    // Layout starts at the bar's position, so only the rows for that scroll position get
    // rectangles.
    const int offset = bar != nullptr ? bar->GetPos() : 0;
    ContactsTreeRows laid =
        LayoutContactsTree(ContactsTreeSource(*store, list_.FilterActive()), offset, Metrics());
    rows_ = std::move(laid.rows);
    total_ = laid.total;
    // Listeners hear of the new rows even when no bar follows.
    NotifyRowsChanged(this);
    if (bar == nullptr) {
        return;
    }
    const ScrollRange range = ComputeScrollRange(height(), total_, ContactRowHeight(), true);
    // When everything fits, the bar hides and its position returns to 0, so a later layout starts
    // at the top.
    if (!range.visible) {
        bar->hide();
        bar->SetPos(0, true);
        return;
    }
    ScrollInfo info;
    // Only range and page are set; the bar's position is kept.
    info.mask = ScrollInfo::kRange | ScrollInfo::kPage;
    info.max = range.maximum;
    info.page = static_cast<uint32_t>(range.page);
    bar->SetScrollInfo(info, true);
    if (!bar->isVisible()) {
        bar->show();
    }
}

std::string CHalyxContactsTreeCtrl::TakeDragText() {
    // Taking the drag text switches hover pictures off until the drag is aborted or refused.
    hoverPopups_ = false;
    return dragText_;
}

int64_t CHalyxContactsTreeCtrl::OnDragDropMessage(const DragDropMessage& message) {
    if (message.code == UM_DD_DRAGTEXTALLOW) {
        return AllowTextDrag() ? 1 : 0;
    }
    if (message.code == UM_DD_DRAGPICTUREALLOW) {
        return AllowPictureDrag() ? 1 : 0;
    }
    // On drag enter, text wins over a picture; with neither, the drag is refused.
    if (message.code == UM_DD_DRAGENTER && message.record != nullptr) {
        std::string text = TakeDragText();
        if (!text.empty()) {
            message.record->payload = std::make_unique<CDragDropText>(std::move(text));
        } else if (!dragPicture_.isNull()) {
            message.record->payload = std::make_unique<CDragDropPicture>(dragPicture_);
        } else {
            // No drag follows, so no abort would switch the pop-ups on again.
            hoverPopups_ = true;
            return 0;
        }
        return 1;
    }
    if (message.code == UM_DD_DRAGABORT) {
        hoverPopups_ = true;
    }
    return 0;
}

void CHalyxContactsTreeCtrl::paintEvent(QPaintEvent* /*event*/) {
    // Painting goes to an off-screen image of at least 1x1, then onto the widget in one call; with
    // WA_OpaquePaintEvent set, the white fill must cover everything.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const bool pictures = list_.Kind() == 1 || list_.Kind() == 2;
    // Without a default picture the text still leaves 32 pixels of room.
    const int pictureWidth = defaultPicture_.isNull() ? 32 : defaultPicture_.width();
    for (CHalyxContact* contact : rows_) {
        painter.setFont(nameFont_);
        const QFontMetrics nameMetrics(nameFont_);
        const QString name = ShownOneLine(contact->displayName, CharsForWidth(width())).Text();
        Rect& row = contact->displayNameRect;
        // The clickable part of the row ends after the text.
        row.right =
            std::min(width(), row.left + nameMetrics.horizontalAdvance(name) + pictureWidth + 5);
        painter.setPen(FromColorRef(contact->displayNameColour));
        int textLeft = row.left + 5;
        if (pictures) {
            QImage picture = defaultPicture_;
            // A loaded picture shows as its thumbnail, or else scaled to 32x32; otherwise the
            // default picture shows.
            if (contact->pictureLoaded != 0) {
                if (contact->thumbnail) {
                    picture = ImageFromPicture(*contact->thumbnail);
                } else if (contact->picture) {
                    picture = ImageFromPicture(*contact->picture).scaled(32, 32);
                }
            }
            if (!picture.isNull()) {
                // Pictures sit on the row's bottom edge.
                painter.drawImage(row.left, row.bottom - picture.height(), picture);
            }
            textLeft = row.left + pictureWidth + 5;
        }
        const QRect text(QPoint(textLeft, row.top), QPoint(width() - 1, row.bottom - 1 - 5));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                         nameMetrics.elidedText(name, Qt::ElideRight, text.width()));
        // A collapsed contact draws only its name row.
        if (contact->expanded == 0) {
            continue;
        }
        painter.setFont(numberFont_);
        const QFontMetrics numberMetrics(numberFont_);
        int labelColumn = 0;
        std::vector<QString> captions;
        // All captions are measured first, so a contact's numbers line up after the widest caption
        // plus 5 pixels.
        for (const PhoneEntry& entry : contact->phoneEntries) {
            captions.push_back(
                ShownOneLine(ContactNumberCaption(entry.label), CharsForWidth(width())).Text());
            labelColumn = std::max(labelColumn, numberMetrics.horizontalAdvance(captions.back()));
        }
        labelColumn += 5;
        for (size_t i = 0; i < contact->phoneEntries.size(); ++i) {
            PhoneEntry& entry = contact->phoneEntries[i];
            const QString number = ShownNumber(entry.number, CharsForWidth(width())).Text();
            // The number row's clickable right edge ends after the number's text, capped at the
            // widget width.
            entry.rect.right = std::min(
                width(), entry.rect.left + labelColumn + numberMetrics.horizontalAdvance(number));
            painter.setPen(FromColorRef(entry.colour));
            const QRect rect = ToQRect(entry.rect);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             captions[i]);
            const QRect numberRect(rect.left() + labelColumn, rect.top(),
                                   std::max(0, width() - rect.left() - labelColumn), rect.height());
            painter.drawText(numberRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             numberMetrics.elidedText(number, Qt::ElideRight, numberRect.width()));
        }
    }
    if (hasFocus() && currentContact_) {
        // The keyboard's row, framed in the lists' selection colour.
        for (const CHalyxContact* contact : rows_) {
            if (contact->id != *currentContact_) {
                continue;
            }
            // The frame falls on a number row only for an expanded contact with a valid index;
            // otherwise it falls on the name row.
            const bool onNumber = currentNumber_ >= 0 && contact->expanded != 0 &&
                                  currentNumber_ < static_cast<int>(contact->phoneEntries.size());
            Rect row = onNumber ? contact->phoneEntries[static_cast<size_t>(currentNumber_)].rect
                                : contact->displayNameRect;
            // The frame spans the full width, unlike the row's clickable edge.
            row.right = width();
            painter.setPen(QColor(160, 224, 198));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(ToQRect(row).adjusted(0, 0, -1, -1));
        }
    }
    painter.end();
    QPainter(this).drawImage(0, 0, image);
}

// Searches the whole source, not only the laid-out rows, so the current contact is found even when
// scrolled away; index gives its position, and equals the count when it is not found.
CHalyxContact* CHalyxContactsTreeCtrl::Current(size_t& index) const {
    const CContactStore* store = list_.Store();
    if (store == nullptr || !currentContact_) {
        return nullptr;
    }
    const size_t count = ContactsTreeSourceSize(*store, list_.FilterActive());
    for (index = 0; index < count; ++index) {
        CHalyxContact* contact = ContactsTreeSourceAt(*store, list_.FilterActive(), index);
        if (contact != nullptr && contact->id == *currentContact_) {
            return contact;
        }
    }
    return nullptr;
}

void CHalyxContactsTreeCtrl::SetOpen(CHalyxContact& contact, bool open) {
    // No change means no relayout and no notice.
    if ((contact.expanded != 0) == open) {
        return;
    }
    contact.expanded = open ? 1 : 0;
    if (!open) {
        // Collapsed numbers lose their rectangles, so no old hit areas remain.
        for (PhoneEntry& entry : contact.phoneEntries) {
            entry.rect = Rect{};
        }
    }
    RebuildRows();
    // The layout runs again when NeedsSecondLayoutPass asks for it, as it also does after a press
    // that toggled a contact.
    if (NeedsSecondLayoutPass(rows_, ContactRowHeight(), height())) {
        RebuildRows();
    }
    TellOpened(contact);
}

void CHalyxContactsTreeCtrl::TellOpened(const CHalyxContact& contact) {
    NotifyRowExpansion(this, static_cast<int64_t>(contact.id));
    if (openedListener_) {
        openedListener_(contact.expanded != 0);
    }
}

void CHalyxContactsTreeCtrl::ShowCurrent() {
    size_t index = 0;
    const CHalyxContact* current = Current(index);
    const CContactStore* store = list_.Store();
    CXeScrollBarBase* bar = list_.ScrollBar();
    if (current != nullptr && store != nullptr && bar != nullptr) {
        // Where the row lies with the tree scrolled to its top.
        int top = 0;
        for (size_t i = 0; i < index; ++i) {
            const CHalyxContact* before = ContactsTreeSourceAt(*store, list_.FilterActive(), i);
            top += ContactRowHeight();
            if (before != nullptr && before->expanded != 0) {
                top += NumberRowHeight() * static_cast<int>(before->phoneEntries.size());
            }
        }
        int rowHeight = ContactRowHeight();
        // On a number row, the top moves past the name row and the earlier numbers.
        if (currentNumber_ >= 0) {
            top += ContactRowHeight() + NumberRowHeight() * currentNumber_;
            rowHeight = NumberRowHeight();
        }
        const int offset = bar->GetPos();
        int to = offset;
        // Scrolls only as far as needed: up to the row's top when it is above the view, or down
        // until its bottom meets the view's bottom when it is below.
        if (top < offset) {
            to = top;
        } else if (top + rowHeight > offset + height()) {
            to = top + rowHeight - height();
        }
        if (to != offset) {
            // The thumb-position code moves the bar to that pixel offset and refreshes the list.
            list_.OnVScroll(SB_THUMBPOSITION, to);
        }
    }
    update();
}

void CHalyxContactsTreeCtrl::keyPressEvent(QKeyEvent* event) {
    CContactStore* store = list_.Store();
    const size_t count =
        store != nullptr ? ContactsTreeSourceSize(*store, list_.FilterActive()) : 0;
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    size_t index = 0;
    CHalyxContact* current = Current(index);
    // The state before the key is kept for the notice sent after the move.
    const std::optional<uint64_t> contactBefore =
        current != nullptr ? currentContact_ : std::nullopt;
    const int numberBefore = CurrentNumber();
    // moveTo expects an index inside the source; when moving up onto an expanded contact, it lands
    // on that contact's last number.
    const auto moveTo = [this, store](size_t to, bool lastNumber) {
        CHalyxContact* contact = ContactsTreeSourceAt(*store, list_.FilterActive(), to);
        currentContact_ = contact->id;
        currentNumber_ = lastNumber && contact->expanded != 0
                             ? static_cast<int>(contact->phoneEntries.size()) - 1
                             : -1;
    };
    const int key = event->key();
    if (current == nullptr) {
        // The keyboard starts at the first contact, whatever the key.
        moveTo(0, false);
        ShowCurrent();
        TellKeyboardRow(contactBefore, numberBefore);
        event->accept();
        return;
    }
    // The number count is 0 when collapsed, so Down moves straight to the next contact.
    const int numbers = current->expanded != 0 ? static_cast<int>(current->phoneEntries.size()) : 0;
    switch (key) {
        case Qt::Key_Down:
            if (currentNumber_ + 1 < numbers) {
                ++currentNumber_;
            } else if (index + 1 < count) {
                moveTo(index + 1, false);
            }
            break;
        case Qt::Key_Up:
            if (currentNumber_ >= 0) {
                // From the first number, Up goes to -1, the name row.
                --currentNumber_;
            } else if (index > 0) {
                moveTo(index - 1, true);
            }
            break;
        case Qt::Key_Home:
            moveTo(0, false);
            break;
        case Qt::Key_End:
            moveTo(count - 1, true);
            break;
        case Qt::Key_Right:
            SetOpen(*current, true);
            break;
        case Qt::Key_Left:
            // Collapsing moves the keyboard back to the name row first.
            currentNumber_ = -1;
            SetOpen(*current, false);
            break;
        case Qt::Key_Space:
            currentNumber_ = -1;
            SetOpen(*current, current->expanded == 0);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            std::string number;
            if (currentNumber_ >= 0 && currentNumber_ < numbers) {
                number = current->phoneEntries[static_cast<size_t>(currentNumber_)].number;
            } else {
                // The name row calls what a press on the name offers to drag: the default number.
                number = ContactDefaultNumber(*current);
            }
            CallNumber(list_.MainWindow(), number);
            break;
        }
        // Other keys go to QWidget without a move, scroll or notice.
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
    ShowCurrent();
    TellKeyboardRow(contactBefore, numberBefore);
}

int CHalyxContactsTreeCtrl::CurrentNumber() const {
    size_t index = 0;
    const CHalyxContact* current = Current(index);
    // Returns -1 whenever the index does not point at a shown number, including for a collapsed or
    // missing contact.
    return current != nullptr && current->expanded != 0 && currentNumber_ >= 0 &&
                   currentNumber_ < static_cast<int>(current->phoneEntries.size())
               ? currentNumber_
               : -1;
}

void CHalyxContactsTreeCtrl::TellKeyboardRow(std::optional<uint64_t> contactBefore,
                                             int numberBefore) {
    const auto key = [](std::optional<uint64_t> id) {
        return id ? std::optional(static_cast<int64_t>(*id)) : std::nullopt;
    };
    size_t index = 0;
    // A current id that the source no longer holds is reported as none.
    const std::optional<uint64_t> now = Current(index) != nullptr ? currentContact_ : std::nullopt;
    NotifyKeyboardRow(this, key(contactBefore), numberBefore, key(now), CurrentNumber());
}

bool CHalyxContactsTreeCtrl::SelectContact(std::optional<uint64_t> id) {
    const CContactStore* store = list_.Store();
    size_t index = 0;
    const std::optional<uint64_t> before =
        Current(index) != nullptr ? currentContact_ : std::nullopt;
    const int numberBefore = CurrentNumber();
    // An id not in the source leaves the state alone and returns false; no id at all clears the
    // keyboard row.
    if (id) {
        const size_t count =
            store != nullptr ? ContactsTreeSourceSize(*store, list_.FilterActive()) : 0;
        bool found = false;
        for (size_t i = 0; i < count && !found; ++i) {
            const CHalyxContact* contact = ContactsTreeSourceAt(*store, list_.FilterActive(), i);
            found = contact != nullptr && contact->id == *id;
        }
        if (!found) {
            return false;
        }
    }
    currentContact_ = id;
    currentNumber_ = -1;
    ShowCurrent();
    TellKeyboardRow(before, numberBefore);
    return true;
}

void CHalyxContactsTreeCtrl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    size_t index = 0;
    const CContactStore* store = list_.Store();
    // Only focus that does not come from the mouse gives the first contact the keyboard row.
    if (Current(index) == nullptr && store != nullptr &&
        ContactsTreeSourceSize(*store, list_.FilterActive()) > 0 &&
        event->reason() != Qt::MouseFocusReason) {
        // The widget's focus notice that follows names this row as the one with the keyboard.
        currentContact_ = ContactsTreeSourceAt(*store, list_.FilterActive(), 0)->id;
        currentNumber_ = -1;
    }
    update();
}

void CHalyxContactsTreeCtrl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void CHalyxContactsTreeCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The row layout depends on the widget's size, so every resize lays it out again.
    RebuildRows();
}

// The tree keeps its mouse input: passed on, a press would start dragging the pane around it.
void CHalyxContactsTreeCtrl::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    hover_.Reset();
    const QPoint point = event->position().toPoint();
    const ContactsTreePress press = PressContactsTree(rows_, point.x(), point.y());
    // The press's drag text and picture are held until release, for a drag that starts in between.
    dragText_ = press.dragText;
    dragPicture_ = press.dragPicture != nullptr ? ImageFromPicture(*press.dragPicture) : QImage();
    // A press that toggled a contact is laid out as in SetOpen, then notified and repainted.
    if (press.toggled) {
        RebuildRows();
        if (NeedsSecondLayoutPass(rows_, ContactRowHeight(), height())) {
            RebuildRows();
        }
        TellOpened(*press.pressed);
        update();
    }
}

void CHalyxContactsTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // Release drops the captured drag data, so a drag without a new press has nothing to offer.
    dragText_.clear();
    dragPicture_ = QImage();
    event->accept();
}

void CHalyxContactsTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // The number under the point, possibly empty, is handed over.
    HandOverNumber(list_.MainWindow(), ContactNumberAt(rows_, point.x(), point.y()));
    event->accept();
}

void CHalyxContactsTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    setCursor(ContactHandAt(rows_, point.x(), point.y()) ? Qt::PointingHandCursor
                                                         : Qt::ArrowCursor);
    event->accept();
    std::optional<int64_t> under;
    if (const CHalyxContact* contact = ContactPictureAt(rows_, point.x(), point.y())) {
        under = static_cast<int64_t>(contact->id);
    }
    // hoverPopups_ is false from TakeDragText until a drag abort or a refused drag enter.
    if (!hoverPopups_) {
        // While a drag from the tree runs no picture opens.
        if (Hover().Row()) {
            hover_.Reset();
        }
        return;
    }
    // Only a point on a contact's picture counts as hovering a row.
    hover_.OnMove(under, false);
}

void CHalyxContactsTreeCtrl::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover_.OnLeave();
}

void CHalyxContactsTreeCtrl::wheelEvent(QWheelEvent* event) {
    // Wheel turns go to the list, which owns the scroll bar.
    list_.Wheel(event->angleDelta().y());
    event->accept();
}
