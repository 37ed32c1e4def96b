/*
 * Builds the operator's texts about history and settings that could not be opened or saved,
 * picking a resource string by the cause it finds. It also shows the save-failure notice as one
 * non-modal box per window. That box is found again by its object name, so later failures and a
 * recovery rewrite it instead of stacking new boxes.
 */
#include "start/HistoryNotices.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include "controls/MessageBoxButtons.h"
#include "history/CHistoryManager.h"
#include "platform/StringTable.h"
#include "profile/WinProfile.h"
#include "resources/Resources.h"
#include "store/DiskCause.h"

namespace {

// Gives the place named in notices: the open file's path, or else the profile folder's history.db.
QString FileOf(const CHistoryManager& history) {
    return QString::fromStdString(history.HistoryPlace());
}

}  // namespace

QString HistorySaveFailureText(const CHistoryManager& history, const std::string& reason) {
    const QString file = QString::fromStdString(history.HistoryPlace());
    const QString folder = QFileInfo(file).absolutePath();
    // One pass each, so a reason that holds a "%2" keeps it.
    const std::string notOpen = history.WhyNotOpen();
    // A file that never opened outranks the save's reason, which is then not shown at all.
    if (!notOpen.empty()) {
        std::string user;
        const std::string owner = ForeignOwner(history.HistoryPlace(), &user);
        // ForeignOwner named an owner, so the text also names the operator's user and quotes the
        // folder for the shell.
        if (!owner.empty()) {
            return Resources::String(StringId::kHistoryForeignOwner)
                .arg(file, QString::fromStdString(owner), QString::fromStdString(user),
                     QString::fromStdString(ShellQuoted(folder.toStdString())));
        }
        return Resources::String(StringId::kNotOpen)
            .arg(file, QString::fromStdString(notOpen), folder);
    }
    // SQLite calls a file whose folder went "a readonly database": the folder says what happened.
    if (!QFileInfo::exists(folder)) {
        return Resources::String(StringId::kFolderGone).arg(folder, file);
    }
    return Resources::String(StringId::kSaveFailure)
        .arg(QString::fromStdString(reason), FileOf(history));
}

// Empty while the file is open; otherwise this is the not-open branch above, so the empty reason
// is never shown.
QString HistoryNotOpenText(const CHistoryManager& history) {
    return history.WhyNotOpen().empty() ? QString()
                                        : HistorySaveFailureText(history, std::string());
}

std::string SettingsNotReadText(const WinProfile& profile) {
    if (!profile.SettingsUnread()) {
        return std::string();
    }
    const std::string file = profile.ConfigFile();
    std::string user;
    const std::string owner = ForeignOwner(file, &user);
    if (!owner.empty()) {
        // The user fills two of the string's arguments.
        return strings::Load(StringId::kSettingsForeign,
                             {file, owner, user, user, ShellQuoted(profile.GetProfileFolder())});
    }
    const std::string why = profile.OpenFailure(file);
    // When the profile gives no reason, a general reason from the string table is shown instead.
    return strings::Load(StringId::kSettingsNotRead,
                         {file, why.empty() ? strings::Load(StringId::kNotOpenedReason) : why});
}

QString HistoryUnsavedAtExitText(const CHistoryManager& history) {
    return QString::fromStdString(
        HistoryUnsavedAtExitTeller(history)(history.UnsavedCalls(), history.UnsavedMessages()));
}

std::function<std::string(size_t, size_t)> HistoryUnsavedAtExitTeller(
    const CHistoryManager& history) {
    // The string and file name are captured by value now, so a later call reads neither the
    // history nor the resources.
    return [text = Resources::String(StringId::kUnsavedAtExit), file = FileOf(history)](
               size_t calls, size_t messages) {
        return text.arg(QString::number(calls), QString::number(messages), file).toStdString();
    };
}

void TellHistorySavedAgain(QWidget* parent, const CHistoryManager& history) {
    // Without a parent, or once the operator closed the box (it is then deleted), nothing is
    // changed.
    QWidget* window = parent != nullptr ? parent->window() : nullptr;
    auto* box =
        window != nullptr ? window->findChild<QMessageBox*>(kHistorySaveFailureNotice) : nullptr;
    if (box != nullptr) {
        box->setIcon(QMessageBox::Information);
        box->setText(Resources::String(StringId::kSavedAgain).arg(FileOf(history)));
    }
}

void ShowHistorySaveFailure(QWidget* parent, const QString& text) {
    QWidget* window = parent != nullptr ? parent->window() : nullptr;
    auto* box =
        window != nullptr ? window->findChild<QMessageBox*>(kHistorySaveFailureNotice) : nullptr;
    // Reused while open, so a burst of failures rewrites one box.
    if (box == nullptr) {
        box = new QMessageBox(QMessageBox::Warning, Resources::String(StringId::kProductName),
                              QString(), QMessageBox::Ok, window);
        box->setObjectName(kHistorySaveFailureNotice);
        // Closing deletes the box, so the next failure builds a new one.
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The file name and SQLite's reason are never read as rich text.
        box->setTextFormat(Qt::PlainText);
        // Non-modal, so calls and messages keep being handled while it is up.
        box->setModal(false);
        UseOwnButtonTexts(*box);
    }
    // A box that last said the history was saved again warns again.
    box->setIcon(QMessageBox::Warning);
    box->setText(text);
    box->show();
    // Brings a box that is already open, perhaps behind other windows, to the front.
    box->raise();
}
