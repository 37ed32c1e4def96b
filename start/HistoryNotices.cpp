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

constexpr uint32_t kTitleString = 57344;
constexpr uint32_t kSaveFailureText = 2440;
constexpr uint32_t kUnsavedAtExitText = 2441;
constexpr uint32_t kNotOpenText = 2442;
constexpr uint32_t kFolderGoneText = 2443;
constexpr uint32_t kSavedAgainText = 4539;
constexpr uint32_t kForeignOwnerText = 4548;
constexpr uint32_t kSettingsNotReadText = 4545;
constexpr uint32_t kSettingsForeignText = 4546;
constexpr uint32_t kNotOpenedReason = 4549;

QString FileOf(const CHistoryManager& history) {
    return QString::fromStdString(history.HistoryPlace());
}

}  // namespace

QString HistorySaveFailureText(const CHistoryManager& history, const std::string& reason) {
    const QString file = QString::fromStdString(history.HistoryPlace());
    const QString folder = QFileInfo(file).absolutePath();
    // One pass each, so a reason that holds a "%2" keeps it.
    const std::string notOpen = history.WhyNotOpen();
    if (!notOpen.empty()) {
        std::string user;
        const std::string owner = ForeignOwner(history.HistoryPlace(), &user);
        if (!owner.empty()) {
            return Resources::String(kForeignOwnerText)
                .arg(file, QString::fromStdString(owner), QString::fromStdString(user),
                     QString::fromStdString(ShellQuoted(folder.toStdString())));
        }
        return Resources::String(kNotOpenText).arg(file, QString::fromStdString(notOpen), folder);
    }
    // SQLite calls a file whose folder went "a readonly database": the folder says what happened.
    if (!QFileInfo::exists(folder)) {
        return Resources::String(kFolderGoneText).arg(folder, file);
    }
    return Resources::String(kSaveFailureText).arg(QString::fromStdString(reason), FileOf(history));
}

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
        return strings::Load(kSettingsForeignText,
                             {file, owner, user, user, ShellQuoted(profile.GetProfileFolder())});
    }
    const std::string why = profile.OpenFailure(file);
    return strings::Load(kSettingsNotReadText,
                         {file, why.empty() ? strings::Load(kNotOpenedReason) : why});
}

QString HistoryUnsavedAtExitText(const CHistoryManager& history) {
    return QString::fromStdString(
        HistoryUnsavedAtExitTeller(history)(history.UnsavedCalls(), history.UnsavedMessages()));
}

std::function<std::string(size_t, size_t)> HistoryUnsavedAtExitTeller(
    const CHistoryManager& history) {
    return [text = Resources::String(kUnsavedAtExitText), file = FileOf(history)](size_t calls,
                                                                                  size_t messages) {
        return text.arg(QString::number(calls), QString::number(messages), file).toStdString();
    };
}

void TellHistorySavedAgain(QWidget* parent, const CHistoryManager& history) {
    QWidget* window = parent != nullptr ? parent->window() : nullptr;
    auto* box =
        window != nullptr ? window->findChild<QMessageBox*>(kHistorySaveFailureNotice) : nullptr;
    if (box != nullptr) {
        box->setIcon(QMessageBox::Information);
        box->setText(Resources::String(kSavedAgainText).arg(FileOf(history)));
    }
}

void ShowHistorySaveFailure(QWidget* parent, const QString& text) {
    QWidget* window = parent != nullptr ? parent->window() : nullptr;
    auto* box =
        window != nullptr ? window->findChild<QMessageBox*>(kHistorySaveFailureNotice) : nullptr;
    if (box == nullptr) {
        box = new QMessageBox(QMessageBox::Warning, Resources::String(kTitleString), QString(),
                              QMessageBox::Ok, window);
        box->setObjectName(kHistorySaveFailureNotice);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The file name and SQLite's reason are never read as rich text.
        box->setTextFormat(Qt::PlainText);
        box->setModal(false);
        UseOwnButtonTexts(*box);
    }
    // A box that last said the history was saved again warns again.
    box->setIcon(QMessageBox::Warning);
    box->setText(text);
    box->show();
    box->raise();
}
