/*
 * Draws and drives one watched phone's card in the card list. RenderInto paints off-screen images:
 * content_, plus a white-backed blink_ while ringing. For content_ it also records the tip,
 * talk-time, call-count, thumbnail and icon areas that the handlers test. paintEvent only copies
 * one of the two images. Every timer reports to OnTimer, which runs the slide, the blink, the
 * talk-time refresh, the delayed queue pop-up and the edge auto-scroll. A left-button drag moves
 * the card inside the list, and the release swaps it, runs a drop request or slides it home.
 */
#include "views/CHalyxCard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QToolTip>
#include <algorithm>

#include "base/WriteLog.h"
#include "calls/watch/ExtensionType.h"
#include "calls/watch/QueueCallerMap.h"
#include "calls/watch/WatchedPhone.h"
#include "platform/qt/Pointer.h"
#include "resources/ArtTable.h"
#include "resources/Resources.h"
#include "shell/CPopupInfoWnd.h"
#include "shell/MenuModel.h"
#include "shell/PlainToolTip.h"
#include "store/HudConfig.h"
#include "store/PresenceStatusList.h"
#include "views/CCardListCtrl.h"
#include "views/CQueueInfoWnd.h"
#include "views/CardActions.h"
#include "views/CardDialogs.h"
#include "views/CardMenus.h"
#include "views/CardRequests.h"
#include "views/PictureImage.h"

// Shared by all cards: the menu command of the own phone's current status. SetPresence sets it,
// and the status menu receives it.
int CHalyxCard::OwnStatusCommand = 0;
// Shared by all cards. It starts at 7, the same mark that keeps mousePressEvent from dragging the
// own card, until a presence change resets it.
int CHalyxCard::OwnPresenceOffline = 7;

namespace {

constexpr QRgb kTextColour = qRgb(7, 33, 49);

// The two card themes: where the parts of a card go and its outline.
struct CardTheme {
    // Pixel positions: the icon's left edge and bottom, the text's right edge, the arrow's top,
    // the idle name's top, the header texts' left, top and right, the call lines' top and the
    // picture's left edge.
    int iconLeft, iconBottom, textRight, arrowTop, detailTop, headerLeft, headerTop, headerRight,
        callTop, pictureLeft;
    // A closed polygon whose first point is repeated at the end.
    std::vector<QPoint> outline;
};

const CardTheme& Theme(int cardType) {
    static const CardTheme kStyle1{15,
                                   100,
                                   132,
                                   25,
                                   30,
                                   30,
                                   1,
                                   120,
                                   35,
                                   8,
                                   {{5, 25},
                                    {25, 10},
                                    {125, 10},
                                    {142, 25},
                                    {142, 86},
                                    {134, 96},
                                    {120, 102},
                                    {114, 104},
                                    {30, 104},
                                    {15, 98},
                                    {5, 85},
                                    {5, 25}}};
    static const CardTheme kStyle2{
        15,
        102,
        132,
        25,
        30,
        12,
        1,
        130,
        35,
        8,
        {{3, 10}, {142, 10}, {142, 94}, {135, 103}, {10, 103}, {3, 96}, {3, 10}}};
    // Type 0 selects the first style, and any other value selects the second.
    return cardType == 0 ? kStyle1 : kStyle2;
}

QPainterPath OutlinePath(const CardTheme& theme) {
    QPolygon outline;
    for (const QPoint& point : theme.outline) {
        outline << point;
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    return path;
}

// The drawn frame: the outline with a tab above it that carries the header texts, which start
// above the outline's top edge.
constexpr int kHeaderBandHeight = 19;
QPainterPath FramePath(const CardTheme& theme) {
    // The tab starts at the outline's first x or 8 px left of the header texts, whichever is
    // further right. In style 1 that is max(5, 30 - 8) = 22, and in style 2 it is max(3, 12 - 8) =
    // 4. The tab is 25 px high with 6 px corners.
    const int left = std::max(theme.outline.front().x(), theme.headerLeft - 8);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(left, 0, kCardWidth - 4 - left, kHeaderBandHeight + 6), 6, 6);
    // Merging the two shapes into one path means the stroke draws a single outer edge, not the
    // line where the tab overlaps the outline.
    return OutlinePath(theme).united(tab).simplified();
}

QFont CardFont(const char* family, int pixels, bool bold = false) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
// Tahoma and Arial at the card's point sizes on a 96 DPI screen.
QFont Tahoma(double points) {
    // Pixels are points × 96/72, rounded by adding 0.5 before truncation. For example, 8 pt gives
    // 10.67 → 11 px, and 9 pt gives 12.5 → 13 px.
    return CardFont("DejaVu Sans", static_cast<int>(points * 96 / 72 + 0.5));
}
QFont Arial(double points) {
    return CardFont("Liberation Sans", static_cast<int>(points * 96 / 72 + 0.5));
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CHalyxCard::CHalyxCard(CCardListCtrl& list, int cardNumber, QWidget* parent)
    : QWidget(parent),
      list_(list),
      cardNumber_(cardNumber),
      timers_([this](uint32_t id) { OnTimer(id); }) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // A press on a card leaves the focus where it is (the number being typed keeps it); keys
    // reach a card only while it is dragged, and cancel the drag.
    setFocusPolicy(Qt::NoFocus);
    resize(kCardWidth, kCardHeight);
}

CHalyxCard::~CHalyxCard() {
    // The shared queue pop-up must not report to, or stay open for, a card that is gone.
    if (list_.QueuePopupCard() == this) {
        list_.QueuePopup().Close();
        list_.SetQueuePopupCard(nullptr);
    }
}

std::string CHalyxCard::Number() const {
    return phone_ != nullptr ? phone_->number : std::string();
}

bool CHalyxCard::IsOwnCard() const {
    return phone_ != nullptr && phone_->ownPhone != 0;
}

void CHalyxCard::InitCard() {
    // blink_ starts as a copy of content_, so paintEvent has an image to draw before the phone
    // ever rings.
    content_ = QImage(kCardWidth, kCardHeight, QImage::Format_RGB32);
    blink_ = content_;
    RenderCard();
}

void CHalyxCard::SetTip(Area area, const QString& text) {
    tipTexts_[static_cast<size_t>(area)] = text;
}

// content_ is created here when InitCard has not run. blink_ is repainted only while the phone
// rings, so at other times it keeps its last picture; it is shown only while blinkPhase_ is on.
void CHalyxCard::RenderCard(const QImage* glow) {
    if (content_.isNull()) {
        content_ = QImage(kCardWidth, kCardHeight, QImage::Format_RGB32);
    }
    RenderInto(content_, false, glow);
    if (phone_ != nullptr) {
        // The accessible name follows each render, so it tracks renames and number changes.
        setAccessibleName(Text(phone_->number + " " + phone_->displayName));
        const CardCallState state = GetCardCallState(*phone_);
        if (state.state == kPhoneRing) {
            blink_ = QImage(kCardWidth, kCardHeight, QImage::Format_RGB32);
            RenderInto(blink_, true, nullptr);
        }
    }
}

void CHalyxCard::RenderInto(QImage& image, bool white, const QImage* glow) {
    const CardEnvironment& env = list_.Environment();
    const int cardType = env.config != nullptr ? env.config->cardType : 0;
    const CardTheme& theme = Theme(cardType);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect client(0, 0, kCardWidth, kCardHeight);
    // Only the pass into content_ resets and records the tip areas and texts, so the white blink
    // pass never overwrites what the tool tips and hover tests read.
    const bool full = &image == &content_;
    if (full) {
        tipAreas_ = {};
        tipTexts_ = {};
    }

    const WatchedPhone empty;
    // A card without a phone is drawn from a default WatchedPhone, so all the fields below can be
    // read without null checks.
    const WatchedPhone& phone = phone_ != nullptr ? *phone_ : empty;
    const bool own = phone.ownPhone != 0;
    const CardCallState state = GetCardCallState(phone);
    const int colourIndex =
        env.config != nullptr ? CardColourIndex(*env.config, phone.type, own) : 6;
    const CardColourPair colours = GetCardColour(colourIndex);

    // 1. Background.
    if (glow != nullptr && !white) {
        // The glow is cropped from (7,7) and drawn at (-3,-3), so the glow's pixel (10,10) lands
        // on the card's corner and a 3 px rim overhangs each side.
        painter.drawImage(QPoint(-3, -3), *glow, QRect(7, 7, kCardWidth + 6, kCardHeight + 6));
    } else if (regionApplied_ && !white && CardBorderKey(phone.type, false) != nullptr) {
        QLinearGradient left(0, 0, 36, 0);
        left.setColorAt(0, QColor(colours.light));
        left.setColorAt(1, QColor(colours.dark));
        painter.fillRect(QRect(0, 0, 36, kCardHeight), left);
        painter.fillRect(QRect(36, 0, 73, kCardHeight), QColor(colours.dark));
        QLinearGradient right(109, 0, kCardWidth, 0);
        right.setColorAt(0, QColor(colours.dark));
        right.setColorAt(1, QColor(colours.light));
        painter.fillRect(QRect(109, 1, kCardWidth - 109, kCardHeight - 1), right);
    } else {
        painter.fillRect(client, Qt::white);
    }
    const QPainterPath outlinePath = OutlinePath(theme);
    // The blink pass skips the state gradient, so the ringing card alternates with a white body.
    if (!white) {
        const CardGradient gradient = GetCardGradient(
            phone.dialogAnswered != 0, phone.dialogSubscribed != 0, state.background);
        QLinearGradient fill(0, 0, 0, kCardHeight);
        fill.setColorAt(0, QColor(gradient.edges));
        fill.setColorAt(0.5, QColor(gradient.middle));
        fill.setColorAt(1, QColor(gradient.edges));
        painter.save();
        painter.setClipPath(outlinePath);
        painter.fillRect(client, fill);
        painter.restore();
    }
    // The same gradient lookup decides the layout, whether or not the gradient was painted.
    const bool idleLayout =
        GetCardGradient(phone.dialogAnswered != 0, phone.dialogSubscribed != 0, state.background)
            .idleLayout;

    // 2. Picture.
    if (full) {
        // Cleared before drawing, so a removed picture stops opening the picture pop-up on hover.
        thumbnailArea_ = QRect();
    }
    if (phone.type == kExtUser) {
        if (phone.thumbnail && phone.thumbnail->IsValid()) {
            const QImage thumb = ImageFromPicture(*phone.thumbnail);
            // The thumbnail is centred in a 60 px band that starts at y 19. For example, a 40 px
            // high thumbnail gets its top at 19 + (60 - 40)/2 = 29.
            const QRect area(theme.pictureLeft, 19 + (60 - thumb.height()) / 2, thumb.width(),
                             thumb.height());
            QPainterPath round;
            round.addRoundedRect(area, 2.5, 2.5);
            painter.save();
            painter.setClipPath(round);
            painter.drawImage(area.topLeft(), thumb);
            painter.restore();
            if (full) {
                thumbnailArea_ = area;
            }
        } else if (state.state == kPhoneRing || state.state == kPhoneOffHook || own) {
            painter.drawImage(QPoint(10, 25), Resources::Image(kDefaultCardPicture));
        }
    }

    // 3. Frame: the style's frame picture in the card's colour; without one that covers the
    // whole card, the theme's outline with a header band in that colour is drawn here.
    const QImage frame = Resources::Image(art::CardFrameId(cardType == 0 ? 0 : 1, colourIndex));
    // A frame image is used only when it is exactly the card's size. Any other size, including an
    // empty image, falls back to the drawn outline.
    if (frame.size() == client.size()) {
        painter.drawImage(0, 0, frame);
    } else {
        const QPainterPath framePath = FramePath(theme);
        painter.save();
        painter.setClipPath(framePath);
        QLinearGradient band(0, 0, kCardWidth, 0);
        band.setColorAt(0, QColor(colours.light));
        band.setColorAt(0.25, QColor(colours.dark));
        band.setColorAt(0.75, QColor(colours.dark));
        band.setColorAt(1, QColor(colours.light));
        painter.fillRect(QRect(0, 0, kCardWidth, kHeaderBandHeight), band);
        painter.restore();
        painter.setPen(QPen(QColor(colours.dark), 2));
        painter.drawPath(framePath);
    }
    // The presence icon is drawn only for user extensions whose presence was both answered and
    // subscribed. It is bottom-aligned on the theme's iconBottom.
    if (phone.type == kExtUser && phone.presenceAnswered != 0 && phone.presenceSubscribed != 0) {
        const QImage icon = Resources::Image(PresenceIconFor(phone.status, phone.dnd != 0));
        if (!icon.isNull()) {
            const QRect area(theme.iconLeft, theme.iconBottom - icon.height(), icon.width(),
                             icon.height());
            painter.drawImage(area.topLeft(), icon);
            // Nothing here clears iconArea_. SetPresence's repaint, the note layout and the status
            // menu all test it.
            iconArea_ = area;
        }
    }
    // Direction 0 and direction 1 each pick their own arrow image; any other value draws no arrow.
    const int arrowId = state.call.direction == 0 ? 567 : state.call.direction == 1 ? 565 : 0;
    if (arrowId != 0) {
        const QImage arrow = Resources::Image(arrowId);
        painter.drawImage(QPoint(theme.textRight - arrow.width(), theme.arrowTop), arrow);
    }
    const QString badge = QString::fromLatin1(CardBadge(phone.type));

    // 5. Names, always as plain text.
    painter.setPen(Qt::white);
    const QString name = Text(phone.displayName);
    const QString number = Text(phone.number);
    painter.setFont(badge.isEmpty() ? Tahoma(8) : Tahoma(9));
    // Without a badge, the right header shows the number in 8 pt. With a badge, it shows the badge
    // in 9 pt. Either way it is capped at headerRight - 55 px wide.
    const QString headerRight = badge.isEmpty() ? number : badge;
    const int headerRightWidth = std::min(
        QFontMetrics(painter.font()).horizontalAdvance(headerRight), theme.headerRight - 55);
    const QRect headerRightRect(theme.headerRight - headerRightWidth, theme.headerTop,
                                headerRightWidth, QFontMetrics(painter.font()).height());
    painter.drawText(headerRightRect, Qt::AlignRight | Qt::AlignTop, headerRight);
    painter.setFont(Tahoma(8));
    // The left header shows the name. When the name is empty and a badge holds the right, it shows
    // the number.
    const QString headerLeft = name.isEmpty() && !badge.isEmpty() ? number : name;
    const QRect headerLeftRect(theme.headerLeft, theme.headerTop,
                               std::max(0, headerRightRect.left() - 5 - theme.headerLeft),
                               QFontMetrics(painter.font()).height());
    const QString headerShown =
        QFontMetrics(painter.font()).elidedText(headerLeft, Qt::ElideRight, headerLeftRect.width());
    painter.drawText(headerLeftRect, Qt::AlignLeft | Qt::AlignTop, headerShown);
    // A tip is recorded only when the text was elided, and it holds the full text.
    if (full && headerShown != headerLeft) {
        tipAreas_[kAreaHeaderName] = headerLeftRect;
        SetTip(kAreaHeaderName, headerLeft);
    }
    painter.setPen(QColor(kTextColour));
    if (idleLayout) {
        painter.setFont(Tahoma(9));
        const QFontMetrics metrics(painter.font());
        // The name area is two 9 pt lines tall, right-aligned between x 55 and textRight.
        const QRect nameRect(55, theme.detailTop, theme.textRight - 55, 2 * metrics.height());
        QString shown = name;
        if (metrics.boundingRect(nameRect, Qt::TextWordWrap | Qt::AlignRight, name).height() >
            nameRect.height()) {
            // 2 × width - 10 roughly fills two wrapped lines with one elided run, leaving a margin
            // for where the wrap falls.
            shown = metrics.elidedText(name, Qt::ElideRight, 2 * nameRect.width() - 10);
            if (full) {
                tipAreas_[kAreaBodyName] = nameRect;
                SetTip(kAreaBodyName, name);
            }
        }
        const QRect used = metrics.boundingRect(nameRect, Qt::TextWordWrap | Qt::AlignRight, shown);
        painter.drawText(nameRect, Qt::TextWordWrap | Qt::AlignRight | Qt::AlignTop, shown);
        painter.setFont(Arial(8));
        // The number goes 3 px below the last name line. With an empty name it goes 3 px below the
        // name area's top.
        const int numberTop = (name.isEmpty() ? nameRect.top() : used.bottom()) + 3;
        painter.drawText(
            QRect(55, numberTop, theme.textRight - 55, QFontMetrics(painter.font()).height()),
            Qt::AlignRight | Qt::AlignTop, number);
    }

    // 6-8. Call lines, talk time and call count.
    painter.setFont(Arial(8));
    const QFontMetrics lineMetrics(painter.font());
    const int lineHeight = lineMetrics.height();
    int y = theme.callTop;
    // Call lines start at x 72 when a thumbnail was drawn on this card, and at 55 otherwise.
    const int left = phone.type == kExtUser && !thumbnailArea_.isNull() ? 72 : 55;
    if (state.state != kPhoneIdle && state.state != kPhoneBusy) {
        const std::string& remote = state.call.remoteParty;
        const QString lines[] = {Text(state.call.displayName),
                                 Text(remote.substr(0, remote.find('@')))};
        const Area areas[] = {kAreaCaller, kAreaRemote};
        for (int i = 0; i < 2; ++i) {
            const QRect rect(left, y, theme.textRight - left, lineHeight);
            const QString shown = lineMetrics.elidedText(lines[i], Qt::ElideRight, rect.width());
            painter.drawText(rect, Qt::AlignRight | Qt::AlignTop, shown);
            if (full && shown != lines[i]) {
                tipAreas_[static_cast<size_t>(areas[i])] = rect;
                SetTip(areas[i], lines[i]);
            }
            y += lineHeight;
        }
    }
    int64_t earliest = 0;
    // CountActiveCalls also fills earliest with the oldest call's start, which is used for the
    // count's age below.
    const int active = phone_ != nullptr ? phone.CountActiveCalls(earliest) : 0;
    const int64_t now = list_.Now();
    if (full) {
        talkTimeArea_ = QRect();
    }
    // Talk time is shown when off hook, for user extensions always and for other types only with
    // no active calls. The rectangle is as wide as "00:00:00".
    if (state.state == kPhoneOffHook && (phone.type == kExtUser || active == 0)) {
        const int width = lineMetrics.horizontalAdvance(QStringLiteral("00:00:00"));
        const QRect rect(theme.textRight - width, y, width, lineHeight);
        // The talk start is preferred over the creation time. When both are zero, the elapsed time
        // shown is zero.
        const int64_t start = state.call.talkStart != 0 ? state.call.talkStart : state.call.created;
        painter.drawText(rect, Qt::AlignRight | Qt::AlignTop,
                         Text(TalkTimeText(start != 0 ? now - start : 0)));
        if (full) {
            talkTimeArea_ = rect;
        }
        y += lineHeight;
    }
    if (full) {
        callCountArea_ = QRect();
    }
    // The count is drawn in red only for attendant and user types. Its area is recorded for every
    // type, so hovering it can open the queue pop-up.
    if (active > 0) {
        const QString text = Text(CallCountText(active, now - earliest));
        const int width = lineMetrics.horizontalAdvance(text);
        // The rectangle is widened 5 px to the left of the text.
        const QRect rect(theme.textRight - width - 5, y, width + 5, lineHeight);
        if (phone.type == kExtAttendant || phone.type == kExtUser) {
            painter.setPen(QColor(255, 0, 0));
            painter.drawText(rect, Qt::AlignRight | Qt::AlignTop, text);
            painter.setPen(QColor(kTextColour));
        }
        if (full) {
            callCountArea_ = rect;
        }
    }

    // 9. Custom note.
    if (phone.type == kExtUser && !phone.customNote.empty() && !iconArea_.isNull()) {
        painter.setFont(Tahoma(8.5));
        const int noteLeft = iconArea_.right() + 4;
        // The note ends 2 px before the call count when one is shown, and at textRight otherwise.
        const int noteRight = callCountArea_.isNull() ? theme.textRight : callCountArea_.left() - 2;
        const QRect rect(noteLeft, iconArea_.center().y() - lineHeight / 2,
                         std::max(0, noteRight - noteLeft), lineHeight);
        const QString note = Text(phone.customNote);
        const QString shown =
            QFontMetrics(painter.font()).elidedText(note, Qt::ElideRight, rect.width());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (full && shown != note) {
            tipAreas_[kAreaNote] = rect;
            SetTip(kAreaNote, note);
        }
    }
    // Each status that matches the phone's status case-insensitively overwrites the tip, so the
    // last match wins. The tip uses the list's spelling.
    if (full && !iconArea_.isNull() && phone.type == kExtUser) {
        tipAreas_[kAreaPresence] = iconArea_;
        if (env.statuses != nullptr) {
            for (const PresenceStatus& status : env.statuses->statuses) {
                if (EqualsNoCase(status.status, phone.status)) {
                    SetTip(kAreaPresence, Text(status.status));
                }
            }
        }
    }
}

void CHalyxCard::UpdateCallState() {
    if (phone_ == nullptr) {
        return;
    }
    const CardCallState state = GetCardCallState(*phone_);
    const int b = state.background;
    // An unmonitored phone or a negative background only gets a repaint.
    if (!state.monitored || b < 0) {
        RenderCard();
    } else if (b <= kPhoneBusy) {
        if (talkTimerRunning_) {
            timers_.Kill(kTalkTimer);
            talkTimerRunning_ = false;
        }
        talkTimeArea_ = QRect();
        callCountArea_ = QRect();
        if (b != kPhoneRing) {
            StopBlink();
            if (queuePopupShown_) {
                // The shared caller map is cleared first. HideQueuePopup keeps the pop-up only
                // while callers remain, so this makes it close even with the pointer on it.
                list_.QueueCallers().clear();
                HideQueuePopup();
            }
        } else if (!blinkOn_) {
            blinkOn_ = true;
            // The blink toggles every 500 ms. The timer is armed once per ringing spell.
            timers_.Set(kBlinkTimer, 500);
        }
        RenderCard();
    } else if (b == kPhoneOffHook) {
        StopBlink();
        RenderCard();
        if (!talkTimerRunning_) {
            talkTimerRunning_ = true;
            // The talk time is refreshed once a second while off hook. The flag keeps the timer
            // from being re-armed on every state update.
            timers_.Set(kTalkTimer, 1000);
        }
        if (queuePopupShown_) {
            // The shared map is refilled from this phone. If it comes back empty the pop-up is
            // hidden; otherwise the pop-up is refreshed only when it is open and belongs to this
            // card.
            phone_->FillQueueCallerMap(list_.QueueCallers());
            CQueueInfoWnd& popup = list_.QueuePopup();
            if (list_.QueueCallers().empty()) {
                HideQueuePopup();
            } else if (popup.IsWindowCreated() && list_.QueuePopupCard() == this) {
                popup.Refresh(list_.QueueCallers());
            }
        }
    } else {
        RenderCard();
    }
    update();
}

void CHalyxCard::StopBlink() {
    if (blinkOn_) {
        timers_.Kill(kBlinkTimer);
    }
    blinkOn_ = false;
    blinkPhase_ = false;
}

void CHalyxCard::SetPresence(bool full) {
    if (phone_ == nullptr) {
        return;
    }
    // A full change repaints the whole card without looking at the change bits.
    if (full) {
        RenderCard();
        update();
        return;
    }
    const bool own = IsOwnCard();
    // Bit 1 resets the offline mark to 0, and for the own card the shared mark as well.
    if ((phone_->presenceChanges & 1) != 0) {
        if (own) {
            OwnPresenceOffline = 0;
        }
        offlineMark_ = 0;
    }
    // Bit 8 marks a status change. For the own card, the menu command becomes kCmdStatusFirst plus
    // the index of the first case-insensitive match, so the third status gives kCmdStatusFirst +
    // 2.
    if ((phone_->presenceChanges & 8) != 0) {
        const CardEnvironment& env = list_.Environment();
        if (env.statuses != nullptr && own) {
            const auto& statuses = env.statuses->statuses;
            for (size_t i = 0; i < statuses.size(); ++i) {
                if (EqualsNoCase(statuses[i].status, phone_->status)) {
                    OwnStatusCommand = kCmdStatusFirst + static_cast<int>(i);
                    break;
                }
            }
        }
        offlineMark_ = ClassifyPresenceText(phone_->status).offlineMark;
        if (own) {
            OwnPresenceOffline = offlineMark_;
        }
    }
    RenderCard();
    // When the icon exists, only the icon and note areas are repainted. Otherwise the whole card
    // is repainted.
    update(iconArea_.isNull() ? rect() : iconArea_.united(tipAreas_[kAreaNote]));
}

void CHalyxCard::SetShapeRegion(bool on) {
    if (on && !regionApplied_) {
        const CardEnvironment& env = list_.Environment();
        // The mask is the frame path's filled polygon, so the pixels outside the frame are not
        // part of the widget while it is dragged.
        setMask(QRegion(FramePath(Theme(env.config != nullptr ? env.config->cardType : 0))
                            .toFillPolygon()
                            .toPolygon()));
        regionApplied_ = true;
        // The card is rendered again because RenderInto picks its background by regionApplied_.
        RenderCard();
        update();
    } else if (!on && regionApplied_) {
        clearMask();
        regionApplied_ = false;
        RenderCard();
    }
}

void CHalyxCard::StartSlide(const QPoint& to) {
    // A cancel stops only the slide that was under way: a card that the operator moved back with
    // a key still slides when another card is later swapped onto it.
    slideStopped_ = false;
    slideQueue_.clear();
    // The slide path runs from the current position to the target in SlideAnimation::kSteps eased
    // steps and fills slideQueue_.
    BuildSlidePath(slide_, SlideAnimation::kQuadInOut, pos(), to, SlideAnimation::kSteps,
                   slideQueue_);
    // A path of more than one point advances one point per 10 ms tick. A single point is a jump
    // with no timer.
    if (slideQueue_.size() > 1) {
        timers_.Set(kSlideTimer, 10);
    } else if (!slideQueue_.empty()) {
        move(slideQueue_.back());
        slideQueue_.clear();
    }
}

void CHalyxCard::OnTimer(uint32_t id) {
    switch (id) {
        case kSlideTimer:
            if (!slideQueue_.empty()) {
                const QPoint next = slideQueue_.front();
                slideQueue_.pop_front();
                // After a cancel, the remaining points are still taken off without moving, so the
                // queue drains and the end-of-slide cleanup below runs.
                if (!slideStopped_) {
                    move(next);
                    show();
                }
            }
            if (slideQueue_.empty()) {
                slideStopped_ = false;
                timers_.Kill(kSlideTimer);
                // The end of a slide drops the shape mask and repaints with the plain background.
                SetShapeRegion(false);
                RenderCard();
                update();
            }
            break;
        case kQueueTimer:
            // The 500 ms hover delay fires once and then shows the pop-up.
            timers_.Kill(kQueueTimer);
            ShowQueuePopup();
            break;
        case kPointerWatchTimer: {
            CQueueInfoWnd& popup = list_.QueuePopup();
            const bool ours = queuePopupShown_ && list_.QueuePopupCard() == this && popup.IsShown();
            // The watch gets the pop-up only when this card owns it and it is shown. A true answer
            // closes the pop-up.
            if (pointerWatch_.OnTimer(ours ? &popup : nullptr)) {
                CloseQueuePopup();
            }
            break;
        }
        case kTalkTimer:
            // The talk timer stops itself once the phone is gone, idle or without calls.
            if (phone_ == nullptr || phone_->lineState == kPhoneIdle || phone_->calls.empty()) {
                timers_.Kill(kTalkTimer);
                talkTimerRunning_ = false;
                break;
            }
            // Only the two time texts change each second.
            RenderCard();
            update(talkTimeArea_.united(callCountArea_));
            break;
        case kBlinkTimer:
            // The phase flips every 500 ms while blinking. Once blinking is off the phase is
            // forced off, so paintEvent shows content_.
            blinkPhase_ = blinkOn_ ? !blinkPhase_ : false;
            if (!blinkOn_) {
                timers_.Kill(kBlinkTimer);
            }
            update();
            break;
        case kDropRepaintTimer:
            timers_.Kill(kDropRepaintTimer);
            update();
            break;
        case kEdgeTimer: {
            timers_.Kill(kEdgeTimer);
            // The list scrolls down when the card's bottom is in the list's lower half. For
            // example, with a list 400 high, a bottom at 250 gives direction 1.
            const bool down = geometry().bottom() > list_.height() / 2;
            list_.SetAutoScroll(down ? 1 : 0, true, this);
            break;
        }
        default:
            break;
    }
}

void CHalyxCard::ShowQueuePopup() {
    if (phone_ != nullptr) {
        // The list's shared caller map is filled from this phone before any decision.
        phone_->FillQueueCallerMap(list_.QueueCallers());
    }
    if (phone_ == nullptr || list_.QueueCallers().empty()) {
        pointerWatch_.Stop();
        return;
    }
    CQueueInfoWnd& popup = list_.QueuePopup();
    // The single pop-up is taken over, so the card that held it loses its flag.
    if (CHalyxCard* other = list_.QueuePopupCard(); other != nullptr && other != this) {
        other->queuePopupShown_ = false;
    }
    // The pop-up's corner is 50 px left of the pointer and just below the call-count area, in
    // screen coordinates.
    const QPoint at(Pointer::Position().x() - 50,
                    mapToGlobal(QPoint(0, callCountArea_.top() + callCountArea_.height())).y());
    // The card counts as showing the pop-up only when ShowCallers returns 1, and the list's owner
    // is set or cleared to match.
    queuePopupShown_ = popup.ShowCallers(this, PopupNotifyTarget(), list_.QueueCallers(), at) == 1;
    list_.SetQueuePopupCard(queuePopupShown_ ? this : nullptr);
    if (!queuePopupShown_) {
        pointerWatch_.Stop();
    }
}

void CHalyxCard::HideQueuePopup() {
    // A pending delayed show is cancelled first, even when nothing is open.
    timers_.Kill(kQueueTimer);
    if (!queuePopupShown_) {
        pointerWatch_.Stop();
        return;
    }
    CQueueInfoWnd& popup = list_.QueuePopup();
    // The callers stay in view while the pointer is on the pop-up itself.
    if (popup.IsShown() && popup.geometry().contains(Pointer::Position()) &&
        !list_.QueueCallers().empty()) {
        return;
    }
    CloseQueuePopup();
}

void CHalyxCard::CloseQueuePopup() {
    timers_.Kill(kQueueTimer);
    pointerWatch_.Stop();
    if (!queuePopupShown_) {
        return;
    }
    CQueueInfoWnd& popup = list_.QueuePopup();
    // Only the owner closes the shared pop-up. This card's flag is dropped either way.
    if (list_.QueuePopupCard() == this) {
        popup.Close();
        list_.SetQueuePopupCard(nullptr);
    }
    queuePopupShown_ = false;
}

void CHalyxCard::OnPopupMouseLeave(int itemId) {
    // Item 0 is passed by the pop-up's leave notice. The pop-up hides unless the pointer is back
    // over the call count.
    if (itemId == 0 && !callCountArea_.contains(mapFromGlobal(Pointer::Position()))) {
        HideQueuePopup();
    }
}

TargetHandle CHalyxCard::PopupNotifyTarget() {
    return popupNotify_.Handle();
}

void CHalyxCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The blink image is used only during the on phase and only after it has been rendered.
    painter.drawImage(0, 0, blinkPhase_ && !blink_.isNull() ? blink_ : content_);
}

void CHalyxCard::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // The card's mouse input is its own: passed on, it would reach the list (which closes the
    // picture pop-up) and the view (which takes the focus).
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Any left press closes the picture hover.
    list_.OnCardHover(false, nullptr);
    // No drag starts while a slide is under way, or on the own card while its offline mark is 7.
    if (IsMoving() || (IsOwnCard() && offlineMark_ == 7)) {
        return;
    }
    // The scroll position and geometry at the press are kept, so FollowScroll can move the home
    // place with later scrolling.
    startScroll_ = list_.ScrollPosition();
    homeRect = geometry();
    dragging_ = true;
    // Parent coordinates are used because the card moves under the pointer; local coordinates
    // would shift with it.
    lastPointer_ = mapToParent(event->position().toPoint());
    swap_ = false;
    dropTarget_ = nullptr;
    slideStopped_ = false;
    list_.SetDragging(true);
}

void CHalyxCard::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pointer = mapToParent(event->position().toPoint());
    if (dragging_ && !event->buttons().testFlag(Qt::LeftButton)) {
        // The button went up where the card did not hear it: the drag is cancelled.
        AbandonDrag();
        return;
    }
    if (dragging_) {
        // Movement is measured between successive parent-space points. A zero step does nothing.
        const QPoint delta = pointer - lastPointer_;
        lastPointer_ = pointer;
        if (delta.isNull()) {
            return;
        }
        // While the card follows the pointer every key is the drag's, wherever the focus is: a
        // key puts the card back.
        if (!watchingKeys_) {
            qApp->installEventFilter(this);
            watchingKeys_ = true;
        }
        // The shape mask is applied on the first real movement, not on the press.
        SetShapeRegion(true);
        QRect moved = geometry().translated(delta);
        const QRect bounds = list_.rect();
        // The moved rectangle is pinned inside the list on each axis. For example, a left edge at
        // -8 becomes the list's left edge.
        if (moved.left() < bounds.left()) {
            moved.moveLeft(bounds.left());
        } else if (moved.right() > bounds.right()) {
            moved.moveRight(bounds.right());
        }
        if (moved.top() < bounds.top()) {
            moved.moveTop(bounds.top());
        } else if (moved.bottom() > bounds.bottom()) {
            moved.moveBottom(bounds.bottom());
        }
        move(moved.topLeft());
        raise();
        // FindDropTarget updates the target and its text. A true result means the release swaps
        // the two cards.
        swap_ = list_.FindDropTarget(*this, dropTarget_, targetText_);
        // The edge zone is the top 0 to 4 px, or within 5 px of the list's bottom. After the
        // clamping, a top of 3 is in the zone.
        const bool inZone =
            (moved.top() >= 0 && moved.top() < 5) ||
            (moved.bottom() <= bounds.bottom() && bounds.bottom() - moved.bottom() < 5);
        if (inZone) {
            // The timer is armed only when not already running, so continued movement in the zone
            // does not restart the 500 ms wait.
            if (!timers_.IsRunning(kEdgeTimer)) {
                timers_.Set(kEdgeTimer, 500, true);
            }
        } else {
            timers_.Kill(kEdgeTimer);
            // Leaving the zone cancels the pending edge timer and stops auto-scroll.
            list_.SetAutoScroll(0, false, this);
        }
        return;
    }
    const QPoint local = event->position().toPoint();
    // Hovering the call count arms the 500 ms delay and the pointer watch, unless the pop-up is
    // already shown.
    if (!callCountArea_.isNull() && callCountArea_.contains(local)) {
        if (!queuePopupShown_) {
            timers_.Set(kQueueTimer, 500);
            pointerWatch_.Start();
        }
    } else {
        HideQueuePopup();
    }
    // Hovering the thumbnail asks the list for the picture pop-up once. Leaving it closes the
    // pop-up.
    if (!thumbnailArea_.isNull() && thumbnailArea_.contains(local)) {
        if (!list_.IsPicturePopupShown()) {
            list_.OnCardHover(true, this);
        }
    } else {
        list_.OnCardHover(false, nullptr);
    }
    QWidget::mouseMoveEvent(event);
    event->accept();
}

void CHalyxCard::FollowScroll() {
    // The home place moves with the list once; a second call (the barge-in menu's command slides
    // home, and so does the drop that opened it) finds nothing left to shift.
    const int scroll = list_.ScrollPosition();
    // For example, a press at scroll 100 with the list now at 160 moves home 60 px up.
    // startScroll_ becomes 160, so a second call shifts nothing.
    homeRect.translate(0, startScroll_ - scroll);
    startScroll_ = scroll;
}

void CHalyxCard::SlideHome() {
    FollowScroll();
    StartSlide(homeRect.topLeft());
}

void CHalyxCard::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Answered first: a drop action's menu runs its own loop, in which the card may go.
    event->accept();
    // Edge scrolling stops on every release, whatever else happens.
    timers_.Kill(kEdgeTimer);
    list_.SetAutoScroll(0, false, this);
    // A set slideStopped_ means a key already cancelled the drag and put the card home, so only
    // the list's drag flag is cleared.
    if (slideStopped_) {
        list_.SetDragging(false);
    } else if (dragging_) {
        EndDrag();
        list_.SetDragging(false);
        // QPointer because the swap or the drop request may delete the target card.
        QPointer<CHalyxCard> target = dropTarget_;
        dropTarget_ = nullptr;
        if (swap_ && target) {
            target->highlightMark = false;
            // The home place follows the scroll before the swap uses it.
            FollowScroll();
            list_.SwapCards(*this, *target);
        } else {
            if (target) {
                target->highlightMark = false;
                list_.DrawCardHighlight(target, false);
                // A drop request runs only when FindDropTarget supplied a target text.
                if (!targetText_.empty()) {
                    const QPointer<CHalyxCard> self(this);
                    DropAction(*target);
                    if (!self) {
                        return;
                    }
                }
            }
            targetText_.clear();
            // The card slides home unless both it and its home sit at the origin.
            if (!geometry().topLeft().isNull() || homeRect.topLeft() != pos()) {
                SlideHome();
            }
        }
    } else {
        SetShapeRegion(false);
        list_.SetDragging(false);
    }
}

void CHalyxCard::DropAction(CHalyxCard& target) {
    const CardEnvironment& env = list_.Environment();
    WatchedPhone* dragged = phone_;
    WatchedPhone* onto = target.Phone();
    // Nothing happens without both phones and a request sink.
    if (dragged == nullptr || onto == nullptr || env.requests == nullptr) {
        return;
    }
    const std::string own = env.config != nullptr ? env.config->queueSipPhone : std::string();
    CardRequest request;
    // On the own card the request comes from DropOnOwnCardRequest. A barge-in answer opens a menu
    // whose choice goes through OnCommand. Any other answer acts on the dragged phone, since onto
    // is replaced by it.
    if (onto->ownPhone != 0) {
        request = DropOnOwnCardRequest(*dragged, *onto, own);
        if (request.kind == CardRequestKind::kBargeInMenu) {
            const QPointer<CHalyxCard> self(this);
            const int chosen = TrackMenuModel(BargeInMenuModel(), QCursor::pos(), window());
            if (self && chosen != 0) {
                OnCommand(chosen);
            }
            return;
        }
        onto = dragged;
    } else {
        // On any other card, gesture 1 is asked for the target phone. A double click asks for 9
        // instead.
        request = CardGestureRequest(*onto, own, 1);
    }
    switch (request.kind) {
        case CardRequestKind::kMakeCall:
            env.requests->MakeCall(request.mode, *onto);
            break;
        case CardRequestKind::kInterceptCall:
            env.requests->InterceptCall(request.call, *onto);
            break;
        case CardRequestKind::kParkOrPickup:
            env.requests->ParkOrPickup(*onto);
            break;
        default:
            break;
    }
}

void CHalyxCard::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    event->accept();
    const CardEnvironment& env = list_.Environment();
    // A double click does nothing on the own card, while sliding, or without a request sink.
    if (phone_ == nullptr || IsOwnCard() || IsMoving() || env.requests == nullptr) {
        return;
    }
    const std::string own = env.config != nullptr ? env.config->queueSipPhone : std::string();
    const CardRequest request = CardGestureRequest(*phone_, own, 9);
    switch (request.kind) {
        case CardRequestKind::kMakeCall:
            env.requests->MakeCall(request.mode, *phone_);
            break;
        case CardRequestKind::kInterceptCall:
            env.requests->InterceptCall(request.call, *phone_);
            break;
        case CardRequestKind::kParkOrPickup:
            env.requests->ParkOrPickup(*phone_);
            break;
        default:
            break;
    }
}

void CHalyxCard::contextMenuEvent(QContextMenuEvent* event) {
    if (dragging_ || phone_ == nullptr) {
        return;
    }
    list_.OnCardHover(false, nullptr);
    const CardEnvironment& env = list_.Environment();
    std::vector<MenuItemModel> items;
    // The status menu appears only on the own card, with offline mark 0, when the click is on the
    // presence icon and statuses exist. OwnStatusCommand is passed along with the texts.
    if (IsOwnCard() && offlineMark_ == 0 && iconArea_.contains(event->pos()) &&
        env.statuses != nullptr && !env.statuses->statuses.empty()) {
        std::vector<std::string> texts;
        for (const PresenceStatus& status : env.statuses->statuses) {
            texts.push_back(status.status);
        }
        items = StatusMenuModel(texts, OwnStatusCommand);
    } else {
        items = CardContextMenuModel(IsOwnCard(), phone_->type,
                                     env.config != nullptr ? env.config->cardType : 0);
    }
    // The menu runs its own loop, in which the card may go.
    const QPointer<CHalyxCard> self(this);
    const int chosen = TrackMenuModel(items, event->globalPos(), window());
    if (self && chosen != 0) {
        OnCommand(chosen);
    }
}

void CHalyxCard::OnCommand(int id) {
    const CardEnvironment& env = list_.Environment();
    if (phone_ == nullptr) {
        return;
    }
    // The colour index is id - kCmdColourFirst. When it is applied, every card with the same type
    // and ownness is recoloured.
    if (id >= kCmdColourFirst && id <= kCmdColourLast) {
        if (env.config != nullptr &&
            ApplyCardColour(*env.config, phone_->type, IsOwnCard(), id - kCmdColourFirst)) {
            list_.RecolourCards(phone_->type, IsOwnCard());
        }
    } else if (id == kCmdStyle1 || id == kCmdStyle2) {
        if (env.config != nullptr && ApplyCardType(*env.config, id)) {
            list_.ApplyFrameStyle();
        }
    } else if (id >= kCmdListenIn && id <= kCmdBargeIn) {
        // The card slides home first. The barge-in mode is the offset from kCmdListenIn, and it is
        // sent only while the phone is off hook.
        SlideHome();
        if (phone_->lineState == kPhoneOffHook && env.requests != nullptr) {
            env.requests->BargeIn(id - kCmdListenIn, *phone_);
        }
    } else if (id == kCmdUpdatePicture) {
        UpdatePicture();
    } else if (id == kCmdRemovePicture) {
        RemovePicture();
    } else if (env.requests == nullptr) {
        return;
    } else if (id == kCmdRemoveCard) {
        env.requests->RemoveCard(*phone_);
    } else if (id == kCmdRestoreName) {
        // A null name asks for the stored name to be restored.
        env.requests->RenameCard(nullptr, *phone_);
    } else if (id == kCmdRenameCard) {
        Rename();
    } else if (id >= kCmdStatusFirst && id <= kCmdStatusLast && env.statuses != nullptr) {
        // An index inside the status list sets that status. An index equal to the list's size, the
        // entry after the last status, edits the status text. Anything beyond does nothing.
        const size_t index = static_cast<size_t>(id - kCmdStatusFirst);
        if (index < env.statuses->statuses.size()) {
            const std::string own =
                env.config != nullptr ? env.config->queueSipPhone : phone_->number;
            env.requests->SetOnlineStatus(own, env.statuses->statuses[index].status);
        } else if (index == env.statuses->statuses.size()) {
            UpdateStatusText();
        }
    }
}

void CHalyxCard::SetDroppedPicture(const QImage& image) {
    const CardEnvironment& env = list_.Environment();
    // The picture belongs to the watch entry with this card's number. Without a phone,
    // configuration or entry, nothing happens.
    WatchExtension* entry = phone_ != nullptr && env.config != nullptr
                                ? env.config->FindWatchExtension(phone_->number)
                                : nullptr;
    if (entry == nullptr) {
        return;
    }
    std::string error;
    const std::unique_ptr<Picture> picture = PictureFromImage(image, error);
    // Success needs a non-null picture and a return of 1. Otherwise the error is logged and shown
    // when dialogs exist.
    if (picture == nullptr || entry->SetPictureFromImage(picture.get(), error) != 1) {
        WriteLog("Failed to set picture: %s. %s\n", phone_->number.c_str(), error.c_str());
        if (env.dialogs != nullptr) {
            env.dialogs->ShowError(error);
        }
        return;
    }
    // The phone takes the entry's picture and thumbnail, so the next render shows them.
    phone_->picture = entry->picture;
    phone_->thumbnail = entry->thumbnail;
    RenderCard();
    if (env.dialogs != nullptr) {
        env.dialogs->StorePicture(phone_->number);
    }
}

void CHalyxCard::UpdatePicture() {
    const CardEnvironment& env = list_.Environment();
    WatchExtension* entry =
        env.config != nullptr ? env.config->FindWatchExtension(phone_->number) : nullptr;
    std::string path;
    int type = 0;
    // The file chooser runs its own loop, in which the card may go.
    const QPointer<CHalyxCard> self(this);
    // The file chooser is asked only when the entry and dialogs exist. Nothing happens if it is
    // cancelled or if the card or its phone went during its loop.
    if (entry == nullptr || env.dialogs == nullptr || !env.dialogs->SelectPicture(path, type) ||
        !self || phone_ == nullptr) {
        return;
    }
    // The entry is looked up again after the chooser's loop, not taken from the lookup before it.
    entry = env.config->FindWatchExtension(phone_->number);
    if (entry == nullptr) {
        return;
    }
    std::string error;
    if (entry->SetPictureFromFile(path, static_cast<Picture::Format>(type), error) != 1) {
        WriteLog("Failed to load picture: %s. %s\n", phone_->number.c_str(), error.c_str());
        env.dialogs->ShowError(error);
        return;
    }
    phone_->picture = entry->picture;
    phone_->thumbnail = entry->thumbnail;
    RenderCard();
    update();
    env.dialogs->StorePicture(phone_->number);
}

void CHalyxCard::RemovePicture() {
    const CardEnvironment& env = list_.Environment();
    WatchExtension* entry =
        env.config != nullptr ? env.config->FindWatchExtension(phone_->number) : nullptr;
    // Nothing happens when there is no thumbnail or no watch entry.
    if (!phone_->thumbnail || entry == nullptr) {
        return;
    }
    phone_->picture.reset();
    phone_->thumbnail.reset();
    entry->ClearPicture();
    if (env.dialogs != nullptr) {
        env.dialogs->StorePicture(phone_->number);
    }
    RenderCard();
    update();
}

void CHalyxCard::Rename() {
    const CardEnvironment& env = list_.Environment();
    std::string name = phone_->displayName;
    // The dialog runs its own loop, in which the card or its phone may go.
    const QPointer<CHalyxCard> self(this);
    if (env.dialogs == nullptr || !env.dialogs->AskCardName(phone_->number, name) || !self) {
        return;
    }
    // The new name is sent only when AcceptCardName accepts it for this number and current name.
    if (phone_ != nullptr && AcceptCardName(name, phone_->number, phone_->displayName)) {
        env.requests->RenameCard(&name, *phone_);
    }
}

void CHalyxCard::UpdateStatusText() {
    const CardEnvironment& env = list_.Environment();
    const std::string presence = phone_->status;
    // operator[] adds an empty note for a status not seen before. Keeping the note as it was,
    // empty included, then sends nothing.
    const std::string kept = phone_->notesByStatus[presence];
    std::string note = kept;
    const QPointer<CHalyxCard> self(this);
    if (env.dialogs == nullptr || !env.dialogs->AskStatusText(presence, note) || !self ||
        phone_ == nullptr || note == kept) {
        return;
    }
    // The note is stored per status and also becomes the current custom note before the change is
    // reported.
    phone_->notesByStatus[presence] = note;
    phone_->customNote = note;
    env.requests->StatusTextChanged(note, *phone_);
}

void CHalyxCard::leaveEvent(QEvent* event) {
    // The pop-up hides only if the pointer is not on it, and the picture hover closes.
    HideQueuePopup();
    list_.OnCardHover(false, nullptr);
    QWidget::leaveEvent(event);
}

void CHalyxCard::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
    event->accept();
    // Any key that reaches the card ends a drag by putting the card home.
    CancelDrag();
}

void CHalyxCard::EndDrag() {
    dragging_ = false;
    // The application-wide key filter is removed together with the drag, so later key presses are
    // no longer taken.
    if (watchingKeys_) {
        qApp->removeEventFilter(this);
        watchingKeys_ = false;
    }
}

bool CHalyxCard::eventFilter(QObject* watched, QEvent* event) {
    // During a drag, every key press in the application is consumed and cancels the drag.
    if (dragging_ && event->type() == QEvent::KeyPress) {
        CancelDrag();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CHalyxCard::CancelDrag() {
    // slideStopped_ makes a running slide skip its moves, and makes the next release only clear
    // the list's drag flag.
    slideStopped_ = true;
    if (dragging_) {
        EndDrag();
        // The card snaps home without a slide.
        move(homeRect.topLeft());
        show();
    }
    // A pending swap is dropped and its target's highlight is cleared.
    if (swap_) {
        swap_ = false;
        if (dropTarget_) {
            dropTarget_->highlightMark = false;
            list_.DrawCardHighlight(dropTarget_, false);
        }
    }
}

void CHalyxCard::AbandonDrag() {
    // No release follows to end what the release would end.
    timers_.Kill(kEdgeTimer);
    list_.SetAutoScroll(0, false, this);
    CancelDrag();
    // The list's drag flag is cleared here, because no release will come to clear it.
    list_.SetDragging(false);
}

bool CHalyxCard::event(QEvent* event) {
    // Losing activation ends the drag as if the button had gone up unseen.
    if (dragging_ && event->type() == QEvent::WindowDeactivate) {
        // Another window took the pointer and the keyboard.
        AbandonDrag();
    }
    // The first recorded area that contains the point and has text shows its tip, limited to that
    // area. Otherwise any tip is hidden. Both cases return true, so QWidget's own tool-tip
    // handling never runs.
    if (event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        for (size_t i = 0; i < tipAreas_.size(); ++i) {
            if (!tipAreas_[i].isNull() && tipAreas_[i].contains(at) && !tipTexts_[i].isEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                                   PlainToolTip(tipTexts_[i]), this, tipAreas_[i]);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
