#include "desktop/SpokenNotice.h"

#include <gtest/gtest.h>

#include <QAccessibleEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

#include "controls/AccessibleEvents.h"

namespace {

// News told in one burst (the call's change, a card's ringing, new voice mail) each keep their
// words on the notice a reader was told of: a reader reads them when it comes to the showing,
// which may be after the next news was told. Past the kept notices, the oldest is used again.
TEST(SpokenNotice, EachNewsKeepsItsWordsUntilAReaderCanHaveReadThem) {
    QWidget window;
    std::vector<QPointer<QObject>> shown;
    accessible_events::Listener previous =
        accessible_events::SetListener([&shown](QAccessibleEvent& event) {
            if (event.type() == QAccessible::ObjectShow) {
                shown.push_back(event.object());
            }
        });
    QStringList told;
    for (int i = 0; i < SpokenNotice::kKept + 3; ++i) {
        told << QString("News %1").arg(i);
        SpokenNotice::Announce(&window, told.back(), QString("detail %1").arg(i));
    }
    accessible_events::SetListener(std::move(previous));

    ASSERT_EQ(shown.size(), static_cast<size_t>(told.size()));
    // The last kKept told are read as they were told, whatever came after each.
    for (int i = told.size() - SpokenNotice::kKept; i < told.size(); ++i) {
        SCOPED_TRACE(i);
        auto* notice = qobject_cast<QWidget*>(shown[static_cast<size_t>(i)].data());
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->accessibleName(), told[i]);
        EXPECT_EQ(notice->accessibleDescription(), QString("detail %1").arg(i));
        EXPECT_FALSE(notice->isVisible());
    }
    EXPECT_EQ(window.findChildren<SpokenNotice*>().size(), SpokenNotice::kKept)
        << "a window keeps a bounded number of notices";
}

}  // namespace
