#include "cards/CardLayout.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "calls/FindPresenceStatusIndex.h"
#include "cards/CardTheme.h"
#include "controls/ShownText.h"
#include "controls/TextLayout.h"
#include "platform/Picture.h"
#include "platform/StringTable.h"
#include "profile/PresenceStatusList.h"
#include "resources/ArtTable.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

constexpr QRgb kCardCountColour = qRgb(255, 0, 0);
// The body texts start no further left than this.
constexpr int kBodyLeft = 55;
// Room kept between a text and a picture beside it.
constexpr int kPictureGap = 3;
// A caller's number or name in its font, and the smaller ones it takes rather than be cut.
constexpr std::initializer_list<CardFontKind> kNumberFonts = {
    CardFontKind::Arial8, CardFontKind::Arial7Half, CardFontKind::Arial7};

QFont SizedFont(const char* family, double points) {
    QFont font(QString::fromLatin1(family));
    // The card's point sizes on a 96 DPI screen.
    font.setPixelSize(static_cast<int>(points * 96 / 72 + 0.5));
    return font;
}

// Every text a card shows: a card holds no more than two lines of this width. A line break in a
// name or note is a blank: no text of a card makes a line of its own in another's place.
constexpr int kWidestCardText = 512;
ShownString CardString(const std::string& text) {
    return ShownOneLine(text, CharsForLines(kWidestCardText, 2));
}
// A number as it dials, whatever is around it; cut, it ends in the ellipsis.
ShownString CardNumber(const std::string& text) {
    return ShownNumber(text, CharsForLines(kWidestCardText, 2));
}

// What laying out a card measures for every card on every event, made once for each frame style:
// the right edge inside the frame, the metrics of the card's fonts and the height a line takes in
// each (the height of "W" as drawn, leading included, so that lines stacked at this pitch never
// touch). Made again when the fonts the system offers change. GUI thread.
class CardMeasures {
public:
    static const CardMeasures& Of(const CardTheme& theme) {
        struct Cache {
            std::map<const CardTheme*, std::unique_ptr<const CardMeasures>> made;
            // The application whose font changes empty the cache.
            QPointer<QGuiApplication> watched;
        };
        static Cache cache;
        if (cache.watched != qGuiApp) {
            cache.made.clear();
            cache.watched = qGuiApp;
            if (qGuiApp != nullptr) {
                QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                                 [] { cache.made.clear(); });
            }
        }
        std::unique_ptr<const CardMeasures>& measures = cache.made[&theme];
        if (!measures) {
            measures = std::make_unique<const CardMeasures>(theme);
        }
        return *measures;
    }

    int InnerRight() const { return innerRight_; }
    const QFontMetrics& Metrics(CardFontKind font) const {
        return metrics_[static_cast<size_t>(font)];
    }
    int LineHeight(CardFontKind font) const { return lineHeights_[static_cast<size_t>(font)]; }

    explicit CardMeasures(const CardTheme& theme) {
        // A number may run on to 4 pixels short of the frame, where the body texts' own right
        // edge would cut it.
        const int frameRight = static_cast<int>(CardOutlinePath(theme).boundingRect().right());
        innerRight_ = std::max(theme.textRight, frameRight - 4);
        metrics_.reserve(kCardFontKinds);
        for (size_t i = 0; i < kCardFontKinds; ++i) {
            const QFontMetrics& metrics =
                metrics_.emplace_back(CardFont(static_cast<CardFontKind>(i)));
            lineHeights_[i] = metrics
                                  .boundingRect(QRect(0, 0, 1000, 1000),
                                                Qt::AlignLeft | Qt::AlignTop, QStringLiteral("W"))
                                  .height();
        }
    }

private:
    int innerRight_ = 0;
    std::vector<QFontMetrics> metrics_;
    std::array<int, kCardFontKinds> lineHeights_{};
};

QSize ArtSize(int id) {
    const art::Recipe* recipe = art::Find(id);
    return recipe != nullptr ? QSize(recipe->width, recipe->height) : QSize();
}

// Builds the texts of one card, top to bottom, keeping every text clear of the pictures.
class CardLayoutBuilder {
public:
    CardLayoutBuilder(const WatchedPhone& phone, const CardLook& look, CardLayout& layout)
        : phone_(phone),
          look_(look),
          layout_(layout),
          theme_(GetCardTheme(look.cardType)),
          measures_(CardMeasures::Of(theme_)),
          state_(GetCardCallState(phone)) {}

    void Build() {
        Frame();
        Pictures();
        Header();
        int next = theme_.callTop;
        if (layout_.gradient.idleLayout) {
            next = IdleBody();
        } else if (state_.state != kPhoneIdle && state_.state != kPhoneBusy) {
            next = CallLines();
        }
        next = TalkTime(next);
        CallCount(next);
        Note();
        PresenceTip();
    }

private:
    void Frame() {
        layout_.cardType = look_.cardType;
        layout_.background = look_.background;
        if (look_.background == CardBackground::Bands &&
            CardBorderKey(phone_.type, false) == nullptr) {
            // Types without a colour of their own show no bands.
            layout_.background = CardBackground::Plain;
        }
        layout_.colours = GetCardColour(look_.colourIndex);
        layout_.gradient = GetCardGradient(phone_.dialogAnswered != 0, phone_.dialogSubscribed != 0,
                                           state_.background);
        layout_.frameId = art::CardFrameId(look_.cardType == 0 ? 0 : 1,
                                           std::clamp(look_.colourIndex, 0, kCardColourCount - 1));
        layout_.ringing = state_.state == kPhoneRing;
    }

    void Pictures() {
        const QSize presenceSize = ArtSize(kPresenceIconOther);
        layout_.presenceArea = QRect(theme_.iconLeft, theme_.iconBottom - presenceSize.height(),
                                     presenceSize.width(), presenceSize.height());
        if (phone_.type == kExtUser) {
            if (phone_.thumbnail && phone_.thumbnail->IsValid()) {
                const int width = phone_.thumbnail->Width();
                const int height = phone_.thumbnail->Height();
                layout_.thumbnail = phone_.thumbnail;
                layout_.thumbnailArea =
                    QRect(theme_.pictureLeft, 19 + (60 - height) / 2, width, height);
            } else if (state_.state == kPhoneRing || state_.state == kPhoneOffHook ||
                       phone_.ownPhone != 0) {
                layout_.defaultPicture = QRect(QPoint(10, 25), ArtSize(kDefaultCardPicture));
            }
            if (phone_.presenceAnswered != 0 && phone_.presenceSubscribed != 0) {
                const int id = PresenceIconFor(phone_.status, phone_.dnd != 0);
                const QSize size = ArtSize(id);
                if (size.isValid()) {
                    layout_.presenceIcon = {
                        id,
                        QRect(QPoint(theme_.iconLeft, theme_.iconBottom - size.height()), size)};
                }
            }
        }
        const int direction = state_.call.direction;
        const int arrowId = direction == 0 ? 567 : direction == 1 ? 565 : 0;
        if (const QSize size = ArtSize(arrowId); arrowId != 0 && size.isValid()) {
            layout_.arrow = {arrowId,
                             QRect(QPoint(theme_.textRight - size.width(), theme_.arrowTop), size)};
        }
    }

    const QFontMetrics& Metrics(CardFontKind font) const { return measures_.Metrics(font); }

    // A body text's box ends left of the direction arrow where the two share rows.
    QRect ClearOfArrow(QRect box) const {
        const QRect& arrow = layout_.arrow.rect;
        if (layout_.arrow.id != 0 && box.top() <= arrow.bottom() && box.bottom() >= arrow.top() &&
            box.right() >= arrow.left()) {
            box.setRight(arrow.left() - kPictureGap);
        }
        return box;
    }

    int BodyLeft(int left) const {
        if (!layout_.thumbnailArea.isEmpty()) {
            left = std::max(left, layout_.thumbnailArea.right() + 1 + kPictureGap);
        }
        return left;
    }

    // A single line, cut with an ellipsis to its box; returns whether it was cut.
    bool AddLine(CardLine line, const QString& text, const QRect& box, int flags, CardFontKind font,
                 QRgb colour) {
        if (text.isEmpty()) {
            return false;
        }
        const QFontMetrics& metrics = Metrics(font);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, box.width()));
        if (!shown.isEmpty()) {
            layout_.texts.push_back(
                {line, shown, box, flags, metrics.boundingRect(box, flags, shown), font, colour});
        }
        return shown != text;
    }

    // Where a text of the row from top to bottom may go: from the card's inner left edge (or a
    // picture beside the row) to right.
    QRect Room(int top, int height, int right) const {
        int left = theme_.iconLeft;
        for (const QRect& picture : {layout_.thumbnailArea, layout_.defaultPicture}) {
            if (!picture.isEmpty() && top <= picture.bottom() &&
                top + height - 1 >= picture.top()) {
                left = std::max(left, picture.right() + 1 + kPictureGap);
            }
        }
        return QRect(left, top, std::max(0, right - left + 1), height);
    }

    // How a single line fits a box: the first of the fonts (largest first) that holds it whole,
    // else the last one, cut with an ellipsis.
    struct Fit {
        QString shown;
        CardFontKind font;
        bool cut;
    };
    Fit FitLine(const QString& text, int width, std::initializer_list<CardFontKind> fonts) const {
        for (CardFontKind font : fonts) {
            if (Metrics(font).horizontalAdvance(text) <= width) {
                return {text, font, false};
            }
        }
        const CardFontKind last = *(fonts.end() - 1);
        return {Metrics(last).elidedText(text, Qt::ElideRight, std::max(0, width)), last, true};
    }

    // A right-aligned line of a body row in the whole room the row has; a smaller font keeps the
    // baseline of the row's own. Returns whether it was cut.
    bool AddFitted(CardLine line, const ShownString& text, const QRect& room, const Fit& fit,
                   QRgb colour, CardArea tip) {
        if (text.IsEmpty()) {
            return false;
        }
        const int flags =
            Qt::AlignRight | (fit.font == CardFontKind::Arial8 ? Qt::AlignTop : Qt::AlignBottom);
        if (!fit.shown.isEmpty()) {
            const QFontMetrics& metrics = Metrics(fit.font);
            layout_.texts.push_back({line, fit.shown, room, flags,
                                     metrics.boundingRect(room, flags, fit.shown), fit.font,
                                     colour});
        }
        if (fit.cut) {
            SetTip(tip, room, text);
        }
        return fit.cut;
    }

    // A number in the row at top: in its fonts within the room up to right, else up to the card's
    // inner right edge (clear of the arrow); room tells where it went.
    Fit FitNumber(const QString& number, int top, int height, int right, QRect& room) const {
        room = Room(top, height, right);
        Fit fit = FitLine(number, room.width(), kNumberFonts);
        if (fit.cut) {
            const QRect wide =
                Room(top, height,
                     ClearOfArrow(QRect(kBodyLeft, top, measures_.InnerRight() - kBodyLeft, height))
                         .right());
            const Fit there = FitLine(number, wide.width(), kNumberFonts);
            if (!there.cut || there.shown.size() > fit.shown.size()) {
                room = wide;
                fit = there;
            }
        }
        return fit;
    }

    void SetTip(CardArea area, const QRect& rect, const ShownString& text) {
        layout_.tipAreas[area] = rect;
        layout_.tipTexts[area] = text;
    }

    // The number (or the type's badge) at the right of the header and the name at its left. The
    // number is what the operator acts on: it takes the header's whole width, in a smaller font
    // when it needs one, and the name has what is left.
    void Header() {
        const QRgb colour = CardHeaderTextColour(layout_.colours);
        const ShownString shownName = CardString(phone_.displayName);
        const ShownString shownNumber = CardNumber(phone_.number);
        const QString& name = shownName.Text();
        const QString& number = shownNumber.Text();
        const QString badge = QString::fromStdString(CardBadge(phone_.type));
        const int headerWidth = theme_.headerRight - theme_.headerLeft;
        const Fit right =
            badge.isEmpty()
                ? FitLine(number, headerWidth,
                          {CardFontKind::Tahoma8, CardFontKind::Tahoma7Half, CardFontKind::Tahoma7})
                : FitLine(badge, headerWidth, {CardFontKind::Tahoma9});
        const QFontMetrics& rightMetrics = Metrics(right.font);
        const int rightWidth = std::min(rightMetrics.horizontalAdvance(right.shown), headerWidth);
        const int rowHeight = Metrics(CardFontKind::Tahoma8).height();
        const bool leftIsNumber = name.isEmpty() && !badge.isEmpty();
        const ShownString& shownLeft = leftIsNumber ? shownNumber : shownName;
        const QString& left = shownLeft.Text();
        const auto fitLeft = [&](int width) {
            return leftIsNumber ? FitLine(left, width,
                                          {CardFontKind::Tahoma8, CardFontKind::Tahoma7Half,
                                           CardFontKind::Tahoma7})
                                : FitLine(left, width, {CardFontKind::Tahoma8});
        };
        // The header band runs on to the card's frame: a name that would be cut beside the
        // number or badge takes the room up to there, the number or badge moving to its end.
        int headerRight = theme_.headerRight;
        if (fitLeft(std::max(0, headerRight - rightWidth - 5 - theme_.headerLeft)).cut) {
            headerRight = std::max(headerRight, measures_.InnerRight());
        }
        const QRect rightBox(headerRight - rightWidth, theme_.headerTop, rightWidth,
                             std::max(rowHeight, rightMetrics.height()));
        const int rightFlags = Qt::AlignRight | (right.font == CardFontKind::Tahoma7Half ||
                                                         right.font == CardFontKind::Tahoma7
                                                     ? Qt::AlignBottom
                                                     : Qt::AlignTop);
        if (!right.shown.isEmpty()) {
            layout_.texts.push_back({CardLine::HeaderRight, right.shown, rightBox, rightFlags,
                                     rightMetrics.boundingRect(rightBox, rightFlags, right.shown),
                                     right.font, colour});
        }

        const QRect leftBox(theme_.headerLeft, theme_.headerTop,
                            std::max(0, rightBox.left() - 5 - theme_.headerLeft), rowHeight);
        const Fit leftFit = fitLeft(leftBox.width());
        // A name with no room for a letter before its ellipsis gives way altogether.
        const bool shown = !leftFit.shown.isEmpty() && leftFit.shown != QString(QChar(0x2026));
        if (shown) {
            const int flags =
                Qt::AlignLeft |
                (leftFit.font == CardFontKind::Tahoma8 ? Qt::AlignTop : Qt::AlignBottom);
            layout_.texts.push_back(
                {CardLine::HeaderLeft, leftFit.shown, leftBox, flags,
                 Metrics(leftFit.font).boundingRect(leftBox, flags, leftFit.shown), leftFit.font,
                 colour});
        }
        if (!left.isEmpty() && (leftFit.cut || !shown)) {
            SetTip(kAreaHeaderName, leftBox.isEmpty() ? rightBox : leftBox, shownLeft);
        }
    }

    // The idle layout's name and number; returns the row below them.
    int IdleBody() {
        const ShownString shownName = CardString(phone_.displayName);
        const QString& name = shownName.Text();
        const int left = BodyLeft(kBodyLeft);
        const QFontMetrics& metrics = Metrics(CardFontKind::Tahoma9);
        // A name that wraps cannot make room for the arrow in its first line alone: beside an
        // arrow (a dialling card) it starts below it, and keeps its width.
        const int top = layout_.arrow.id != 0
                            ? std::max(theme_.detailTop, layout_.arrow.rect.bottom() + 1)
                            : theme_.detailTop;
        const QRect nameBox(left, top, theme_.textRight - left, 2 * metrics.height());
        const int flags = Qt::TextWordWrap | Qt::AlignRight | Qt::AlignTop;
        QString shown = name;
        if (metrics.boundingRect(nameBox, flags, name).height() > nameBox.height()) {
            // At most two lines: the name is cut until it fits them.
            for (int width = 2 * nameBox.width() - 10;
                 width > 0 &&
                 metrics.boundingRect(nameBox, flags, shown).height() > nameBox.height();
                 width -= 8) {
                shown = metrics.elidedText(name, Qt::ElideRight, width);
            }
            SetTip(kAreaBodyName, nameBox, shownName);
        }
        const QRect used = shown.isEmpty() ? QRect() : metrics.boundingRect(nameBox, flags, shown);
        if (!shown.isEmpty()) {
            layout_.texts.push_back({CardLine::BodyName, shown, nameBox, flags, used,
                                     CardFontKind::Tahoma9, kCardTextColour});
        }

        const int lineHeight = measures_.LineHeight(CardFontKind::Arial8);
        const int numberTop = (shown.isEmpty() ? nameBox.top() : used.bottom()) + 3;
        const QRect numberBox =
            ClearOfArrow(QRect(left, numberTop, theme_.textRight - left, lineHeight));
        const ShownString number = CardNumber(phone_.number);
        QRect room;
        const Fit fit = FitNumber(number.Text(), numberTop, lineHeight, numberBox.right(), room);
        AddFitted(CardLine::BodyNumber, number, room, fit, kCardTextColour, kAreaRemote);
        return numberBox.bottom() + 1;
    }

    // The caller's name (where the call's event carries one) and number, one line each, right-
    // aligned in the room their rows have beside the pictures; returns the row below them. The
    // number is what the operator acts on: it takes a smaller font, or the row below the
    // direction arrow, before it is cut.
    int CallLines() {
        const int lineHeight = measures_.LineHeight(CardFontKind::Arial8);
        const std::string& remote = state_.call.remoteParty;
        const std::string remoteNumber = remote.substr(0, remote.find('@'));
        const ShownString shownNumber = CardNumber(remoteNumber);
        const ShownString shownName = CardString(state_.call.displayName);
        const QString& number = shownNumber.Text();
        const QString& name = shownName.Text();
        const auto room = [&](int y) {
            return Room(y, lineHeight,
                        ClearOfArrow(QRect(kBodyLeft, y, theme_.textRight - kBodyLeft, lineHeight))
                            .right());
        };
        int y = theme_.callTop;
        // A name that only repeats the number is no name. It takes a smaller font, or the row
        // below the direction arrow, before it is cut, as the number does.
        if (!name.isEmpty() && shownName != CardString(remoteNumber)) {
            QRect nameRoom = room(y);
            Fit fit = FitLine(name, nameRoom.width(), kNumberFonts);
            if (fit.cut && layout_.arrow.id != 0 && y <= layout_.arrow.rect.bottom()) {
                const QRect below = room(layout_.arrow.rect.bottom() + 1);
                const Fit there = FitLine(name, below.width(), kNumberFonts);
                if (!there.cut || there.shown.size() > fit.shown.size()) {
                    nameRoom = below;
                    fit = there;
                }
            }
            AddFitted(CardLine::CallerName, shownName, nameRoom, fit, kCardTextColour, kAreaCaller);
            y = nameRoom.top() + lineHeight;
        }
        if (number.isEmpty()) {
            return y;
        }
        const auto rowRight = [&](int top) {
            return ClearOfArrow(QRect(kBodyLeft, top, theme_.textRight - kBodyLeft, lineHeight))
                .right();
        };
        QRect numberRoom;
        Fit fit = FitNumber(number, y, lineHeight, rowRight(y), numberRoom);
        if (fit.font != CardFontKind::Arial8 && layout_.arrow.id != 0 &&
            y <= layout_.arrow.rect.bottom()) {
            // Beside the arrow the row is short; the row below it may hold the number better.
            const int belowTop = layout_.arrow.rect.bottom() + 1;
            QRect below;
            const Fit there = FitNumber(number, belowTop, lineHeight, rowRight(belowTop), below);
            if (!there.cut && (fit.cut || FontRank(there.font) < FontRank(fit.font))) {
                numberRoom = below;
                fit = there;
            }
        }
        AddFitted(CardLine::CallerNumber, shownNumber, numberRoom, fit, kCardTextColour,
                  kAreaRemote);
        return numberRoom.bottom() + 1;
    }

    static int FontRank(CardFontKind font) {
        return font == CardFontKind::Arial8 ? 0 : font == CardFontKind::Arial7Half ? 1 : 2;
    }

    int TalkTime(int y) {
        const int active = phone_.CountActiveCalls(earliest_);
        activeCalls_ = active;
        if (state_.state != kPhoneOffHook || (phone_.type != kExtUser && active != 0)) {
            return y;
        }
        const int64_t start =
            state_.call.talkStart != 0 ? state_.call.talkStart : state_.call.created;
        // While the operator holds the call aside the line says so instead of counting.
        const QString text =
            look_.heldAside ? QString::fromStdString(strings::Load(StringId::kOnHoldCard))
                            : CardString(TalkTimeText(start != 0 ? look_.now - start : 0)).Text();
        // The box holds the text as it is drawn, to the last fraction of a pixel: one a fraction
        // narrower would cut the word it ends with.
        const QFontMetricsF exact(CardFont(CardFontKind::Arial8));
        const int width = static_cast<int>(std::ceil(std::max(
            exact.horizontalAdvance(QStringLiteral("00:00:00")), exact.horizontalAdvance(text))));
        const int height = measures_.LineHeight(CardFontKind::Arial8);
        const QRect box(theme_.textRight - width, y, width, height);
        AddLine(CardLine::TalkTime, text, box, Qt::AlignRight | Qt::AlignTop, CardFontKind::Arial8,
                kCardTextColour);
        layout_.talkTimeArea = box;
        return y + height;
    }

    void CallCount(int y) {
        if (activeCalls_ <= 0) {
            return;
        }
        const QFontMetrics& metrics = Metrics(CardFontKind::Arial8);
        const QString text = CardString(CallCountText(activeCalls_, look_.now - earliest_)).Text();
        const int width = metrics.horizontalAdvance(text);
        const QRect box(theme_.textRight - width - 5, y, width + 5,
                        measures_.LineHeight(CardFontKind::Arial8));
        layout_.callCountArea = box;
        layout_.queueArea = box;
        if (phone_.type == kExtAcdGroup) {
            // The operator sees how many wait, and reaches them from the lines of the calls.
            layout_.queueArea = QRect(QPoint(theme_.iconLeft, std::min(theme_.callTop, box.top())),
                                      QPoint(theme_.textRight, box.bottom()));
        } else if (phone_.type != kExtAttendant && phone_.type != kExtUser) {
            // Parks, paging groups and conferences count their calls without showing it.
            return;
        }
        AddLine(CardLine::CallCount, text, box, Qt::AlignRight | Qt::AlignTop, CardFontKind::Arial8,
                kCardCountColour);
    }

    void Note() {
        if (phone_.type != kExtUser || phone_.customNote.empty()) {
            return;
        }
        const QRect& icon = layout_.presenceArea;
        const int lineHeight = measures_.LineHeight(CardFontKind::Tahoma8Half);
        const int left = icon.right() + 4;
        const int right =
            layout_.callCountArea.isNull() ? theme_.textRight : layout_.callCountArea.left() - 2;
        const QRect box(left, icon.center().y() - lineHeight / 2, std::max(0, right - left),
                        lineHeight);
        const ShownString note = CardString(phone_.customNote);
        if (AddLine(CardLine::Note, note.Text(), box, Qt::AlignLeft | Qt::AlignVCenter,
                    CardFontKind::Tahoma8Half, kCardTextColour)) {
            SetTip(kAreaNote, box, note);
        }
    }

    void PresenceTip() {
        if (layout_.presenceIcon.id == 0 || look_.statuses == nullptr) {
            return;
        }
        const int index = FindPresenceStatusIndex(*look_.statuses, phone_.status);
        if (index >= 0) {
            SetTip(kAreaPresence, layout_.presenceIcon.rect,
                   CardString(look_.statuses->statuses[static_cast<size_t>(index)].status));
        }
    }

    const WatchedPhone& phone_;
    const CardLook& look_;
    CardLayout& layout_;
    const CardTheme& theme_;
    const CardMeasures& measures_;
    const CardCallState state_;
    int64_t earliest_ = 0;
    int activeCalls_ = 0;
};

}  // namespace

QFont CardFont(CardFontKind kind) {
    // Tahoma is drawn with DejaVu Sans, Arial with Liberation Sans (the same metrics).
    static const std::array<QFont, kCardFontKinds> kFonts{
        SizedFont("DejaVu Sans", 8),       SizedFont("DejaVu Sans", 8.5),
        SizedFont("DejaVu Sans", 9),       SizedFont("Liberation Sans", 8),
        SizedFont("DejaVu Sans", 7.5),     SizedFont("DejaVu Sans", 7),
        SizedFont("Liberation Sans", 7.5), SizedFont("Liberation Sans", 7)};
    return kFonts[static_cast<size_t>(kind)];
}

const CardText* CardLayout::Find(CardLine line) const {
    for (const CardText& text : texts) {
        if (text.line == line) {
            return &text;
        }
    }
    return nullptr;
}

CardLayout LayoutCard(const WatchedPhone& phone, const CardLook& look) {
    CardLayout layout;
    CardLayoutBuilder(phone, look, layout).Build();
    return layout;
}
