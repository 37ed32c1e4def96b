/*
 * Checks the method name table and the factory that creates request objects from it. The table
 * test walks every index below MethodIndex::Count. It requires each nonempty name to carry one of
 * two service prefixes and to map back to its own index, and expects exactly one index in that
 * range to have no name. The factory tests create methods by name and by index, check each
 * object's index, kind and id state, and require both a normal and a fault response from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "messages/MethodFactory.h"
#include "messages/calls/CloseCallMethod.h"
#include "protocol/MethodTable.h"

namespace {

TEST(MethodTableTest, NamesAreDistinctAndPrefixed) {
    int named = 0;
    for (int i = 0; i < MethodIndex::Count; ++i) {
        std::string name = GetMethodName(i);
        if (name.empty()) {
            continue;
        }
        ++named;
        SCOPED_TRACE(name);
        EXPECT_TRUE(name.rfind("Services.CallProcessingService.", 0) == 0 ||
                    name.rfind("Services.SystemService.", 0) == 0);
        EXPECT_EQ(FindMethodIndex(name), i);
    }
    // Count - 1 named entries means exactly one index in range is empty; the next line expects
    // that index to be 71.
    EXPECT_EQ(named, MethodIndex::Count - 1);
    EXPECT_STREQ(GetMethodName(71), "");
    // Indexes outside 0..Count-1 give an empty name instead of failing.
    EXPECT_STREQ(GetMethodName(-1), "");
    EXPECT_STREQ(GetMethodName(MethodIndex::Count), "");
    EXPECT_STREQ(GetMethodName(MethodIndex::UpdateCustomOnlineStatus),
                 "Services.SystemService.updatecustomps");
}

TEST(MethodFactoryTest, MatchesWholeNamesIgnoringCase) {
    struct Row {
        const char* name;
        int index;  // -1: nothing created
    } rows[] = {
        {"Services.CallProcessingService.closecall", MethodIndex::CloseCall},
        {"SERVICES.CALLPROCESSINGSERVICE.CLOSECALL", MethodIndex::CloseCall},
        {"services.callprocessingservice.CloseCall", MethodIndex::CloseCall},
        {"Services.CallProcessingService.closecall ", -1},
        {" Services.CallProcessingService.closecall", -1},
        {"Services.SystemService.closecall", -1},
        {"Services.SystemService.process", -1},
        {"closecall", -1},
        {"", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto method = CreateMethodByName(row.name);
        // Matching ignores case but not whitespace or the prefix, so a leading or trailing space,
        // the other service prefix or the bare method name creates nothing.
        ASSERT_EQ(method != nullptr, row.index >= 0);
        if (method) {
            EXPECT_NE(dynamic_cast<CloseCallMethod*>(method.get()), nullptr);
            EXPECT_EQ(method->GetMethodIndex(), row.index);
            EXPECT_EQ(method->GetKind(), XmlRpcMethod::KindRequest);
            // A freshly created request carries no id.
            EXPECT_FALSE(method->HasId());
        }
    }
}

TEST(MethodFactoryTest, EveryRegisteredClassCarriesItsRow) {
    for (int i = 0; i < MethodIndex::Count; ++i) {
        SCOPED_TRACE(i);
        auto method = CreateMethodByIndex(i);
        // Indexes without a registered class, such as 71, give null and are skipped.
        if (!method) {
            continue;
        }
        EXPECT_EQ(method->GetMethodIndex(), i);
        EXPECT_EQ(method->GetKind(), XmlRpcMethod::KindRequest);
        EXPECT_EQ(CreateMethodByName(GetMethodName(i))->GetMethodIndex(), i);
        // Every class must give a non-fault response for false and a fault response for true.
        auto answer = method->newResponse(false);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->IsFault());
        EXPECT_EQ(answer->GetKind(), XmlRpcMethod::KindResponse);
        auto fault = method->newResponse(true);
        ASSERT_TRUE(fault);
        EXPECT_TRUE(fault->IsFault());
    }
    EXPECT_FALSE(CreateMethodByIndex(71));
    EXPECT_FALSE(CreateMethodByIndex(-1));
    EXPECT_FALSE(CreateMethodByIndex(1000));
}

}  // namespace
