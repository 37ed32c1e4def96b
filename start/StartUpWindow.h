#pragma once

#include <QString>
#include <QWidget>

// The console's first window while start-up waits on the desktop's keyring: it says that the
// keyring's question belongs to the console and what it asks for, so that the question never
// comes before any window of the console. Start-up closes it once the main window is shown. GUI
// thread.
class StartUpWindow : public QWidget {
    Q_OBJECT

public:
    explicit StartUpWindow(const QString& title, const QString& text, QWidget* parent = nullptr);

    // Shows the window and lets it be drawn before start-up goes on waiting.
    void ShowNow();
};
