#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <set>
#include <vector>

#include "setup/SetupDialogs.h"

class CPropertyPage;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTabBar;
class QTreeWidget;
class SetupHost;

// The modal sheet that holds the settings pages: in tree mode the pages are chosen in a tree,
// with a caption bar above the shown page and OK, Cancel and Apply; in wizard mode they follow
// one another under a header (title, subtitle and picture) with Back, Next, Finish and Cancel.
// The sheet drives the page life cycle (see CPropertyPage). The pages are the sheet's children.
class CPropertySheet : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Tree, Wizard };
    // The wizard buttons a page asks for.
    enum WizardButton : int { kBack = 0x1, kNext = 0x2, kFinish = 0x4 };
    // The results of DoModal.
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdWizardFinish = 12325;
    static constexpr int kTreeWidth = 200;

    // What OK (Finish in a wizard) does before the sheet closes: writes what the pages hold and
    // calls answer, at once or later on the GUI thread, with whether it was saved and, when not,
    // the text that says so. The sheet keeps running (its buttons off) while it waits, closes on
    // a save, and stays open with everything entered when the save failed.
    using Answer = std::function<void(bool saved, const QString& notSaved)>;
    using Commit = std::function<void(Answer answer)>;

    CPropertySheet(Mode mode, const QString& caption, SetupHost* host, QWidget* parent = nullptr);
    ~CPropertySheet() override;

    // Without one, OK and Finish close the sheet at once.
    void SetCommit(Commit commit) { commit_ = std::move(commit); }
    // OK was pressed and its answer has not come yet.
    bool IsSaving() const { return saving_; }

    // Takes the page as a child; pages show in the order they were added.
    void AddPage(CPropertyPage* page);
    // Runs the sheet modally: the first page becomes active, then the loop runs until OK,
    // Finish or Cancel; answers kIdOk, kIdWizardFinish or kIdCancel.
    int DoModal();
    // Makes the first page active (DoModal does it; tests that show the sheet call it).
    bool Start();

    bool IsWizard() const { return mode_ == Mode::Wizard; }
    SetupHost* Host() const { return host_; }
    // How the sheet and its pages run dialogs and message boxes: the host's way; without a host,
    // as they are.
    const SetupDialogs& Dialogs() const;
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return active_; }
    int GetPageIndex(const CPropertyPage* page) const;
    // Leaves the active page (its OnKillActive may refuse) and activates this one.
    bool SetActivePage(int index);
    bool SetActivePage(CPropertyPage* page);

    void SetWizardButtons(int buttons);
    int WizardButtons() const { return wizardButtons_; }
    void SetHeaderPicture(const QImage& picture);
    // The tab control the tree and wizard modes keep hidden.
    QWidget* GetTabControl() const;
    void SetPageModified(CPropertyPage* page, bool modified);
    bool IsApplyEnabled() const;

    // The buttons, as the operator presses them.
    void PressOk();
    void PressApply();
    void PressCancel();
    void PressBack();
    void PressNext();
    void PressFinish();

protected:
    void reject() override;
    // Sees the application's Quit, which comes before the toolkit closes the windows at the
    // program's end.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ActivatePage(int index, bool leaveCurrent);
    bool ApplyPages();
    void CancelPages();
    // Hands the change to the commit, whose answer closes the sheet or keeps it open.
    void StartCommit();
    void OnCommitAnswer(bool saved, const QString& notSaved);
    void EnableButtons(bool enabled);
    void ShowPageTexts(CPropertyPage* page);
    // The page's first control that Tab reaches takes the focus, unless the focus already is in
    // the page.
    void FocusFirstField(CPropertyPage* page);
    void OnTreeSelection();
    // Ctrl+Page Down and Ctrl+Tab (step 1), Ctrl+Page Up and Ctrl+Shift+Tab (step -1).
    void TurnPage(int step);

    Mode mode_;
    SetupHost* host_;
    SetupDialogs plainDialogs_;
    std::vector<CPropertyPage*> pages_;  // children
    std::set<CPropertyPage*> modified_;
    int active_ = -1;
    int wizardButtons_ = 0;
    int result_ = kIdCancel;
    bool closing_ = false;
    bool saving_ = false;
    Commit commit_;
    bool entered_ = false;
    // The program ends: a close is a Cancel that asks nothing.
    bool programEnding_ = false;
    QTabBar* tabs_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* captionBar_ = nullptr;
    QLabel* headerTitle_ = nullptr;
    QLabel* headerSubtitle_ = nullptr;
    QLabel* headerPicture_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* finish_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
