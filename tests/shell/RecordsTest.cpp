/*
 * Checks two record helpers. The first is VoiceMessage: assignment carries every field, and Clear,
 * like a default-built record, leaves id at -1 with every other field zero or empty. The second is
 * PictureTypeOf, which turns a path's extension, in any letter case, into a picture type number,
 * or -1 when the path has no known extension.
 */
#include <gtest/gtest.h>

#include "callcontrol/VoiceMessage.h"
#include "desktop/SelectPictureFile.h"

namespace {

// Every field gets a value other than its cleared one, so a field left out of the copy or of the
// equality shows up as a failure.
VoiceMessage Filled() {
    VoiceMessage message;
    message.id = 41;
    message.startTime = 1700000000;
    message.duration = 12;
    message.caller = HistoryParty{"Ann", "101@pbx", "\"Ann\" 101@pbx", "101", "101"};
    message.type = VoiceMessage::kFax;
    message.state = VoiceMessage::kHeard;
    message.size = 3000;
    message.filePresent = 1;
    return message;
}

TEST(VoiceMessage, ClearedRecordIsEmptyAndCopiesCarryEveryField) {
    VoiceMessage copy;
    // Assigning into an already built record tests copy assignment rather than copy construction.
    copy = Filled();
    EXPECT_EQ(Filled(), copy);
    EXPECT_EQ(1, copy.filePresent);

    copy.Clear();
    EXPECT_EQ(-1, copy.id);
    EXPECT_EQ(HistoryParty(), copy.caller);
    EXPECT_EQ(0, copy.startTime);
    EXPECT_EQ(0, copy.duration);
    EXPECT_EQ(0, copy.type);
    EXPECT_EQ(0, copy.state);
    EXPECT_EQ(0, copy.size);
    EXPECT_EQ(0, copy.filePresent);
    EXPECT_EQ(-1, VoiceMessage().id);
}

TEST(SelectPictureFile, PictureTypeFromTheExtension) {
    struct Row {
        const char* path;
        int type;
    };
    // A dot in a directory name is no extension, and neither is a bare name that spells one, so
    // both give -1.
    const Row rows[] = {
        {"/home/a/face.bmp", 1}, {"/home/a/FACE.JPEG", 3}, {"/home/a/face.Jpg", 3},
        {"/home/a/face.png", 4}, {"/home/a/face.gif", -1}, {"/home/a.d/face", -1},
        {"/home/a/png", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.type, PictureTypeOf(row.path));
    }
}

}  // namespace
