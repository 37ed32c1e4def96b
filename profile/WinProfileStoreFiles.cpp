// The profile's stores and their files: each store writes only into the file that is its own.
#include <memory>

#include "history/CHistoryManager.h"
#include "platform/SetAsideFile.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/StoreCompanions.h"
#include "store/StoreStamp.h"
#include "store/WriteLog.h"

namespace {}  // namespace

bool WinProfile::ClaimOwnStore(SQLiteDatabase& db, std::string& why) {
    if (configDb_ && profileIdNew_) {
        // config.db was made (or first marked) in this run: a marked store beside it knows
        // better whose profile this is.
        profileIdNew_ = false;
        const std::string named = StampedProfileId(db);
        if (!named.empty() && named != profileId_) {
            StampStore(*configDb_, named);
            profileId_ = named;
        }
    }
    const bool first = profileId_.empty();
    const StoreClaim claim = ClaimStore(db, profileId_, why);
    if (first && claim == StoreClaim::Stamped) {
        profileIdNew_ = true;
    }
    if (claim == StoreClaim::NotOwn) {
        WriteLog("[PROFILE] %s is not this profile's: %s\n", db.Path().c_str(), why.c_str());
        return false;
    }
    return true;
}

bool WinProfile::RenewStore(std::unique_ptr<SQLiteDatabase>& handle, FileFate fate,
                            const std::function<void()>& reopen, std::string& notice) {
    // Logged once, with the notice the operator is told (TellOperator).
    const std::string path = handle->Path();
    handle.reset();
    SetAsideOutcome outcome;
    outcome.path = path;
    if (fate == FileFate::Replaced) {
        // The file that took its place may be anyone's: it is kept as it is, never written to.
        outcome = SetAsideFile(path, strings::Load(StringId::kTookThePlace), Companions());
        outcome.cause = SetAsideOutcome::Cause::ReplacedWhileOpen;
        if (!outcome.Moved()) {
            notice = strings::Load(StringId::kNotRenewed, {path, outcome.error});
            return false;
        }
        // The note goes now, before the new file is opened (which would tell a note it finds);
        // the operator hears it from the caller.
        DropSetAsideNote(outcome);
    }
    reopen();
    if (!handle) {
        const std::string why = OpenFailure(path);
        notice = strings::Load(StringId::kNotRenewed, {path, why.empty() ? HistoryBusy() : why});
        return false;
    }
    notice =
        outcome.Moved() ? outcome.Notice() : strings::Load(StringId::kDeletedWhileOpen, {path});
    return true;
}

bool WinProfile::RenewHistoryFile(FileFate fate, std::string& notice) {
    if (!historyDb_ || fate == FileFate::Same) {
        return false;
    }
    openFailures_.erase(ProfileFile("history.db"));
    return RenewStore(
        historyDb_, fate, [this] { CreateHistoryTables(false); }, notice);
}

bool WinProfile::FollowConfigFile() {
    // A change open on the connection is its owner's to end first: the file is followed at the
    // next save after it.
    if (!configDb_ || renewingConfig_ || configDb_->InTransaction()) {
        TellCompanionsSetAside();
        return false;
    }
    try {
        // What lies beside the file is looked at as SQLite reads it.
        configDb_->LookAtItsFile();
    } catch (const SQLiteException& e) {
        // Locked or unreadable: the save that follows meets it and says so.
        WriteLog("[PROFILE] %s cannot be read: %s\n", configDb_->Path().c_str(), e.what());
    }
    TellCompanionsSetAside();
    const FileFate fate = configDb_->Fate();
    if (fate == FileFate::Same) {
        return false;
    }
    renewingConfig_ = true;
    std::string notice;
    if (fate == FileFate::ChangedElsewhere) {
        // Another program's change (the sqlite3 tool) stays. A file that went back to an older
        // copy of itself is the profile's still, only older: what the console holds goes back
        // into it.
        const std::string path = configDb_->Path();
        const bool wentBack = StoreChangedElsewhere(*configDb_->FileKey()).wentBack;
        TakeStoreAsItIsNow(*configDb_->FileKey());
        if (wentBack) {
            SaveEverySetting();
            notice = strings::Load(StringId::kSettingsWentBack, {path});
        }
    } else {
        openFailures_.erase(ProfileFile("config.db"));
        const bool renewed = RenewStore(
            configDb_, fate,
            [this] {
                CreateConfigTables(false);
                CreateAppSettings();
            },
            notice);
        if (renewed) {
            SaveEverySetting();
        }
    }
    renewingConfig_ = false;
    TellOperator(notice);
    return true;
}

void WinProfile::SaveEverySetting() {
    // Every setting the console holds goes into the file, as a change would write it.
    if (config_) {
        config_->GetGeneralConfig().changed = 1;
        config_->GetHudConfig().changed = 1;
        config_->GetHudConfig().watchListChanged = 1;
        config_->GetRoutingConfig().changed = 1;
        config_->GetLdapConfig().changed = 1;
        config_->SaveHalyxSettings();
        config_->SaveHudSettings();
        config_->SaveRoutingSettings();
        config_->SaveWatchExtensionSettings();
        config_->SaveLdapSettings();
    }
    SaveAppSettings();
}

SQLiteDatabase* WinProfile::GetConfigDbInItsFile() {
    FollowConfigFile();
    return configDb_.get();
}

void WinProfile::TellCompanionsSetAside() {
    for (const char* name : {"config.db", "history.db", "contacts.db"}) {
        for (const SetAsideOutcome& outcome : TakeCompanionsSetAside(ProfileFile(name))) {
            TellOperator(outcome.Notice());
            DropSetAsideNote(outcome);
        }
    }
    for (const SetAsideOutcome& outcome : TakeCompanionsSetAside(baseFolder_ + "application.db")) {
        TellOperator(outcome.Notice());
        DropSetAsideNote(outcome);
    }
}

void WinProfile::TellOperator(const std::string& text) {
    if (text.empty()) {
        return;
    }
    WriteLog("[PROFILE] %s\n", text.c_str());
    if (noticeSink_) {
        noticeSink_(text);
    } else if (messageSink_) {
        messageSink_(text);
    }
}
