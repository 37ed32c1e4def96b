#include "dialer/CHalyxDialer.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "controls/MessageBoxButtons.h"
#include "controls/PlainToolTip.h"
#include "controls/ShownText.h"
#include "controls/WindowUtilities.h"
#include "desktop/SpokenNotice.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CDialPadWnd.h"
#include "paneids/FrameIds.h"
#include "paneids/PaneKind.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "resources/Resources.h"
#include "router/MainFrameRouter.h"
#include "watch/WatchedPhone.h"

namespace {

constexpr int kInUseImage = 594;
constexpr int kActiveImage = 687;
constexpr int kFreeImage = 600;
constexpr int kVoiceMailImage = 512;
const QColor kTextColour(7, 33, 49);
// Arial's metric twin.
const QString kLabelFont = QStringLiteral("Liberation Sans");
// The status label's own line; below it the number, the name and the duration take their turns.
constexpr int kStatusLineHeight = 18;

QColor FromColourRef(uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// A rectangle from exclusive right and bottom edges, as the layout computes them.
QRect FromEdges(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

int RightEdge(const QRect& r) {
    return r.left() + r.width();
}

int BottomEdge(const QRect& r) {
    return r.top() + r.height();
}

// What each picture button does, as its tool tip and accessible name say it. The connection
// button names the link's state instead, which the dialer's logic keeps in its tip.
QString ActionTip(int id) {
    switch (id) {
        case DialerId::kCall:
            return Resources::String(StringId::kCall);
        case DialerId::kHangUp:
            return Resources::String(StringId::kHangUp);
        case DialerId::kPark:
            return Resources::String(StringId::kParkCall);
        case DialerId::kTransfer:
            return Resources::String(StringId::kTransferCall);
        case DialerId::kVoiceMailTransfer:
            return Resources::String(StringId::kTransferToVoiceMail);
        case DialerId::kDnd:
            return Resources::String(StringId::kDoNotDisturb);
        case DialerId::kDialPad:
            return Resources::String(StringId::kDialPad);
        default:
            return QString();
    }
}

}  // namespace

CHalyxDialer::CHalyxDialer(CCallManager& manager, MessageLoop& loop, WinConfig* config,
                           const DialRules* rules, CContactStore* contacts, QWidget* parent)
    : CConsoleWndBase(kPanePhone, parent),
      manager_(manager),
      core_(manager, config, rules, contacts, *this),
      timers_([this](uint32_t id) { Show(core_.OnTimer(id)); }),
      target_(
          std::make_unique<MessageTarget>(loop, [this](Message& m) { return HandleMessage(m); })) {
    inUseIcon_ = Resources::Image(kInUseImage);
    activeIcon_ = Resources::Image(kActiveImage);
    freeIcon_ = Resources::Image(kFreeImage);
    voiceMailIcon_ = Resources::Image(kVoiceMailImage);
    // The controls are laid out for exactly this size: the pane neither stretches to the client
    // height nor lets a splitter resize it, and it keeps its size when it docks on another site.
    SetMinSize(300, 210);
    SetStretch(false);
    SetSizeFollowsSite(false);
    setMouseTracking(true);
}

CHalyxDialer::~CHalyxDialer() {
    // The pad is a window of its own; it goes before the pane's children.
    dialPad_.reset();
    target_.reset();
}

CHalyxButton* CHalyxDialer::MakeButton(int id, int normal, int disabled, int alt, const QPoint& at,
                                       std::function<void()> action) {
    auto* button = new CHalyxButton(this);
    SetControlId(button, id);
    button->setObjectName(QString("dialerButton%1").arg(id));
    button->move(at);
    button->LoadImage(normal);
    if (disabled != 0) {
        button->LoadDisabledImage(disabled);
    }
    if (alt != 0) {
        button->LoadAltImage(alt);
    }
    button->SetDisabled(true);
    button->SetTabStop(true);
    // A key works wherever the focus is in the main window, and only while the pane shows.
    button->setShortcut(ButtonKey(id));
    // A reader speaks the key with the button's name ("Call, push button, F2"): the tip that
    // names it is the pointer's only.
    button->setAccessibleDescription(ButtonKey(id).toString(QKeySequence::NativeText));
    button->SetText(ActionTip(id));
    connect(button, &CHalyxButton::clicked, this, std::move(action));
    buttons_[id] = button;
    return button;
}

bool CHalyxDialer::Create() {
    const std::string className =
        RegisterWndClass("WVXWndClass", 0, Qt::ArrowCursor, QBrush(palette().window()));
    if (className.empty()) {
        WriteLog("ERROR - Failed to register %s\n", "WVXWndClass");
        return false;
    }
    struct ButtonRow {
        int id;
        int normal;
        int disabled;
        int alt;
        QPoint at;
        std::function<void()> action;
    };
    DialerCore& core = core_;
    // A key of a grey button does nothing, and the operator does not see it is grey: on a call
    // she holds, the transfer and park keys say why instead.
    const auto unlessHeld = [this](int id, std::function<void()> action) {
        return [this, id, action = std::move(action)] {
            const std::string why = core_.WhyHeldLineCannotAct(id);
            if (!why.empty()) {
                SpokenNotice::Announce(this, QString::fromStdString(why));
                return;
            }
            action();
        };
    };
    const ButtonRow rows[] = {
        {DialerId::kPark,
         507,
         587,
         0,
         {4, 138},
         unlessHeld(DialerId::kPark, [this] { Show(core_.OnParkClick()); })},
        {DialerId::kTransfer,
         510,
         590,
         599,
         {54, 138},
         unlessHeld(DialerId::kTransfer, [&core] { core.OnCallTransferClicked(); })},
        {DialerId::kVoiceMailTransfer,
         500,
         583,
         596,
         {104, 138},
         unlessHeld(DialerId::kVoiceMailTransfer, [&core] { core.OnVoiceMailTransferClicked(); })},
        {DialerId::kDnd, 501, 584, 606, {54, 176}, [&core] { core.OnDndClick(); }},
        {DialerId::kDialPad, 505, 593, 0, {104, 176}, [this] { OnDialPadClick(); }},
        {DialerId::kCall, 506, 592, 0, {255, 30}, [this] { Show(core_.MakeCallClick()); }},
        {DialerId::kHangUp,
         502,
         591,
         0,
         {255, 68},
         [this] {
             // A key that ends nothing says why: the operator does not see the line is free.
             const std::string why = core_.OnHangUpClick();
             if (!why.empty()) {
                 SpokenNotice::Announce(this, QString::fromStdString(why));
             }
         }},
        {DialerId::kConnection, 513, 0, 515, {255, 68}, [&core] { core.OnConnectClick(); }},
    };
    for (const ButtonRow& row : rows) {
        MakeButton(row.id, row.normal, row.disabled, row.alt, row.at, row.action);
    }
    buttons_[DialerId::kConnection]->hide();
    core_.UpdateConnectionState(manager_.Connection().State());

    auto makeLabel = [this](int id, const char* name, const QString& text, const QRect& rect,
                            float points, bool bold, bool visible) {
        auto* label = new CLabel(this);
        label->setObjectName(name);
        label->Create(text, Qt::AlignLeft | Qt::AlignVCenter, rect, id);
        label->SetTextColor(kTextColour);
        label->SetFontName(kLabelFont);
        label->SetFontSize(points);
        label->SetFontBold(bold);
        label->SetBkColor(Qt::white);
        label->setVisible(visible);
        // The pane speaks its lines itself, as they change and as the keyboard comes in.
        label->SetLabelFor(this);
        return label;
    };
    status_ = makeLabel(DialerId::kStatusLabel, "dialerStatus",
                        QString::fromStdString(core_.Controls().status.text),
                        QRect(17, 53, 210, kStatusLineHeight), 10, false, true);
    address_ = new CAddressTextBox(this);
    address_->setObjectName("dialerAddress");
    address_->SetInnerId(DialerId::kAddressEdit);
    address_->SetFaceName(kLabelFont);
    // The box shows no label of its own: a screen reader names it.
    if (!address_->Create(Resources::String(StringId::kAddressBoxName), false,
                          QRect(17, 71, 210, 20), DialerId::kAddressBox)) {
        return false;
    }
    address_->Inner()->installEventFilter(this);
    number_ = makeLabel(DialerId::kNumberLabel, "dialerNumber", QString(), QRect(37, 71, 190, 20),
                        10, false, false);
    name_ = makeLabel(DialerId::kNameLabel, "dialerName", QString(), QRect(17, 91, 210, 20), 10,
                      true, false);
    duration_ = makeLabel(DialerId::kDurationLabel, "dialerDuration", QString(),
                          QRect(17, 107, 50, 20), 9, false, false);
    MakeKeys();
    created_ = true;
    ControlsChanged();
    Layout();
    return true;
}

// ---- layout and painting ----

void CHalyxDialer::resizeEvent(QResizeEvent* event) {
    CConsoleWndBase::resizeEvent(event);
    Layout();
}

void CHalyxDialer::Layout() {
    if (!created_) {
        return;
    }
    const QRect c = ContentRect();
    frameRect_ = FromEdges(c.left() + 2, c.top() + 28, c.left() + 238, c.top() + 133);
    const int frameRight = RightEdge(frameRect_);
    const int frameBottom = BottomEdge(frameRect_);
    auto place = [](CHalyxButton* button, int left, int top) {
        button->move(left, top);
        button->show();
    };

    const int rowTop = c.top() + 143;
    int right = c.left() + 236;
    for (int id :
         {DialerId::kDnd, DialerId::kPark, DialerId::kVoiceMailTransfer, DialerId::kTransfer}) {
        CHalyxButton* button = buttons_[id];
        place(button, right - button->width(), rowTop);
        right = button->x() - 11;
    }
    CHalyxButton* pad = buttons_[DialerId::kDialPad];
    place(pad, RightEdge(c) - 2 - pad->width(), rowTop);
    CHalyxButton* hangUp = buttons_[DialerId::kHangUp];
    place(hangUp, frameRight + 10, pad->y() - 20 - hangUp->height());
    CHalyxButton* call = buttons_[DialerId::kCall];
    place(call, frameRight + 10, hangUp->y() - 5 - call->height());
    CHalyxButton* connection = buttons_[DialerId::kConnection];
    place(connection, frameRight - 3 - connection->width(), frameRect_.top() + 5);

    const QSize mail = voiceMailIcon_.size();
    core_.SetSlotRect(DialerCore::kVoiceMailSlot,
                      Rect{frameRight - 5 - mail.width(), frameBottom - 5 - mail.height(),
                           frameRight - 5, frameBottom - 5});
    if (!inUseIcon_.isNull() && !activeIcon_.isNull()) {
        const QSize icon = inUseIcon_.size();
        int left = frameRect_.left() + 10;
        const int top = frameBottom - icon.height() - 1;
        for (int i = 0; i < DialerCore::kVoiceMailSlot; ++i) {
            core_.SetSlotRect(i, Rect{left, top, left + icon.width(), top + icon.height()});
            left += icon.width() + 5;
        }
    }

    // Each label moves to where the one above it ended before this pass; the status counts its
    // own line only, as it is taller only while the lines below are hidden.
    const int statusBottom = status_->y() + kStatusLineHeight;
    const int numberBottom = BottomEdge(number_->geometry());
    const int nameBottom = BottomEdge(name_->geometry());
    number_->move(number_->x(), statusBottom);
    name_->move(name_->x(), numberBottom);
    duration_->move(duration_->x(), nameBottom);
    update();
}

QImage CHalyxDialer::SlotIcon(int32_t id) const {
    const GuiCall& slot = core_.Slot(id);
    if (slot.shown == 0) {
        return {};
    }
    if (id == DialerCore::kVoiceMailSlot) {
        return voiceMailIcon_;
    }
    if (slot.blinking != 0 && slot.blinkPhase == 2) {
        return freeIcon_;
    }
    if (slot.freeIcon != 0 && !freeIcon_.isNull()) {
        return freeIcon_;
    }
    if (slot.inUse != 0) {
        return id == core_.GetActiveGuiID() ? activeIcon_ : inUseIcon_;
    }
    return {};
}

void CHalyxDialer::DrawContent(QPainter& painter) {
    if (!created_) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(kTextColour, 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Four quarter arcs in 15 x 15 corner squares; Qt turns counter-clockwise, so the clockwise
    // sweeps are negative.
    const QRectF r(frameRect_);
    const qreal d = 15;
    QPainterPath outline;
    outline.arcMoveTo(QRectF(r.left(), r.top(), d, d), -180);
    outline.arcTo(QRectF(r.left(), r.top(), d, d), -180, -90);
    outline.arcTo(QRectF(r.right() - d, r.top(), d, d), -270, -90);
    outline.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    outline.arcTo(QRectF(r.left(), r.bottom() - d, d, d), -90, -90);
    outline.closeSubpath();
    painter.drawPath(outline);
    painter.restore();
    for (int i = 0; i < DialerCore::kSlotCount; ++i) {
        const QImage icon = SlotIcon(i);
        if (!icon.isNull()) {
            const Rect& at = core_.Slot(i).rect;
            painter.drawImage(QPoint(at.left, at.top), icon);
        }
    }
}

int32_t CHalyxDialer::SlotAt(const QPoint& point) const {
    for (int i = 0; i < DialerCore::kSlotCount; ++i) {
        const GuiCall& slot = core_.Slot(i);
        const Rect& r = slot.rect;
        if (slot.shown != 0 && slot.visible != 0 && point.x() >= r.left && point.x() < r.right &&
            point.y() >= r.top && point.y() < r.bottom) {
            return i;
        }
    }
    return -1;
}

// ---- DialerHost ----

void CHalyxDialer::RepaintSlot(int32_t id) {
    if (id < 0 || id >= DialerCore::kSlotCount) {
        return;
    }
    const Rect& r = core_.Slot(id).rect;
    update(FromEdges(r.left, r.top, r.right, r.bottom));
}

void CHalyxDialer::ControlsChanged() {
    if (!created_ || applying_) {
        return;
    }
    applying_ = true;
    const DialerControls& model = core_.Controls();
    for (const auto& [id, state] : model.buttons) {
        auto found = buttons_.find(id);
        if (found == buttons_.end()) {
            continue;
        }
        CHalyxButton* button = found->second;
        button->SetDisabled(state.disabled);
        button->SetToggled(state.toggled);
        button->SetText(state.tip.empty() ? ActionTip(id) : QString::fromStdString(state.tip));
        button->SetOwnCursor(state.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    const auto apply = [](CLabel* label, const DialerControls::Label& state,
                          const ShownString& text) {
        label->SetText(text);
        label->SetTextColor(FromColourRef(state.colour));
        label->setVisible(state.visible);
    };
    const qsizetype most = CharsForWidth(kWidestLabel);
    // A notice the frame prepared shows as it was prepared; the core's texts, with what they hold
    // of the exchange's, are prepared here, the number as a number.
    const bool notice =
        !statusNotice_.IsEmpty() && model.status.text == statusNotice_.Text().toStdString();
    apply(status_, model.status, notice ? statusNotice_ : ShownOneLine(model.status.text, most));
    apply(number_, model.number, ShownNumber(model.number.text, most));
    apply(name_, model.name, ShownOneLine(model.name.text, most));
    apply(duration_, model.duration, ShownOneLine(model.duration.text, most));
    FitStatus(model);
    SpeakCallState(model);
    if (!model.address.visible && address_->isVisible() && AddressHasFocus()) {
        // A hidden box would hand the focus on along the chain, into another pane; it stays with
        // the pane, where the next digit opens input again.
        setFocus();
    }
    address_->setVisible(model.address.visible);
    applying_ = false;
}

void CHalyxDialer::FitStatus(const DialerControls& model) {
    // A status longer than its line (why a link could not be made, say) is what the operator
    // has to read in full: while the lines below are all hidden it wraps into their room, down to
    // where the duration would end, instead of being cut.
    const bool roomBelow = !model.number.visible && !model.name.visible &&
                           !model.duration.visible && !model.address.visible;
    int height = kStatusLineHeight;
    status_->SetWordWrap(roomBelow);
    if (roomBelow) {
        const int room = BottomEdge(duration_->geometry()) - status_->y();
        height = std::clamp(status_->HeightForText(status_->width()), kStatusLineHeight, room);
    }
    if (status_->height() != height) {
        status_->resize(status_->width(), height);
    }
}

std::string CHalyxDialer::AddressText() const {
    return address_ != nullptr ? address_->Text().toStdString() : std::string();
}

void CHalyxDialer::SetAddressText(const std::string& text) {
    if (address_ == nullptr || address_->Inner() == nullptr) {
        return;
    }
    // A number handed over may be the exchange's: the one-line box shows it as received texts
    // show.
    const QString shown = ShownOneLine(text).Text();
    if (address_->Text() != shown) {
        address_->ShowText(shown);
    }
}

void CHalyxDialer::AppendAddressChar(char key) {
    if (address_ != nullptr) {
        address_->AppendChar(QChar(key));
    }
}

bool CHalyxDialer::AddressHasFocus() const {
    return address_ != nullptr && address_->HasFocus();
}

bool CHalyxDialer::FocusElsewhere() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus != this && !isAncestorOf(focus);
}

void CHalyxDialer::FocusAddress() {
    if (address_ != nullptr && address_->Inner() != nullptr) {
        address_->show();
        address_->Inner()->setFocus();
    }
}

void CHalyxDialer::SelectAllAddress() {
    if (address_ != nullptr) {
        address_->SelectAll();
    }
}

void CHalyxDialer::KillReconnectTimer() {
    if (frame_.killReconnectTimer) {
        frame_.killReconnectTimer();
    }
}

void CHalyxDialer::OnNewVoiceMail(const std::string& text) {
    // The count in the console's own words.
    NotifyDesktop(DesktopNotifier::Kind::VoiceMail, OwnText(StringId::kNewVoiceMailNotice),
                  OwnText(QString::fromStdString(text)));
}

ShownString CHalyxDialer::SlotTip(int32_t slot, const std::string& tip) const {
    // A call's tip names its party: the name set apart from the number, which reads in the order
    // it is dialled. Any other tip is the console's words, with what they carry of the exchange's.
    const GuiCall& call = core_.Slot(slot);
    if (call.tipNumber.empty() || tip != DialerCore::PartyTip(call.tipName, call.tipNumber)) {
        return ShownText(tip);
    }
    if (call.tipName.empty()) {
        return ShownNumber(call.tipNumber);
    }
    const ShownPartyParts party = ShownPartyApart(call.tipName, call.tipNumber);
    return party.name + OwnText(QStringLiteral(" [")) + party.number + OwnText(QStringLiteral("]"));
}

void CHalyxDialer::ShowNotice(const ShownString& text) {
    statusNotice_ = text.Cut(CharsForWidth(kWidestLabel));
    core_.SetStatusText(statusNotice_.Text().toStdString());
}

void CHalyxDialer::Show(const DialerOutcome& outcome) {
    core_.ShowOutcome(outcome, *this);
}

int64_t CHalyxDialer::AskFrame(DialerOutcome::FrameRequest request, WatchedPhone& phone,
                               NumberMode mode) {
    if (frame_.router == nullptr) {
        WriteLog("[DIALER] No frame routes the request for %s\n",
                 MainFrameRouter::LoggedNumber(phone.number).c_str());
        return 1;
    }
    return request == DialerOutcome::FrameRequest::ParkOrPickup
               ? frame_.router->ParkOrPickup(mode, &phone)
               : frame_.router->MakeCall(mode, phone.number, phone.displayName);
}

void CHalyxDialer::ShowMessage(const std::string& text, DialerOutcome::MessageIcon icon) {
    if (messageBox_) {
        messageBox_(text, icon);
        return;
    }
    QMessageBox box(
        icon == DialerOutcome::kIconError ? QMessageBox::Critical : QMessageBox::Warning,
        QStringLiteral("Halyx"), QString::fromStdString(text), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    UseOwnButtonTexts(box);
    box.exec();
}

// ---- input ----

int64_t CHalyxDialer::HandleMessage(Message& message) {
    if (message.code == WM_DIALPAD_KEY) {
        return core_.OnDialPadKey(static_cast<char>(message.wParam & 0xFF));
    }
    return 0;
}

int CHalyxDialer::SetPhoneNumber(const std::string& number, const std::string& name,
                                 NumberMode mode) {
    const int taken = core_.SetPhoneNumber(number, name, mode) ? 1 : 0;
    if (mode == NumberMode::kShow && !number.empty()) {
        // The operator handed the number to the pane (a double-click, a drop): Enter is to dial
        // it. The lists hand the same number on to the messenger, whose box takes the focus
        // as it fills; the box here takes it back once that hand-over has ended.
        QMetaObject::invokeMethod(
            this,
            [this, number] {
                if (address_ != nullptr && address_->isVisible() && AddressText() == number) {
                    FocusAddress();
                }
            },
            Qt::QueuedConnection);
    }
    return taken;
}

void CHalyxDialer::SetActive(int active, int redraw) {
    if (!AddressHasFocus()) {
        HideDialPad();
    }
    CConsoleWndBase::SetActive(active, redraw);
}

void CHalyxDialer::HideDialPad() {
    if (dialPad_ && dialPad_->isVisible()) {
        dialPad_->hide();
    }
}

void CHalyxDialer::OnDialPadClick() {
    if (buttons_[DialerId::kDialPad]->IsDisabled()) {
        return;
    }
    // Beside the pane's controls: a pane taller than its own height (alone in its column) has
    // only empty room further down. The keyboard stays where it is, so the digits typed, F2 and
    // the other keys go on working the pane.
    const QPoint corner = mapToGlobal(QPoint(width(), std::min(height(), MinHeight())));
    if (!dialPad_) {
        dialPad_ = std::make_unique<CDialPadWnd>();
        dialPad_->setObjectName("dialPad");
        dialPad_->Create(this, target_->Handle(), QPoint(corner.x(), corner.y() - 100));
    } else if (dialPad_->isVisible()) {
        dialPad_->hide();
        dialPad_->TellShown(false);
        return;
    }
    dialPad_->move(corner.x(), corner.y() - dialPad_->height());
    dialPad_->show();
    dialPad_->TellShown(true);
}

void CHalyxDialer::mousePressEvent(QMouseEvent* event) {
    const bool boxFocused = AddressHasFocus();
    CConsoleWndBase::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (!boxFocused) {
        HideDialPad();
    }
    Show(core_.OnSlotClick(SlotAt(event->position().toPoint())));
}

void CHalyxDialer::mouseMoveEvent(QMouseEvent* event) {
    CConsoleWndBase::mouseMoveEvent(event);
    const int32_t slot = SlotAt(event->position().toPoint());
    setCursor(core_.WantsHandCursor(slot) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool CHalyxDialer::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int32_t slot = SlotAt(help->pos());
        const auto& tools = core_.Controls().tools;
        auto found = slot >= 0 ? tools.find(slot + 1) : tools.end();
        if (found != tools.end()) {
            QToolTip::showText(help->globalPos(), PlainToolTip(SlotTip(slot, found->second)), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return CConsoleWndBase::event(event);
}
