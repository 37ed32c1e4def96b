#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <memory>

#include "platform/qt/picture/QtPictureCodec.h"
#include "support/qt/QtTestApp.h"

namespace {

int g_argc = 1;
char g_name[] = "halyx_qt_tests";
char* g_argv[] = {g_name, nullptr};

// Made when the tests start, not while they are only listed, so listing needs no display.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The tests never need a real display; the test command sets the same.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app_ = std::make_unique<QApplication>(g_argc, g_argv);
        UseQtPictures();
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

}  // namespace

bool QtTestApp::ProcessUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds bound) {
    QElapsedTimer elapsed;
    elapsed.start();
    // A condition changed by another thread posts nothing here: the tick makes the wait look
    // again now and then.
    QTimer tick;
    tick.start(5);
    while (!condition()) {
        if (elapsed.elapsed() >= bound.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);  // gtest owns it
    return RUN_ALL_TESTS();
}
