#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QLineEdit;
class SetupDialogs;

// The modal editor of one routing rule. The caller sets the title and the five texts (pattern,
// discarded symbols, prefix, suffix, description) before running it and reads them after OK.
// OK refuses discarded symbols that are not a count (with a message); the other texts are not
// limited or checked here.
class CChangeRouteDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 348;

    // dialogs: how the refusal of OK is told; it must outlive the editor.
    explicit CChangeRouteDlg(const SetupDialogs& dialogs, QWidget* parent = nullptr);
    ~CChangeRouteDlg() override;

    // Puts the title and the texts into the window.
    void OnInitDialog();
    // Reads the boxes into the texts and closes with OK.
    void OnOK();

    QString title;
    // Pattern, discarded symbols, prefix, suffix, description.
    std::array<QString, 5> texts;

    QLineEdit* Box(int index) const { return boxes_[static_cast<size_t>(index)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const SetupDialogs& dialogs_;
    std::array<QLineEdit*, 5> boxes_{};
    bool initialized_ = false;
};
