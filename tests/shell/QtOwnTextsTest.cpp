// Qt's own texts (its file dialog, which the cards open to choose a picture, and a text field's
// context menu) follow the console's language, as the console's own texts do; English takes
// them back to Qt's English.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "desktop/SelectPictureFile.h"
#include "platform/StringTable.h"
#include "platform/qt/QtTranslations.h"
#include "start/CHalyxApp.h"
#include "support/qt/ThrowawayApp.h"

namespace {

// The texts a widget and its children show, mnemonics and shortcuts left out.
std::vector<QString> Texts(const QWidget& widget) {
    // The text before a tab is kept and the ampersands are removed, so "&Paste\tCtrl+V" gives
    // "Paste".
    const auto plain = [](QString text) { return text.section(QChar('\t'), 0, 0).remove('&'); };
    std::vector<QString> texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        texts.push_back(plain(label->text()));
    }
    for (const QPushButton* button : widget.findChildren<QPushButton*>()) {
        texts.push_back(plain(button->text()));
    }
    // Only the widget's own actions are read, not its children's. For a menu these are its
    // entries.
    for (const QAction* action : widget.actions()) {
        texts.push_back(plain(action->text()));
    }
    return texts;
}

// Each text is quoted, so failure messages show where one text ends and the next begins.
std::string Joined(const std::vector<QString>& texts) {
    std::string joined;
    for (const QString& text : texts) {
        joined += "\"" + text.toStdString() + "\" ";
    }
    return joined;
}

bool Holds(const std::vector<QString>& texts, const char* text) {
    return std::find(texts.begin(), texts.end(), QString::fromUtf8(text)) != texts.end();
}

// What the picture chooser showed; it is cancelled as soon as it is seen.
std::vector<QString> PictureChooserTexts() {
    // SelectPictureFile blocks in a modal dialog, so a 10 ms timer polls from inside that dialog's
    // loop. It records the texts of a file dialog and rejects it. After 30 seconds any other modal
    // widget is closed, so the call still returns.
    std::vector<QString> seen;
    QTimer watch;
    watch.setInterval(10);
    const QDeadlineTimer bound(std::chrono::seconds(30));
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            seen = Texts(*dialog);
            dialog->reject();
        } else if (bound.hasExpired() && QApplication::activeModalWidget() != nullptr) {
            QApplication::activeModalWidget()->close();
        }
    });
    watch.start();
    std::string path;
    // The dialog is always rejected or closed, so no file is chosen.
    EXPECT_FALSE(SelectPictureFile(path, nullptr, QDir::tempPath().toStdString()));
    return seen;
}

std::vector<QString> TextFieldMenuTexts() {
    QLineEdit field;
    // The caller owns the menu that createStandardContextMenu returns, so a unique_ptr deletes it.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    return Texts(*menu);
}

struct OwnTexts {
    const char* name;
    uint16_t language;
    // A label and a button of the file dialog, and two entries of a text field's menu.
    const char* fileName;
    const char* cancel;
    const char* undo;
    const char* paste;
};

class QtOwnTexts : public ::testing::Test {
protected:
    // Qt's and the console's texts are both set back to English, so a failed row does not leave
    // later tests in another language.
    void TearDown() override {
        QtTranslations::Use(strings::kEnglish);
        strings::SetUiLanguage(strings::kEnglish);
    }
};

TEST_F(QtOwnTexts, FileDialogAndTextFieldMenuSpeakTheConsolesLanguage) {
    // English last: removing the translations gives Qt's English back.
    const OwnTexts rows[] = {
        {"French", strings::kFrench, "Nom de fichier :", "Annuler", "Annuler", "Coller"},
        {"Spanish", strings::kSpanish, "Nombre de fichero:", "Cancelar", "Deshacer", "Pegar"},
        {"English", strings::kEnglish, "File name:", "Cancel", "Undo", "Paste"},
    };
    for (const OwnTexts& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = QtTranslations::FileFor(row.language);
        // An empty file name needs no file, and English gives one here. GTEST_SKIP returns from
        // the whole test, so any rows after it do not run either.
        if (!file.isEmpty() && !QFile::exists(file)) {
            GTEST_SKIP() << file.toStdString()
                         << " is missing: Debian's qt6-translations-l10n holds Qt's own texts";
        }
        ASSERT_TRUE(QtTranslations::Use(row.language));
        const std::vector<QString> dialog = PictureChooserTexts();
        EXPECT_TRUE(Holds(dialog, row.fileName)) << Joined(dialog);
        EXPECT_TRUE(Holds(dialog, row.cancel)) << Joined(dialog);
        const std::vector<QString> menu = TextFieldMenuTexts();
        EXPECT_TRUE(Holds(menu, row.undo)) << Joined(menu);
        EXPECT_TRUE(Holds(menu, row.paste)) << Joined(menu);
    }
}

// The console takes the language of its locale as it starts, and Qt's texts with it.
TEST_F(QtOwnTexts, AConsoleStartingInALanguageGivesQtsTextsThatLanguage) {
    const struct {
        const char* locale;
        uint16_t language;
        const char* paste;
    } rows[] = {
        {"fr_FR.UTF-8", strings::kFrench, "Coller"},
        {"es_ES.UTF-8", strings::kSpanish, "Pegar"},
        {"en_US.UTF-8", strings::kEnglish, "Paste"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        const QString file = QtTranslations::FileFor(row.language);
        if (!file.isEmpty() && !QFile::exists(file)) {
            GTEST_SKIP() << file.toStdString()
                         << " is missing: Debian's qt6-translations-l10n holds Qt's own texts";
        }
        const QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        // Each row starts a full app in its own temporary directory. The locale is set before
        // InitInstance, and the check expects ExitInstance to return 0.
        CHalyxApp::Setup setup = ThrowawayAppSetup(root.path().toStdString());
        setup.localeName = row.locale;
        CHalyxApp app(setup);
        ASSERT_TRUE(app.InitInstance());
        const std::vector<QString> menu = TextFieldMenuTexts();
        EXPECT_TRUE(Holds(menu, row.paste)) << Joined(menu);
        EXPECT_EQ(0, app.ExitInstance());
    }
}

TEST_F(QtOwnTexts, WithoutTheirFileQtsTextsStayEnglishAndTheDialogStillOpens) {
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    for (const uint16_t language : {strings::kFrench, strings::kSpanish}) {
        SCOPED_TRACE(language);
        // The directory is empty, so no translation file is found and Use returns false. The
        // dialog and the menu must still open with Qt's English texts.
        EXPECT_FALSE(QtTranslations::Use(language, empty.path()));
        const std::vector<QString> dialog = PictureChooserTexts();
        EXPECT_TRUE(Holds(dialog, "File name:")) << Joined(dialog);
        EXPECT_TRUE(Holds(dialog, "Cancel")) << Joined(dialog);
        const std::vector<QString> menu = TextFieldMenuTexts();
        EXPECT_TRUE(Holds(menu, "Paste")) << Joined(menu);
    }
}

}  // namespace
