#include "start/HistoryNotices.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include "controls/MessageBoxButtons.h"
#include "history/CHistoryManager.h"
#include "resources/Resources.h"

namespace {

constexpr uint32_t kTitleString = 57344;
constexpr uint32_t kSaveFailureText = 2440;
constexpr uint32_t kUnsavedAtExitText = 2441;
constexpr uint32_t kNotOpenText = 2442;
constexpr uint32_t kFolderGoneText = 2443;
constexpr uint32_t kSavedAgainText = 4539;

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
        return Resources::String(kNotOpenText).arg(file, QString::fromStdString(notOpen), folder);
    }
    // SQLite calls a file whose folder went "a readonly database": the folder says what happened.
    if (!QFileInfo::exists(folder)) {
        return Resources::String(kFolderGoneText).arg(folder, file);
    }
    return Resources::String(kSaveFailureText).arg(QString::fromStdString(reason), FileOf(history));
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
    box->setText(text);
    box->show();
    box->raise();
}
