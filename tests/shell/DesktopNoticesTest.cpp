#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

#include "controls/ShownText.h"
#include "desktop/FreedesktopNotifier.h"
#include "support/qt/QtTestApp.h"

#ifdef HALYX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include "support/CapturedLog.h"
#include "support/TextCount.h"
#include "support/qt/PrivateBus.h"

namespace {

// A text as the console hands it to the notifier: prepared for the screen.
ShownString Shown(const char* received) {
    return ShownText(std::string_view(received));
}
ShownString Shown(const QString& received) {
    return ShownText(QStringView(received));
}

// The desktop's notification service as a desktop runs it, on the test's own bus: it keeps every
// notice it is sent and answers with ids of its own.
class NoticeService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received {
        QString app;
        uint replaces;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit NoticeService(QStringList capabilities) : capabilities_(std::move(capabilities)) {}

    std::vector<Received> received;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        Q_UNUSED(timeout);
        received.push_back({app, replaces, icon, summary, body, actions, hints});
        return replaces != 0 ? replaces : ++lastId_;
    }
    QStringList GetCapabilities() { return capabilities_; }

private:
    QStringList capabilities_;
    uint lastId_ = 40;
};

QDBusMessage ServiceSignal(const char* name) {
    return QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", name);
}

class DesktopNotices : public ::testing::Test {
protected:
    void Serve(const QStringList& capabilities) {
        address = bus.Address();
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
        service = std::make_unique<NoticeService>(capabilities);
        QDBusConnection desktop = QDBusConnection::connectToBus(address, "test-desktop");
        ASSERT_TRUE(desktop.isConnected());
        ASSERT_TRUE(desktop.registerObject("/org/freedesktop/Notifications", service.get(),
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop.registerService("org.freedesktop.Notifications"));
    }
    void TearDown() override {
        // The service goes while its connection stands, which unregisters it there. A dropped
        // connection is freed on the bus's own thread, and the freeing unhooks it from the
        // objects still registered on it: an object destroyed here meanwhile is used after its
        // end, or calls into a connection already gone.
        service.reset();
        QDBusConnection::disconnectFromBus("test-desktop");
        QGuiApplication::setDesktopFileName(QString());
    }
    bool Received(size_t count) {
        return QtTestApp::ProcessUntil([&] { return service->received.size() >= count; });
    }
    // A signal of the service, sent once the notifier has heard back from its last call.
    void Send(QDBusMessage message) {
        QDBusConnection desktop("test-desktop");
        ASSERT_TRUE(desktop.send(message));
    }

    PrivateBus bus;
    QString address;
    std::unique_ptr<NoticeService> service;
};

}  // namespace

// A notice names the console's desktop file and opens the console; what came from outside is
// shown as plain text, never as the service's markup, and is bounded.
TEST_F(DesktopNotices, ANoticeIsPlainTextNamedForTheConsolesDesktopFile) {
    ASSERT_NO_FATAL_FAILURE(Serve({"body", "body-markup", "actions"}));
    QGuiApplication::setDesktopFileName("com.quorvel.Halyx");
    FreedesktopNotifier notifier(address);
    ASSERT_TRUE(notifier.Show(DesktopNotifier::Kind::Message, Shown("Mia <b>Stone</b>"),
                              Shown("<img src=\"file:///etc/passwd\"> & \u202Eevil")));
    ASSERT_TRUE(Received(1));
    const NoticeService::Received& notice = service->received[0];
    EXPECT_EQ(0u, notice.replaces);
    EXPECT_EQ("com.quorvel.Halyx", notice.icon);
    EXPECT_EQ("com.quorvel.Halyx", notice.hints.value("desktop-entry").toString());
    EXPECT_EQ("im.received", notice.hints.value("category").toString());
    EXPECT_EQ("Mia <b>Stone</b>", notice.summary) << "the summary is never markup";
    EXPECT_EQ("&lt;img src=&quot;file:///etc/passwd&quot;&gt; &amp; evil",
              notice.body.toStdString());
    ASSERT_GE(notice.actions.size(), 2);
    EXPECT_EQ("default", notice.actions[0]);

    const QString huge(100000, QChar('x'));
    ASSERT_TRUE(notifier.Show(DesktopNotifier::Kind::VoiceMail, Shown("Voice mail"), Shown(huge)));
    ASSERT_TRUE(Received(2));
    EXPECT_EQ(FreedesktopNotifier::kMaxTextChars, service->received[1].body.size());
    EXPECT_TRUE(service->received[1].body.endsWith(QChar(0x2026)));
    EXPECT_FALSE(service->received[1].hints.contains("category"));
}

// What the console prepared goes as it was prepared: the isolates that keep a number in the order
// it is dialled beside a right-to-left name are never taken out again, and a text cut for its
// length closes the isolates it cut into.
TEST_F(DesktopNotices, APreparedTextGoesAsItWasPrepared) {
    ASSERT_NO_FATAL_FAILURE(Serve({"body", "actions"}));
    FreedesktopNotifier notifier(address);
    const ShownString caller = ShownParty("\u05E9\u05E8\u05D4", "+33 6 12 34");
    const ShownString longName = ShownParty("\u05D0" + std::string(1000, 'x'), "201");
    ASSERT_TRUE(notifier.Show(DesktopNotifier::Kind::MissedCall, caller, longName));
    ASSERT_TRUE(Received(1));
    EXPECT_EQ(caller.Text(), service->received[0].summary);
    EXPECT_EQ(QString::fromUtf8("\u2068\u05E9\u05E8\u05D4\u2069 \u2066+33 6 12 34\u2069"),
              service->received[0].summary);
    const QString& body = service->received[0].body;
    EXPECT_EQ(FreedesktopNotifier::kMaxTextChars + 1, body.size());
    EXPECT_TRUE(body.startsWith(QChar(0x2068)));
    EXPECT_TRUE(body.endsWith(QString(QChar(0x2026)) + QChar(0x2069))) << body.toStdString();
}

// A service that shows bodies as they are gets them as they are.
TEST_F(DesktopNotices, AServiceWithoutMarkupGetsTheTextAsItIs) {
    ASSERT_NO_FATAL_FAILURE(Serve({"body", "actions"}));
    FreedesktopNotifier notifier(address);
    ASSERT_TRUE(notifier.Show(DesktopNotifier::Kind::Update, Shown("Halyx"), Shown("a < b & c")));
    ASSERT_TRUE(Received(1));
    EXPECT_EQ("a < b & c", service->received[0].body);
}

// One notice of each kind on screen: a newer one takes the older one's place; a click on the
// console's own notice opens the console, a click on another program's does nothing.
TEST_F(DesktopNotices, ANewerNoticeReplacesItsKindAndAClickReportsItsKind) {
    ASSERT_NO_FATAL_FAILURE(Serve({"body", "body-markup", "actions"}));
    FreedesktopNotifier notifier(address);
    std::vector<DesktopNotifier::Kind> opened;
    notifier.SetActivated([&](DesktopNotifier::Kind kind) { opened.push_back(kind); });

    // Sent together, as a burst sends them: the service is asked one notice at a time, and of
    // the two messages waiting behind the missed call only the newer one is sent.
    ASSERT_TRUE(notifier.Show(DesktopNotifier::Kind::Message, Shown("Mia"), Shown("first")));
    ASSERT_TRUE(Received(1));
    ASSERT_TRUE(
        notifier.Show(DesktopNotifier::Kind::MissedCall, Shown("Missed call"), Shown("201")));
    ASSERT_TRUE(notifier.Show(DesktopNotifier::Kind::Message, Shown("Mia"), Shown("second")));
    ASSERT_TRUE(notifier.Show(DesktopNotifier::Kind::Message, Shown("Mia"), Shown("third")));
    ASSERT_TRUE(Received(3));
    EXPECT_EQ("first", service->received[0].body);
    EXPECT_EQ(0u, service->received[0].replaces);
    EXPECT_EQ("201", service->received[1].body);
    EXPECT_EQ(0u, service->received[1].replaces);
    EXPECT_EQ("third", service->received[2].body);
    EXPECT_EQ(41u, service->received[2].replaces) << "the newer message replaces the first";

    QDBusMessage other = ServiceSignal("ActionInvoked");
    other << uint(7) << QString("default");
    Send(other);
    QDBusMessage click = ServiceSignal("ActionInvoked");
    click << uint(42) << QString("default");
    Send(click);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(std::vector<DesktopNotifier::Kind>{DesktopNotifier::Kind::MissedCall}, opened);

    // Once the desktop closed it, the next missed call is a notice of its own. The notifier
    // hears the closing before the answer to the update's notice, which the service sends after.
    QDBusMessage closed = ServiceSignal("NotificationClosed");
    closed << uint(42) << uint(2);
    Send(closed);
    ASSERT_TRUE(
        notifier.Show(DesktopNotifier::Kind::Update, Shown("Halyx"), Shown("A new version")));
    ASSERT_TRUE(Received(4));
    ASSERT_TRUE(
        notifier.Show(DesktopNotifier::Kind::MissedCall, Shown("Missed call"), Shown("202")));
    ASSERT_TRUE(Received(5));
    EXPECT_EQ(0u, service->received[4].replaces);
}

// A desktop without a notification service refuses every notice; the log says so once, not once
// a notice, until a notice is taken again.
TEST_F(DesktopNotices, AMissingServiceIsLoggedOnceNotForEveryNotice) {
    CapturedLog log;
    address = bus.Address();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    FreedesktopNotifier notifier(address);
    ASSERT_TRUE(notifier.Show(DesktopNotifier::Kind::Message, Shown("Mia"), Shown("first")));
    ASSERT_TRUE(
        notifier.Show(DesktopNotifier::Kind::MissedCall, Shown("Missed call"), Shown("201")));
    ASSERT_TRUE(
        notifier.Show(DesktopNotifier::Kind::VoiceMail, Shown("New voice mail"), Shown("2")));
    ASSERT_TRUE(QtTestApp::ProcessUntil(
        [&] { return log.Text().find("took no notice") != std::string::npos; }));

    // A service comes: its first notice shows that every refused call has had its answer.
    ASSERT_NO_FATAL_FAILURE(Serve({"body", "actions"}));
    ASSERT_TRUE(
        notifier.Show(DesktopNotifier::Kind::Update, Shown("Halyx"), Shown("A new version")));
    ASSERT_TRUE(Received(1));
    EXPECT_EQ(1u, CountOccurrences(log.Text(), "took no notice")) << log.Text();
}

#include "DesktopNoticesTest.moc"

#else
TEST(DesktopNotices, NeedQtsBusModule) {
    GTEST_SKIP() << "Qt has no bus module here: the console sends the desktop no notices";
}
#endif
