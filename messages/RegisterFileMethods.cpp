/*
 * Registers the seven file and voice-mail classes with the method registry, each under its class's
 * kIndex row.
 */
#include "messages/MethodFactory.h"
#include "messages/files/DeleteVoiceMailMethod.h"
#include "messages/files/FileDeleteMethod.h"
#include "messages/files/FileTransferMethod.h"
#include "messages/files/GetFilesMethod.h"
#include "messages/files/GetVoiceMailSizeMethod.h"
#include "messages/files/TransferVoiceMailMethod.h"
#include "messages/files/VMListArrivedMethod.h"

// The file and voice-mail messages.
void RegisterFileMethods(MethodRegistry& registry) {
    // A class left out here has no creator, so a received call with its name is answered as
    // unsupported.
    registry.Add<GetFilesMethod>();
    registry.Add<FileTransferMethod>();
    registry.Add<FileDeleteMethod>();
    registry.Add<VMListArrivedMethod>();
    registry.Add<DeleteVoiceMailMethod>();
    registry.Add<TransferVoiceMailMethod>();
    registry.Add<GetVoiceMailSizeMethod>();
}
