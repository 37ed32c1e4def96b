// What a screen reader hears of the phone pane: the call's state and party as the lines change,
// once the event that changed them is done; the end of a call told aside; the lines without the
// prompt the number box has answered.
#include <optional>
#include <utility>
#include <vector>

#include "calls/CallStatusText.h"
#include "controls/CLabel.h"
#include "controls/ShownText.h"
#include "desktop/SpokenNotice.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "resources/Resources.h"

namespace {

// The steps in which the console rings the operator's own telephone before it calls her party:
// the pane shows them, but her telephone rings by itself and they say nothing of her call.
// So is the wait of the park service until the exchange holds the operator's other calls: the
// service call goes on as it was.
bool RingsOwnTelephone(const QString& status) {
    for (CallStatus step : {CallStatus::CallingLocalPhone, CallStatus::WaitingLocalPickup,
                            CallStatus::ConfirmedLocally, CallStatus::WaitingForHold}) {
        if (status == QString::fromStdString(CallStatusText(step))) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString CHalyxDialer::Sentences(const std::vector<QString>& lines) {
    QString spoken;
    for (const QString& line : lines) {
        if (!spoken.isEmpty()) {
            spoken +=
                spoken.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
        }
        spoken += line;
    }
    return spoken;
}

std::vector<QString> CHalyxDialer::SpokenLines(const DialerControls& model) const {
    // The status, the party's name and its number, as the pane shows them; the running duration
    // is left out, so a screen reader hears the pane only when a call's state or party changes.
    const std::pair<const CLabel*, const DialerControls::Label*> lines[] = {
        {status_, &model.status}, {name_, &model.name}, {number_, &model.number}};
    std::vector<QString> shown;
    for (const auto& [label, state] : lines) {
        if (state->visible && !label->Text().isEmpty()) {
            shown.push_back(label->Text());
        }
    }
    // "Ringing..." is the same for a call that comes in and one that goes out: a reader hears
    // which.
    if (model.status.visible &&
        status_->Text() == QString::fromStdString(CallStatusText(CallStatus::Ringing))) {
        const GuiCall& slot = core_.Slot(core_.GetActiveGuiID());
        shown.insert(shown.begin(),
                     Resources::String(slot.incoming != 0 ? StringId::kIncomingCall
                                                          : StringId::kOutgoingCall));
    }
    return shown;
}

void CHalyxDialer::SpeakCallState(const DialerControls& model) {
    const std::vector<QString> shown = SpokenLines(model);
    const QString spoken = Sentences(shown);
    if (spoken == spoken_) {
        // Back to what was last said before anything else was: nothing changed.
        pending_.reset();
        return;
    }
    // The same change as the one just told, or about to be, in the words of the step before it:
    // nothing new. The exchange may take a request before the notice of the key that asked for it
    // is spoken; that notice then stands as it was.
    bool toldPending = false;
    const auto toldAs = [&](const QString& before) {
        std::vector<QString> earlier = shown;
        earlier.front() = before;
        const QString said = Sentences(earlier);
        toldPending = pending_ && said == *pending_;
        return toldPending || said == spoken_;
    };
    const bool statusShown = model.status.visible && !shown.empty();
    // A call taken back off hold is joined again: its party and the retrieve were just told, and
    // the established call is the same change. A service the operator's key asked for was told
    // as requested when the key was pressed; the exchange taking the request is the same change.
    if (statusShown &&
        ((status_->Text() == QString::fromStdString(CallStatusText(CallStatus::Established)) &&
          toldAs(Resources::String(StringId::kTakenBack))) ||
         (status_->Text() ==
              QString::fromStdString(CallStatusText(CallStatus::RequestingService)) &&
          toldAs(QString::fromStdString(CallStatusText(CallStatus::Requesting)))))) {
        if (!toldPending) {
            spoken_ = spoken;
            pending_.reset();
        }
        return;
    }
    // Skipped without being kept, so that the call's step shown again after them ("Calling..."
    // once the telephone is off the hook) is no news either; an end told meanwhile is spoken by
    // itself.
    if (model.status.visible && RingsOwnTelephone(status_->Text())) {
        return;
    }
    if (!std::exchange(spokenOnce_, true) || quiet_) {
        spoken_ = spoken;
        pending_.reset();
        return;
    }
    // The labels change out of the focus, where a reader does not follow them: the window's
    // notice speaks for them, once the event that changed them is done, so that the steps of one
    // change (a slot opened and dialled at once) are heard as the one they end in.
    pending_ = spoken;
    alsoConnected_.clear();
    lineWords_.clear();
    freeLine_ = false;
    const int32_t active = core_.GetActiveGuiID();
    const std::vector<std::string> others = active != DialerCore::kVoiceMailSlot
                                                ? core_.OtherConnectedLines(active)
                                                : std::vector<std::string>();
    const bool established =
        statusShown &&
        status_->Text() == QString::fromStdString(CallStatusText(CallStatus::Established));
    if (active != DialerCore::kVoiceMailSlot && core_.Slot(active).free != 0 && !others.empty()) {
        // The line shown has no call any more (its number cancelled, its call ended or passed
        // on) while other lines hold theirs: the line and the calls still up are news, as the
        // line's key tells them; the presence the labels go back to is not, how the call ended
        // is.
        freeLine_ = model.status.text == core_.PresenceStatusText();
        lineWords_ = QString::fromStdString(freeLine_ ? core_.LineText(active)
                                                      : DialerCore::LineName(active));
    } else if (endedLine_ >= 0 && endedLine_ != active && core_.Slot(active).free == 0) {
        // A call ended on its line and the pane went on to another line's call: which one.
        lineWords_ = QString::fromStdString(DialerCore::LineName(active));
    }
    // A call established while others stay connected: both parties may hear the operator.
    if (established || !lineWords_.isEmpty()) {
        for (const std::string& other : others) {
            alsoConnected_.push_back(QString::fromStdString(other));
        }
    }
    ScheduleSpeech();
}

void CHalyxDialer::ScheduleSpeech() {
    if (!std::exchange(speechScheduled_, true)) {
        QMetaObject::invokeMethod(
            this, [this] { SpeakNow(); }, Qt::QueuedConnection);
    }
}

void CHalyxDialer::SpeakNow() {
    speechScheduled_ = false;
    const QString end = std::exchange(callEnd_, QString());
    endedLine_ = -1;
    if (pending_) {
        spoken_ = *std::exchange(pending_, std::nullopt);
        std::vector<QString> lines;
        for (const QString& line :
             {std::exchange(lineWords_, QString()),
              std::exchange(freeLine_, false) ? QString() : WithoutLatePrompt(spoken_)}) {
            if (!line.isEmpty()) {
                lines.push_back(line);
            }
        }
        lines.insert(lines.end(), alsoConnected_.begin(), alsoConnected_.end());
        alsoConnected_.clear();
        const QString news = Sentences(lines);
        if (end.isEmpty()) {
            SpokenNotice::Announce(this, news);
        } else {
            SpokenNotice::Announce(this, news.isEmpty() ? end : Sentences({end, news}));
        }
    } else if (!end.isEmpty()) {
        SpokenNotice::Announce(this, end);
    }
}

QString CHalyxDialer::WithoutLatePrompt(const QString& spoken) const {
    // The prompt is told once the event that opened the input is done; by then the key that
    // opened it is in the box, and a reader has echoed it: the prompt would follow the number.
    const QString prompt = Resources::String(StringId::kNumberPrompt);
    if (address_ == nullptr || address_->Text().isEmpty() || !spoken.startsWith(prompt)) {
        return spoken;
    }
    QString rest = spoken.mid(prompt.size());
    if (!rest.isEmpty() && !rest.startsWith(QStringLiteral(". "))) {
        return spoken;
    }
    return rest.mid(2);
}

void CHalyxDialer::TellCallAside(int32_t line, const std::string& status, const std::string& name,
                                 const std::string& number) {
    std::vector<QString> lines;
    // Among calls on other lines, an end is told with the line it was on.
    if (line >= 0 && !core_.OtherConnectedLines(line).empty()) {
        lines.push_back(QString::fromStdString(DialerCore::LineName(line)));
        endedLine_ = line;
    }
    lines.push_back(QString::fromStdString(status));
    for (const std::string& party : {name, number}) {
        if (!party.empty()) {
            lines.push_back(ShownOneLine(party, CharsForWidth(kWidestLabel)).Text());
        }
    }
    callEnd_ = callEnd_.isEmpty() ? Sentences(lines) : Sentences({callEnd_, Sentences(lines)});
    // Spoken with what the labels show next when they change in the same event, by itself
    // otherwise.
    ScheduleSpeech();
}
