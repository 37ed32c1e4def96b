/*
 * Draws a pop-up keypad whose key list and picture live in one static shared by every pad. The
 * first constructor fills the keys, the first Create loads the picture, and the last destructor
 * drops the picture but keeps the keys. Create has to come first, because it sets the owner and
 * the picture that size and paint the pad. A press marks the key under the pointer. A release over
 * a still-marked key posts its character to the owner, or hides the pad for the close mark, and
 * then every mark is cleared.
 */
#include "dialer/CDialPadWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

#include "desktop/SpokenNotice.h"
#include "resources/Resources.h"

namespace {

constexpr int kKeyWidth = 39;
constexpr int kKeyHeight = 28;
// Ids run row by row, so each id indexes kKeyCharacters; for example, id 4 is at column 54, row
// 46, and types '5'.
constexpr int kColumns[] = {11, 54, 97};
constexpr int kRows[] = {14, 46, 78, 110};
constexpr char kKeyCharacters[] = "123456789*0#";
// The pad's size is capped at the work area less this many pixels in each direction.
constexpr int kWorkAreaMargin = 5;
// The pad came or went at the operator's key or click.
const QColor kPressedShade(7, 33, 49, 72);

// The number of pads alive is kept so that the last one can release the picture.
struct SharedPad {
    std::vector<DialPadKey> keys;
    QImage background;
    int instances = 0;
};

SharedPad& Shared() {
    static SharedPad shared;
    return shared;
}

}  // namespace

CDialPadWnd::CDialPadWnd(QWidget* parent) : CPopupInfoWnd(parent) {
    setAccessibleName(Resources::String(StringId::kDialPad));
    setAccessibleDescription(Resources::String(StringId::kDialPadKeys));
    setWindowTitle(accessibleName());
    SetKind(kDialPad);
    SetAnimation(3, 10, 200);
    SharedPad& shared = Shared();
    ++shared.instances;
    // Only the first pad ever made builds the keys, and they outlive every pad.
    if (shared.keys.empty()) {
        int id = 0;
        for (int y : kRows) {
            for (int x : kColumns) {
                shared.keys.push_back(
                    {QRect(x, y, kKeyWidth, kKeyHeight), id, kKeyCharacters[id], 0});
                ++id;
            }
        }
        // The close mark is an 8 x 8 square at the top right, with no character.
        shared.keys.push_back({QRect(128, 5, 8, 8), kCloseMarkId, 0, 0});
    }
    setCursor(Qt::ArrowCursor);
}

CDialPadWnd::~CDialPadWnd() {
    SharedPad& shared = Shared();
    if (--shared.instances == 0) {
        shared.background = QImage();
    }
}

std::vector<DialPadKey>& CDialPadWnd::Keys() {
    return Shared().keys;
}

const QImage& CDialPadWnd::SharedBackground() {
    return Shared().background;
}

int CDialPadWnd::InstanceCount() {
    return Shared().instances;
}

QImage CDialPadWnd::LoadPicture() const {
    return Resources::Image(kPictureId);
}

QSize CDialPadWnd::PictureSize() {
    const QImage& background = Shared().background;
    return background.isNull() ? kFallbackSize : background.size();
}

bool CDialPadWnd::Create(QWidget* ownerWindow, TargetHandle owner, const QPoint& at) {
    SetOwner(ownerWindow, std::move(owner));
    SharedPad& shared = Shared();
    // A failed load leaves the picture null, so each later Create tries again.
    if (shared.background.isNull()) {
        shared.background = LoadPicture();
    }
    return Show(at, false) != 0;
}

void CDialPadWnd::TellShown(bool shown) {
    // The pad shows without the keyboard, which stays in the pane: a reader would not notice it
    // come or go.
    SpokenNotice::Announce(
        Owner(), Resources::String(shown ? StringId::kDialPadShown : StringId::kDialPadHidden),
        shown ? Resources::String(StringId::kDialPadKeys) : QString());
}

// Pulls the point into the work area and then shifts it back by the size. For example, with work
// area 0,0 1920 x 1040, a 150 x 150 picture and the point (1850, 100), x becomes min(1850, 1770) =
// 1770.
int CDialPadWnd::Place(const QPoint& at, int, const QSize&) {
    const QRect work = WorkAreaAt(at);
    const QSize picture = PictureSize();
    const QSize size(std::min(picture.width(), work.width() - kWorkAreaMargin),
                     std::min(picture.height(), work.height() - kWorkAreaMargin));
    const int workRight = work.left() + work.width();
    const int workBottom = work.top() + work.height();
    QPoint topLeft(std::max(at.x(), work.left()), std::max(at.y(), work.top()));
    topLeft.setX(std::min(topLeft.x(), workRight - size.width()));
    topLeft.setY(std::min(topLeft.y(), workBottom - size.height()));
    ShowAt(topLeft, size);
    return 1;
}

void CDialPadWnd::GetContentSize(QSize& size) {
    size = PictureSize();
}

void CDialPadWnd::DrawBackground(QPainter& painter, const QRect& rect) {
    const QImage& background = Shared().background;
    if (background.isNull()) {
        painter.fillRect(rect, QColor(255, 0, 0));
        return;
    }
    painter.drawImage(QPoint(0, 0), background);
}

void CDialPadWnd::DrawContent(QPainter& painter) {
    // A key held down looks pressed in: its face shaded over the picture.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const DialPadKey& key : Keys()) {
        // Only the telephone keys get the shade; the close mark never does.
        if (key.pressed == 0 || key.id == kCloseMarkId) {
            continue;
        }
        QPainterPath face;
        // The half-pixel inset keeps the antialiased edge inside the key's rectangle.
        face.addRoundedRect(QRectF(key.rect).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(face, kPressedShade);
    }
    painter.restore();
}

void CDialPadWnd::OnHideTimeout(int) {
    SetAnimated(true);
}

void CDialPadWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The key rectangles do not overlap, so at most one key is marked.
    for (DialPadKey& key : Keys()) {
        if (key.rect.contains(at)) {
            key.pressed = 1;
        }
    }
    update();
    CPopupInfoWnd::mousePressEvent(event);
}

void CDialPadWnd::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    bool close = false;
    for (DialPadKey& key : Keys()) {
        // A key counts only if it was pressed and released over the same key: pressing 5 and
        // releasing over 6 posts nothing.
        if (!key.rect.contains(at) || key.pressed == 0) {
            continue;
        }
        key.pressed = 0;
        if (key.id == kCloseMarkId) {
            close = true;
        } else {
            // The character is sent as an unsigned byte, and the dialer masks wParam back to one
            // byte.
            OwnerTarget().Post(WM_DIALPAD_KEY, static_cast<unsigned char>(key.character), 0);
        }
    }
    // Every mark is cleared, so a press that slid off its key does not stay shaded.
    for (DialPadKey& key : Keys()) {
        key.pressed = 0;
    }
    update();
    if (close) {
        hide();
    }
    CPopupInfoWnd::mouseReleaseEvent(event);
}

void CDialPadWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The close mark also gets the hand cursor.
    const bool overKey = std::any_of(Keys().begin(), Keys().end(), [&at](const DialPadKey& key) {
        return key.rect.contains(at);
    });
    setCursor(overKey ? Qt::PointingHandCursor : Qt::ArrowCursor);
    CPopupInfoWnd::mouseMoveEvent(event);
}
