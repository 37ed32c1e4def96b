/*
 * Screen returns one static instance of a local subclass that reads QCursor on every call.
 */
#include "platform/qt/PointerSource.h"

#include <QCursor>

const PointerSource& PointerSource::Screen() {
    class ScreenPointer final : public PointerSource {
    public:
        QPoint Position() const override { return QCursor::pos(); }
    };
    static const ScreenPointer pointer;
    return pointer;
}
