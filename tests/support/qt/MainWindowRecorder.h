#pragma once

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/VoiceMessage.h"
#include "platform/MessageTarget.h"
#include "platform/qt/QtMessageLoop.h"
#include "router/MainFrameMessages.h"

// The main window as the lists see it: a target on the GUI thread's loop that keeps what it is
// sent (the borrowed records copied while the send lasts) and answers `result`.
class MainWindowRecorder {
public:
    struct Request {
        MessageCode code = 0;
        int64_t lParam = 0;
        std::string number;    // WM_MF_SET_PHONE_NUMBER
        VoiceMessage message;  // WM_MF_PLAY_VOICEMAIL, WM_MF_DELETE_VOICEMAIL
    };

    MainWindowRecorder()
        : target_(loop_, [this](Message& message) {
              Request request;
              request.code = message.code;
              request.lParam = message.lParam;
              if (const auto* number = message.payload.Get<std::string>()) {
                  request.number = *number;
              }
              if (const auto* voiceMail = message.payload.Get<VoiceMessage>()) {
                  request.message = *voiceMail;
              }
              requests.push_back(request);
              return result;
          }) {}

    TargetHandle Handle() const { return target_.Handle(); }
    MessageLoop& Loop() { return loop_; }

    std::vector<Request> requests;
    int64_t result = 1;

private:
    QtMessageLoop loop_;
    MessageTarget target_;
};
