/*
 * Carries out a card's commands: drops, double-clicks, the context and keyboard menus, pictures,
 * renaming and presence notes. The decisions come from CardGestureRequest and
 * DropOnOwnCardRequest, and SendRequest turns a request into a call on the environment's
 * CardRequests. Config, dialogs, requests and statuses come from the list's environment, and each
 * is checked for null before use. Steps that open a modal menu or dialog hold the card in a
 * QPointer and look its phone up again afterwards, because the card can be destroyed during the
 * nested loop.
 */
#include "cards/CardCommands.h"

#include <QCursor>
#include <QPointer>
#include <memory>
#include <string>

#include "base/WriteLog.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CardActions.h"
#include "cards/CardDialogs.h"
#include "cards/CardMenus.h"
#include "cards/CardRequests.h"
#include "controls/ShownText.h"
#include "desktop/SpokenNotice.h"
#include "platform/StringTable.h"
#include "popups/PictureImage.h"
#include "profile/HudConfig.h"
#include "profile/PresenceStatusList.h"
#include "watch/WatchedPhone.h"

namespace {}  // namespace

void CardCommands::DropOn(CHalyxCard& target) {
    const CardEnvironment& env = list_.Environment();
    WatchedPhone* dragged = card_.Phone();
    WatchedPhone* onto = target.Phone();
    if (dragged == nullptr || onto == nullptr || env.requests == nullptr) {
        return;
    }
    const std::string own = env.config != nullptr ? env.config->queueSipPhone : std::string();
    CardRequest request;
    // On the own card, the request is judged for the dragged phone against the own phone.
    if (onto->ownPhone != 0) {
        request = DropOnOwnCardRequest(*dragged, *onto, own);
        if (request.kind == CardRequestKind::kBargeInMenu) {
            // The menu runs its own loop, so the card is held in a QPointer, and the chosen
            // barge-in mode goes through Run, which checks the call again.
            const QPointer<CHalyxCard> self(&card_);
            const int chosen = TrackMenuModel(BargeInMenuModel(), QCursor::pos(), card_.window());
            if (self && chosen != 0) {
                Run(chosen);
            }
            return;
        }
        // Other requests from a drop on the own card, such as an intercept, act on the dragged
        // phone.
        onto = dragged;
    } else {
        // On any other card, the target phone's gesture decides the request, with kCall as the
        // dialling mode.
        request = CardGestureRequest(*onto, own, NumberMode::kCall);
    }
    SendRequest(request, *onto);
}

void CardCommands::SendRequest(const CardRequest& request, WatchedPhone& phone) const {
    CardRequests* requests = list_.Environment().requests;
    if (requests == nullptr) {
        return;
    }
    // The barge-in menu kind and kNone send nothing here.
    switch (request.kind) {
        case CardRequestKind::kMakeCall:
            requests->MakeCall(request.mode, phone);
            break;
        case CardRequestKind::kInterceptCall:
            requests->InterceptCall(request.call, phone);
            break;
        case CardRequestKind::kParkOrPickup:
            requests->ParkOrPickup(phone);
            break;
        default:
            break;
    }
}

void CardCommands::TellCallOver(const WatchedPhone& phone, StringId text) const {
    if (const CardEnvironment& env = list_.Environment(); env.dialogs != nullptr) {
        // The party is named by its display name, or by its number when there is none.
        const ShownString party =
            phone.displayName.empty() ? ShownNumber(phone.number) : ShownOneLine(phone.displayName);
        env.dialogs->ShowError(OwnText(text, {party}).Text().toStdString());
    }
}

void CardCommands::RunOfferedAction(const CardRequest& offered) const {
    WatchedPhone* phone = card_.Phone();
    if (phone == nullptr) {
        return;
    }
    // The request is worked out again because the phone may have changed since the action was
    // offered; when the kind is the same, the fresh request, with its current call, is sent.
    const CardRequest now = DoubleClickRequest();
    if (now.kind == offered.kind) {
        SendRequest(now, *phone);
    } else if (offered.kind == CardRequestKind::kMakeCall) {
        // A call is still a call, whatever the extension does now.
        SendRequest(offered, *phone);
    } else if (offered.kind == CardRequestKind::kInterceptCall) {
        // The colleague may have answered while the operator chose: he is on the call then, and
        // only the ringing call is gone.
        TellCallOver(*phone, phone->calls.empty() ? StringId::kNoLongerOnCall
                                                  : StringId::kNothingToIntercept);
    }
}

CardRequest CardCommands::DoubleClickRequest() const {
    const CardEnvironment& env = list_.Environment();
    const WatchedPhone* phone = card_.Phone();
    // The own card, a card being moved and a list with no request sink ask nothing.
    if (phone == nullptr || card_.IsOwnCard() || card_.IsMoving() || env.requests == nullptr) {
        return {};
    }
    const std::string own = env.config != nullptr ? env.config->queueSipPhone : std::string();
    return CardGestureRequest(*phone, own, NumberMode::kOperatorCall);
}

std::vector<MenuItemModel> CardCommands::MenuAt(const QPoint& point) const {
    const WatchedPhone* phone = card_.Phone();
    if (phone == nullptr) {
        return {};
    }
    const CardEnvironment& env = list_.Environment();
    // The status menu appears only for the own online card, clicked inside its presence area, with
    // at least one status known; any other click gets the context menu.
    if (card_.IsOwnCard() && !card_.IsOffline() && card_.Layout().presenceArea.contains(point) &&
        env.statuses != nullptr && !env.statuses->statuses.empty()) {
        std::vector<std::string> texts;
        for (const PresenceStatus& status : env.statuses->statuses) {
            texts.push_back(status.status);
        }
        return StatusMenuModel(texts, list_.OwnPresence().OwnStatusCommand());
    }
    return CardContextMenuModel(card_.IsOwnCard(), phone->type,
                                env.config != nullptr ? env.config->cardType : 0);
}

void CardCommands::Run(int id) {
    const CardEnvironment& env = list_.Environment();
    WatchedPhone* phone = card_.Phone();
    if (phone == nullptr) {
        return;
    }
    const bool ownCard = card_.IsOwnCard();
    // The colour index is the offset from kCmdColourFirst, and the cards are recoloured only when
    // ApplyCardColour reports a change.
    if (id >= kCmdColourFirst && id <= kCmdColourLast) {
        if (env.config != nullptr &&
            ApplyCardColour(*env.config, phone->type, ownCard, id - kCmdColourFirst)) {
            list_.RecolourCards(phone->type, ownCard);
        }
    } else if (id == kCmdStyle1 || id == kCmdStyle2) {
        if (env.config != nullptr && ApplyCardType(*env.config, id)) {
            list_.ApplyFrameStyle();
        }
    } else if (id >= kCmdListenIn && id <= kCmdBargeIn) {
        // The barge-in mode passed on is the offset from kCmdListenIn, and the call is checked
        // again because it may have ended while the menu was open.
        card_.SlideHome();
        if (phone->lineState == kPhoneOffHook && !phone->calls.empty()) {
            if (env.requests != nullptr) {
                env.requests->BargeIn(id - kCmdListenIn, *phone);
            }
        } else {
            // The call ended while the operator chose: nothing to listen in on, and he is told.
            TellCallOver(*phone, StringId::kNoLongerOnCall);
        }
    } else if (id == kCmdUpdatePicture) {
        UpdatePicture();
    } else if (id == kCmdRemovePicture) {
        RemovePicture();
    } else if (env.requests == nullptr) {
        return;
    } else if (id == kCmdRemoveCard) {
        env.requests->RemoveCard(*phone);
    } else if (id == kCmdRestoreName) {
        env.requests->RenameCard(nullptr, *phone);
    } else if (id == kCmdRenameCard) {
        Rename();
    } else if (id == kCmdSendMessage) {
        env.requests->SendMessage(*phone);
    } else if (id >= kCmdStatusFirst && id <= kCmdStatusLast && env.statuses != nullptr) {
        const size_t index = static_cast<size_t>(id - kCmdStatusFirst);
        if (index < env.statuses->statuses.size()) {
            const std::string own =
                env.config != nullptr ? env.config->queueSipPhone : phone->number;
            env.requests->SetOnlineStatus(own, env.statuses->statuses[index].status);
        } else if (index == env.statuses->statuses.size()) {
            UpdateStatusText();
        }
    }
}

void CardCommands::SetDroppedPicture(const QImage& image) {
    const CardEnvironment& env = list_.Environment();
    WatchedPhone* phone = card_.Phone();
    // Pictures live on the config's watch entry for the number, so without config or entry nothing
    // happens.
    WatchExtension* entry = phone != nullptr && env.config != nullptr
                                ? env.config->FindWatchExtension(phone->number)
                                : nullptr;
    if (entry == nullptr) {
        return;
    }
    std::string error;
    const std::unique_ptr<Picture> picture = PictureFromImage(image, error);
    // On failure, the error is logged and shown, and the phone's picture is left as it was.
    if (picture == nullptr || entry->SetPictureFromImage(picture.get(), error) != 1) {
        WriteLog("Failed to set picture: %s. %s\n", phone->number.c_str(), error.c_str());
        if (env.dialogs != nullptr) {
            env.dialogs->ShowError(strings::Load(StringId::kPictureRefused, {error}));
        }
        return;
    }
    // The phone takes the entry's new picture and thumbnail before the card is rendered again, and
    // then the number is handed to StorePicture.
    phone->picture = entry->picture;
    phone->thumbnail = entry->thumbnail;
    card_.RenderCard();
    if (env.dialogs != nullptr) {
        env.dialogs->StorePicture(phone->number);
    }
}

void CardCommands::UpdatePicture() {
    const CardEnvironment& env = list_.Environment();
    WatchExtension* entry =
        env.config != nullptr ? env.config->FindWatchExtension(card_.Phone()->number) : nullptr;
    std::string path;
    int type = 0;
    // The file chooser runs its own loop, in which the card may go.
    const QPointer<CHalyxCard> self(&card_);
    if (entry == nullptr || env.dialogs == nullptr || !env.dialogs->SelectPicture(path, type) ||
        !self || card_.Phone() == nullptr) {
        return;
    }
    WatchedPhone* phone = card_.Phone();
    // The phone and its entry are looked up again after the chooser closes, since they may have
    // gone while it was open.
    entry = env.config->FindWatchExtension(phone->number);
    if (entry == nullptr) {
        return;
    }
    std::string error;
    // The type chosen in the dialog is passed on as the picture format.
    if (entry->SetPictureFromFile(path, static_cast<Picture::Format>(type), error) != 1) {
        WriteLog("Failed to load picture: %s. %s\n", phone->number.c_str(), error.c_str());
        env.dialogs->ShowError(strings::Load(StringId::kPictureRefused, {error}));
        return;
    }
    phone->picture = entry->picture;
    phone->thumbnail = entry->thumbnail;
    card_.RenderCard();
    card_.update();
    env.dialogs->StorePicture(phone->number);
}

void CardCommands::RemovePicture() {
    const CardEnvironment& env = list_.Environment();
    WatchedPhone* phone = card_.Phone();
    WatchExtension* entry =
        env.config != nullptr ? env.config->FindWatchExtension(phone->number) : nullptr;
    // With no thumbnail or no entry, there is nothing to remove.
    if (!phone->thumbnail || entry == nullptr) {
        return;
    }
    phone->picture.reset();
    phone->thumbnail.reset();
    entry->ClearPicture();
    if (env.dialogs != nullptr) {
        env.dialogs->StorePicture(phone->number);
    }
    card_.RenderCard();
    card_.update();
}

void CardCommands::Rename() {
    const CardEnvironment& env = list_.Environment();
    // The number and name are copied before the dialog opens, since the card and its phone may go
    // while it is open.
    const std::string number = card_.Phone()->number;
    std::string name = card_.Phone()->displayName;
    // The dialog runs its own loop, in which the card or its phone may go.
    const QPointer<CHalyxCard> self(&card_);
    if (env.dialogs == nullptr || !env.dialogs->AskCardName(number, name) || !self) {
        return;
    }
    WatchedPhone* phone = card_.Phone();
    // The card is renamed only when AcceptCardName accepts the new name against the phone's number
    // and current name.
    if (phone != nullptr && AcceptCardName(name, phone->number, phone->displayName)) {
        env.requests->RenameCard(&name, *phone);
    }
}

void CardCommands::UpdateStatusText() {
    const CardEnvironment& env = list_.Environment();
    const std::string presence = card_.Phone()->status;
    // The note kept for the current presence is what the dialog starts from and what a changed
    // note is judged against.
    const std::string kept = card_.Phone()->notesByStatus[presence];
    std::string note = kept;
    const QPointer<CHalyxCard> self(&card_);
    if (env.dialogs == nullptr || !env.dialogs->AskStatusText(presence, note) || !self ||
        card_.Phone() == nullptr) {
        return;
    }
    if (note == kept) {
        // Nothing goes to the exchange; the operator still hears that OK was taken.
        SpokenNotice::Announce(
            &card_, QString::fromStdString(strings::Load(StringId::kStatusTextUnchanged)));
        return;
    }
    WatchedPhone* phone = card_.Phone();
    // A changed note is stored under its presence and as the custom note before the exchange is
    // told.
    phone->notesByStatus[presence] = note;
    phone->customNote = note;
    env.requests->StatusTextChanged(note, *phone);
}

bool CardCommands::OffersBargeIn() const {
    // The own card is looked for only at the front of the list, and it must really be the own card
    // with a phone.
    const CHalyxCard* own = list_.Cards().empty() ? nullptr : list_.Cards().front().get();
    const WatchedPhone* phone = card_.Phone();
    if (phone == nullptr || card_.IsOwnCard() || own == nullptr || !own->IsOwnCard() ||
        own->Phone() == nullptr) {
        return false;
    }
    const CardEnvironment& env = list_.Environment();
    const std::string ownNumber = env.config != nullptr ? env.config->queueSipPhone : std::string();
    // The barge-in entry is offered exactly when dropping this card on the own card would open the
    // barge-in menu.
    return DropOnOwnCardRequest(*phone, *own->Phone(), ownNumber).kind ==
           CardRequestKind::kBargeInMenu;
}

std::vector<MenuItemModel> CardCommands::KeyboardMenu() const {
    const WatchedPhone* phone = card_.Phone();
    if (phone == nullptr) {
        return {};
    }
    // The keyboard menu combines the double-click action's text, the barge-in offer and the usual
    // context menu.
    return CardKeyboardMenuModel(
        CardActionText(DoubleClickRequest(), *phone), OffersBargeIn(),
        CardContextMenuModel(
            card_.IsOwnCard(), phone->type,
            list_.Environment().config != nullptr ? list_.Environment().config->cardType : 0));
}
