/*
 * Runs the update dialog for one request in one of three modes and hands the long work to a
 * thread. The constructor copies everything a thread needs into a shared Work record, so a thread
 * holds its own reference and never touches the widget. A thread answers only by posting messages
 * to the dialog's MessageTarget, and HandleMessage handles them on the GUI thread. The buttons,
 * the countdown timer and the download's end all lead to DestroyWindow, which hides the dialog,
 * joins the thread and reports the result once; Abort does the same from outside, or reports at
 * once when no window exists.
 */
#include "setup/CHalyxUpdater.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <atomic>

#include "base/Thread.h"
#include "base/WriteLog.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "update/UpdateDescription.h"
#include "update/UpdateSession.h"
#include "update/UpdateSteps.h"
#include "update/UpdaterStatus.h"

namespace {

// The template's size in dialog units (mode 0), and the fixed sizes of the other modes.
constexpr int kTemplateWidthDlu = 282;
// InitDialog turns dialog units into pixels: a quarter of the average character width across, an
// eighth of the line height down.
constexpr int kTemplateHeightDlu = 89;
constexpr QSize kDownloadSize(300, 140);
constexpr QSize kCountdownSize(350, 140);

QString Text(StringId id) {
    return QString::fromStdString(strings::Load(id));
}

// The Update button's label in mode 2; for example, 3 gives "OK(3)".
QString CountdownText(int counter) {
    return QStringLiteral("OK(%1)").arg(counter);
}

// Two empty hex settings pick the built-in key. Otherwise both must parse together, and a pair
// that does not parse is logged and also falls back to the built-in key.
UpdateDescription::CipherKey KeyOf(const UpdaterRequest& request) {
    if (request.keyHex.empty() && request.ivHex.empty()) {
        return UpdateDescription::CipherKey::Default();
    }
    if (auto key = UpdateDescription::CipherKey::FromHex(request.keyHex, request.ivHex)) {
        return *key;
    }
    WriteLog("Update error: the description key setting is malformed; the built-in key is used\n");
    return UpdateDescription::CipherKey::Default();
}

// Names a child and stores its control id as a property, as the constructor does for the dialog
// itself.
void Tag(QWidget* widget, const char* name, int id) {
    widget->setObjectName(name);
    widget->setProperty("controlId", id);
}

}  // namespace

// What the threads share with the dialog; the last owner frees it.
struct CHalyxUpdater::Work {
    // Written by Cancel in mode 1, by Abort and by the destructor. Both threads read it, and in
    // OnDownloadEnd it turns any ending into a cancel.
    std::atomic<bool> abort{false};
    // Atomic because a thread may store it while the GUI thread reads it; it stays success unless
    // something stores another value.
    std::atomic<int> result{kUpdateSuccess};
    UpdateSteps::CheckInput check;
    UpdateSteps::DownloadInput download;
    std::shared_ptr<UpdateSession> session;
    // mainWindow receives the final result; dialog is where the download thread posts its progress
    // and its end.
    TargetHandle mainWindow;
    TargetHandle dialog;
};

CHalyxUpdater::CHalyxUpdater(const UpdaterRequest& request, Environment environment,
                             QWidget* parent)
    : QDialog(parent),
      mode_(request.mode),
      countdown_(request.countdown),
      environment_(std::move(environment)),
      work_(std::make_shared<Work>()) {
    setObjectName("halyxUpdater");
    setProperty("controlId", 695);
    setWindowTitle(Text(StringId::kUpdateTitle));
    setModal(false);
    // A missing session is replaced, so session is never null below.
    if (!environment_.session) {
        environment_.session = std::make_shared<UpdateSession>();
    }
    // Each input is copied into the shared record before any thread starts, so the threads read
    // only these copies.
    work_->check.baseUrl = request.baseUrl;
    work_->check.ownVersion = environment_.ownVersion;
    work_->check.key = KeyOf(request);
    work_->check.http = environment_.http;
    work_->download.appDataFolder = environment_.appDataFolder;
    work_->download.http = environment_.http;
    work_->session = environment_.session;
    work_->mainWindow = request.mainWindow;
    // Messages posted to this target run HandleMessage on the loop's thread; its handle is what
    // the download thread posts to.
    target_ = std::make_unique<MessageTarget>(*environment_.loop,
                                              [this](Message& m) { return HandleMessage(m); });
    work_->dialog = target_->Handle();
}

CHalyxUpdater::~CHalyxUpdater() {
    // Whatever still runs is told to stop and joined: no thread outlives the instance's owner.
    work_->abort = true;
    target_.reset();
    thread_.reset();
}

int CHalyxUpdater::Result() const {
    return work_->result.load();
}

// Only mode 0 starts a check, and only once. The lambda keeps its own reference to work, so it may
// outlive the dialog.
void CHalyxUpdater::StartCheck() {
    if (mode_ != kUpdaterCheck || thread_) {
        return;
    }
    std::shared_ptr<Work> work = work_;
    thread_ = Thread::BeginThread([work]() -> unsigned {
        const int status = UpdateSteps::Check(work->check, *work->session, work->abort);
        work->result = status;
        // The check posts straight to the main window with 1 as the last argument, where Report
        // posts 0.
        work->mainWindow.Post(WM_MF_UPDATE_RESULT, static_cast<uint64_t>(status), 1);
        return 0;
    });
}

// Builds and shows the window the first time only; later calls do nothing, even after the window
// has been destroyed.
void CHalyxUpdater::ShowWindow() {
    if (windowCreated_) {
        return;
    }
    windowCreated_ = true;
    InitDialog();
}

bool CHalyxUpdater::HasWindow() const {
    return windowCreated_ && !destroyed_;
}

void CHalyxUpdater::Focus() {
    if (HasWindow()) {
        raise();
        activateWindow();
    }
}

// The widgets are created here, not in the constructor, so Layout does nothing until the window is
// shown.
void CHalyxUpdater::InitDialog() {
    icon_ = new QLabel(this);
    text_ = new QLabel(this);
    version_ = new QLabel(this);
    question_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    update_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    Tag(icon_, "updaterIcon", kIcon);
    Tag(text_, "updaterText", kText);
    Tag(version_, "updaterVersion", kVersion);
    Tag(question_, "updaterQuestion", kQuestion);
    Tag(progress_, "updaterProgress", kProgress);
    Tag(update_, "updaterUpdate", kUpdateButton);
    Tag(cancel_, "updaterCancel", kCancelButton);
    // Plain text keeps version strings and titles from being read as markup.
    for (QLabel* label : {text_, version_, question_}) {
        label->setTextFormat(Qt::PlainText);
    }
    progress_->hide();
    // With no button as the default, only a click decides; keyPressEvent already swallows Enter.
    update_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(update_, &QPushButton::clicked, this, &CHalyxUpdater::OnUpdateButton);
    connect(cancel_, &QPushButton::clicked, this, &CHalyxUpdater::OnCancelButton);
    cancel_->setText(Text(StringId::kCancel));

    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    QSize size;
    switch (mode_) {
        case kUpdaterCheck: {
            text_->setText(QString::fromStdString(
                strings::Load(StringId::kNewVersion,
                              {environment_.session->NewVersion(), environment_.productTitle})));
            version_->setText(QString::fromStdString(
                strings::Load(StringId::kYourVersion, {environment_.ownVersion})));
            question_->setText(Text(StringId::kInstallNowQuestion));
            update_->setText(Text(StringId::kUpdate));
            icon_->setPixmap(
                style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize));
            // For example, with an average character width of 7 and a line height of 16 pixels,
            // 282 x 89 units become 493 x 178.
            const QFontMetrics metrics(font());
            size = QSize(kTemplateWidthDlu * metrics.averageCharWidth() / 4,
                         kTemplateHeightDlu * metrics.height() / 8);
            break;
        }
        // The download starts as soon as the window is built; its progress and its end reach the
        // dialog only as posted messages.
        case kUpdaterDownload: {
            progress_->setRange(0, 100);
            progress_->setValue(0);
            progress_->show();
            icon_->hide();
            text_->setText(Text(StringId::kDownloadingUpdate));
            version_->hide();
            question_->hide();
            update_->hide();
            std::shared_ptr<Work> work = work_;
            thread_ = Thread::BeginThread([work]() -> unsigned {
                const TargetHandle dialog = work->dialog;
                const auto outcome = UpdateSteps::Download(
                    work->download, *work->session, work->abort,
                    [dialog](int percent) { dialog.Post(WM_UPDATER_PROGRESS, percent); });
                // An aborted download leaves the verdict to whoever aborted it.
                if (outcome.endCode != UpdateHttp::DownloadOutcome::kDone &&
                    outcome.endCode != UpdateHttp::DownloadOutcome::kAborted) {
                    // A finished download leaves its verdict to OnDownloadEnd, which checks the
                    // digest; only a failure stores its own result here.
                    work->result = outcome.result;
                }
                dialog.Post(WM_UPDATER_DOWNLOAD_END, static_cast<uint64_t>(outcome.endCode));
                return 0;
            });
            size = kDownloadSize;
            break;
        }
        case kUpdaterCountdown:
            icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(iconSize));
            text_->setText(Text(StringId::kInstallNowQuestion));
            version_->hide();
            question_->hide();
            update_->setText(CountdownText(countdown_));
            // One tick per second; OnTimer counts the label down.
            target_->SetTimer(kTimerCountdown, std::chrono::milliseconds(kCountdownMs));
            size = kCountdownSize;
            break;
    }
    resize(size);
    // For example, over a 1920 x 1080 area at 0,0 the centre is (959, 539), so a 300 x 140 window
    // goes to (809, 469).
    QRect over = environment_.centreOver;
    if (over.isEmpty() && QGuiApplication::primaryScreen() != nullptr) {
        over = QGuiApplication::primaryScreen()->availableGeometry();
    }
    move(over.center() - QPoint(size.width() / 2, size.height() / 2));
    Layout();
    show();
}

void CHalyxUpdater::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
}

void CHalyxUpdater::Layout() {
    // Before InitDialog there are no widgets to place.
    if (text_ == nullptr) {
        return;
    }
    const int w = width();
    const int h = height();
    for (QWidget* widget : {static_cast<QWidget*>(text_), static_cast<QWidget*>(version_),
                            static_cast<QWidget*>(question_), static_cast<QWidget*>(update_),
                            static_cast<QWidget*>(cancel_)}) {
        // Each label and button takes its natural size first; the heights used below come from
        // that.
        widget->adjustSize();
    }
    // Both buttons share one width, at least 75 pixels, taken from the Update button once its text
    // is set.
    const int buttonWidth = std::max(update_->width(), 75);
    const int buttonHeight = update_->height();
    switch (mode_) {
        case kUpdaterCheck: {
            // Check mode: the icon on the left, the three texts stacked beside it, and the buttons
            // at the bottom right with Cancel rightmost.
            icon_->setGeometry(15, 15, 32, 32);
            const int x = 60;
            text_->setGeometry(x, 12, w - x - 10, text_->height());
            version_->setGeometry(x, text_->geometry().bottom() + 6, w - x - 10,
                                  version_->height());
            question_->setGeometry(x, version_->geometry().bottom() + 6, w - x - 10,
                                   question_->height());
            cancel_->setGeometry(w - 10 - buttonWidth, h - 10 - buttonHeight, buttonWidth,
                                 buttonHeight);
            update_->setGeometry(cancel_->x() - 10 - buttonWidth, cancel_->y(), buttonWidth,
                                 buttonHeight);
            break;
        }
        case kUpdaterDownload:
            text_->move(30, 20);
            // QRect::bottom is the last row inside the rectangle, hence the + 1 before each gap.
            progress_->setGeometry(30, text_->geometry().bottom() + 1 + 10, w - 60, 15);
            cancel_->setGeometry((w - buttonWidth) / 2, progress_->geometry().bottom() + 1 + 15,
                                 buttonWidth, buttonHeight);
            break;
        case kUpdaterCountdown:
            icon_->setGeometry(15, 25, 32, 32);
            text_->move(60, 30);
            cancel_->setGeometry(w - 30 - buttonWidth, h - 10 - buttonHeight, buttonWidth,
                                 buttonHeight);
            update_->setGeometry(cancel_->x() - 20 - buttonWidth, cancel_->y(), buttonWidth,
                                 buttonHeight);
            break;
    }
}

void CHalyxUpdater::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape decide nothing: only the buttons do.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// The close goes through once DestroyWindow has run. Before that, only the buttons, the timer, the
// download's end or Abort can end the dialog.
void CHalyxUpdater::closeEvent(QCloseEvent* event) {
    if (destroyed_) {
        event->accept();
        return;
    }
    // The window's close box decides nothing either.
    event->ignore();
}

// Mode 1 hides this button, so only modes 0 and 2 store a result here. In mode 2 the timer is
// stopped first so it cannot fire again.
void CHalyxUpdater::OnUpdateButton() {
    if (destroyed_) {
        return;
    }
    if (mode_ == kUpdaterCheck) {
        work_->result = kUpdateConfirmed;
    } else if (mode_ == kUpdaterCountdown) {
        target_->KillTimer(kTimerCountdown);
        work_->result = kUpdateNow;
    }
    DestroyWindow();
}

// Modes 0 and 2 store the choice and close at once. Mode 1 only raises the flag, and OnDownloadEnd
// stores the cancel when the thread's end arrives.
void CHalyxUpdater::OnCancelButton() {
    if (destroyed_) {
        return;
    }
    switch (mode_) {
        case kUpdaterCheck:
            work_->result = kUpdateNotRequired;
            DestroyWindow();
            break;
        case kUpdaterDownload:
            // The thread ends, and its end closes the window.
            work_->abort = true;
            break;
        case kUpdaterCountdown:
            work_->result = kUpdateOnExit;
            DestroyWindow();
            break;
    }
}

// Each tick lowers the count on the button, and a tick that finds it at zero acts as the Update
// button. From 5 the label reads 4, 3, 2, 1 and 0, and the sixth tick installs.
void CHalyxUpdater::OnTimer(uint32_t id) {
    if (id != kTimerCountdown || destroyed_ || update_ == nullptr) {
        return;
    }
    if (countdown_ > 0) {
        --countdown_;
        update_->setText(CountdownText(countdown_));
    } else {
        OnUpdateButton();
    }
}

// After DestroyWindow every message is dropped, so a late progress or end from the thread changes
// nothing.
int64_t CHalyxUpdater::HandleMessage(Message& message) {
    if (destroyed_) {
        return 0;
    }
    switch (message.code) {
        case WM_TIMER:
            OnTimer(static_cast<uint32_t>(message.wParam));
            break;
        case WM_UPDATER_PROGRESS:
            if (progress_ != nullptr) {
                progress_->setValue(static_cast<int>(message.wParam));
            }
            break;
        case WM_UPDATER_DOWNLOAD_END:
            OnDownloadEnd(static_cast<int>(message.wParam));
            break;
        default:
            break;
    }
    return 0;
}

// A raised abort flag wins over any end code, so a cancel that crosses a finished transfer still
// reports a cancel. A finished download is accepted only when the local file's digest matches the
// one the session expects; any other end keeps the thread's result.
void CHalyxUpdater::OnDownloadEnd(int endCode) {
    if (work_->abort.load()) {
        work_->result = kUpdateDownloadCanceled;
    } else if (mode_ == kUpdaterDownload && endCode == UpdateHttp::DownloadOutcome::kDone) {
        work_->result = UpdateSteps::Verify(UpdateSteps::LocalPath(environment_.appDataFolder),
                                            environment_.session->ExpectedDigest());
    }
    DestroyWindow();
}

// With no window, for example while a check runs unseen, the result is reported at once. Otherwise
// the countdown stops and DestroyWindow reports it.
void CHalyxUpdater::Abort() {
    work_->result = kUpdateNotRequired;
    work_->abort = true;
    if (!HasWindow()) {
        Report(kUpdateNotRequired);
        return;
    }
    target_->KillTimer(kTimerCountdown);
    DestroyWindow();
}

// Runs once. The thread is joined before the result is read, so a download's own result is final
// when it is reported.
void CHalyxUpdater::DestroyWindow() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    target_->KillTimer(kTimerCountdown);
    hide();
    // The download thread has posted its end, or has been told to stop: the wait is short.
    thread_.reset();
    Report(work_->result.load());
}

// Only the first call posts, whether it comes from DestroyWindow or from Abort.
void CHalyxUpdater::Report(int status) {
    if (reported_) {
        return;
    }
    reported_ = true;
    work_->mainWindow.Post(WM_MF_UPDATE_RESULT, static_cast<uint64_t>(status), 0);
}
