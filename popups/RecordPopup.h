#pragma once

#include <QPoint>

#include "platform/TargetHandle.h"

class QWidget;

// The pop-up a list shows for the record of a row the pointer rests on. The list owns it; the
// pop-up tells notify when the pointer leaves it.
template <class Record>
class RecordPopup {
public:
    virtual ~RecordPopup() = default;
    // Shows a copy of the record near the screen point; false when no window could be made.
    virtual bool ShowRecord(QWidget* owner, const TargetHandle& notify, const Record& record,
                            const QPoint& screenPoint) = 0;
    virtual void ClosePopup() = 0;
    // The pop-up's window while it is shown, else null.
    virtual QWidget* PopupWindow() = 0;
};
