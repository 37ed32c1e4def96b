/*
 * Shows the call manager's status text or, when that text is empty, a word for the connection
 * state. Each setter stores its value and rebuilds the label through Refresh.
 */
#include "shell/StatusLine.h"

#include <QColor>
#include <QPalette>

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setObjectName("statusLine");
    setTextFormat(Qt::PlainText);
    setAccessibleName("Connection status");
    Refresh();
}

void StatusLine::SetStatusText(const std::string& text) {
    // The same text again causes no redraw.
    if (text == statusText_) {
        return;
    }
    statusText_ = text;
    Refresh();
}

void StatusLine::SetStatusTextColor(uint32_t red, uint32_t green, uint32_t blue) {
    // Only the text colour of the label's own palette changes, and the channels are passed on
    // unscaled.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(static_cast<int>(red), static_cast<int>(green),
                                                  static_cast<int>(blue)));
    setPalette(colours);
}

void StatusLine::UpdateConnectionState(int32_t connectionState) {
    connectionState_ = connectionState;
    Refresh();
}

void StatusLine::Refresh() {
    static const char* const kStates[] = {"Connecting", "Disconnecting", "Disconnected",
                                          "Connected"};
    // States 0 to 3 index the table, so the initial 2 shows Disconnected; any other state shows an
    // empty label.
    const char* state =
        connectionState_ >= 0 && connectionState_ <= 3 ? kStates[connectionState_] : "";
    // The call manager's own words ("Connected", a cause) say more than the bare state.
    setText(statusText_.empty() ? QString::fromUtf8(state) : QString::fromStdString(statusText_));
}
