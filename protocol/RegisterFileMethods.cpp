#include "protocol/MethodFactory.h"

// The file and voice-mail messages:
//   26 GetFilesMethod, answer GetFilesResponseMethod
//   27 FileTransferMethod, answer FileTransferResponseMethod
//   28 FileDeleteMethod, answer FileDeleteResponseMethod
//   59 VMListArrivedMethod
//   60 DeleteVoiceMailMethod
//   61 TransferVoiceMailMethod, answer TransferVoiceMailResponseMethod
//   62 GetVoiceMailSizeMethod, answer GetVoiceMailSizeResponseMethod
void RegisterFileMethods(MethodRegistry& registry) {
    (void)registry;
}
