#pragma once

#include <QString>
#include <vector>

#include "desktop/DesktopNotifier.h"

// The desktop's notification service as a test sees it: what the console sent, kept in order, and
// a click on a notice. Test consoles get one, so no test ever shows a notice on a real desktop.
class RecordingNotifier final : public DesktopNotifier {
public:
    struct Notice {
        Kind kind;
        QString title;
        QString text;
    };

    bool Show(Kind kind, const ShownString& title, const ShownString& text) override {
        notices.push_back({kind, title.Text(), text.Text()});
        return true;
    }
    // The operator clicks the newest notice of the kind.
    void Open(Kind kind) const { ReportActivated(kind); }

    std::vector<Notice> notices;
};
