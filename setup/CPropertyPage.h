#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

#include "setup/SetupDialogs.h"

class CPropertySheet;
class QLineEdit;
class SetupHost;

// One page of a settings sheet or of the setup wizard, with the page life cycle the sheet
// drives: OnInitDialog once before the page is first shown, OnSetActive each time it becomes
// the shown page, OnKillActive when it is left (false keeps it shown), OnApply when the sheet
// applies or closes with OK (false keeps the sheet open), OnCancel when the sheet is cancelled.
// Only pages that have been shown get OnApply and OnCancel.
class CPropertyPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPageWidth = 411;
    static constexpr int kPageHeight = 294;

    CPropertyPage(int templateId, const QString& caption, QWidget* parent = nullptr);
    ~CPropertyPage() override;

    // Each page fills its controls itself (from the copy) once it is set up.
    virtual void OnInitDialog();
    // The framework's: true.
    virtual bool OnSetActive();
    // The framework's: the controls are read into the fields (UpdateData), which refuses a box
    // that holds no valid number.
    virtual bool OnKillActive();
    // The framework's: true.
    virtual bool OnApply();
    virtual void OnCancel();

    // What the page shows where the focus does not go, for a screen reader to speak as the page
    // is shown; nothing by default.
    virtual QString SpokenSummary() const { return {}; }

    // Moves the fields into the controls (save false) or reads the controls into the fields
    // (save true); false when a control refused its value (its message has been shown).
    virtual bool DoDataExchange(bool save);
    bool UpdateData(bool save = true);

    // Tells the sheet whether this page holds changes not yet applied (the Apply button).
    void SetModified(bool modified);

    int TemplateId() const { return templateId_; }
    const QString& Caption() const { return caption_; }
    // The wizard's texts: the window title and the header's title and subtitle.
    void SetWizardTexts(const QString& title, const QString& headerTitle,
                        const QString& headerSubtitle);
    const QString& Title() const { return title_; }
    const QString& HeaderTitle() const { return headerTitle_; }
    const QString& HeaderSubtitle() const { return headerSubtitle_; }

    CPropertySheet* GetParentSheet() const { return sheet_; }
    bool IsInWizard() const;
    bool IsInitialized() const { return initialized_; }
    // The sheet's host, or null.
    SetupHost* Host() const;
    // How the page runs dialogs and message boxes: its sheet's way; outside a sheet, as they are.
    const SetupDialogs& Dialogs() const;

protected:
    // What every wizard page does first in OnSetActive: asks the sheet for the buttons and hides
    // its tab control. False when the sheet has no tab control: OnSetActive then answers true at
    // once. True outside a wizard, where nothing is done.
    bool PrepareWizardPage(int wizardButtons);

    // The field exchange of one whole-number box, with the framework's messages: an empty or
    // non-numeric text, or one outside the range, is refused and the box gets the focus.
    bool ExchangeNumber(QLineEdit* box, int& value, bool save,
                        std::optional<std::pair<int, int>> range = std::nullopt);
    // The framework's length check of a text box.
    bool ExchangeText(QLineEdit* box, std::string& value, bool save, int maxLength = -1);
    // Focuses the box, selects its whole text and shows its caret.
    static void FocusAndSelect(QLineEdit* box);

private:
    friend class CPropertySheet;
    void Attach(CPropertySheet* sheet) { sheet_ = sheet; }
    void MarkInitialized() { initialized_ = true; }

    int templateId_;
    QString caption_;
    QString title_;
    QString headerTitle_;
    QString headerSubtitle_;
    CPropertySheet* sheet_ = nullptr;
    SetupDialogs plainDialogs_;
    bool initialized_ = false;
};
