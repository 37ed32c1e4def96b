// The requests a link waits on: which one an answer or a fault belongs to, which late answers are
// dropped, and which requests are past their time-out, on time points the test sets.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CallsTestSupport.h"
#include "link/RequestTable.h"
#include "protocol/MethodTable.h"

namespace request_table_test {

using namespace calls_test;
using namespace std::chrono_literals;

namespace {

// The question whether the exchange is there carries an id no answer of these tests names.
constexpr uint64_t kQuestionId = 500;

struct TableRequest {
    int index;
    uint64_t id;  // kQuestionId: the link's own question
    Clock::Duration sentAfter;
};

QueueEntry TableEntry(const TableRequest& request, Clock::TimePoint start) {
    QueueEntry entry(MakeRequest(request.index, request.id));
    entry.liveness = request.id == kQuestionId;
    entry.sentTime = start + request.sentAfter;
    return entry;
}

void FillTable(RequestTable& table, const std::vector<TableRequest>& requests,
               Clock::TimePoint start = Clock::TimePoint{}) {
    for (const TableRequest& request : requests) {
        table.Add(TableEntry(request, start));
    }
}

std::string TableAnswer(uint64_t id) {
    return "<methodResponse><params><param><value><string>" + std::to_string(id) +
           "</string></value></param></params></methodResponse>";
}

std::string TableFault() {
    return "<methodResponse><fault><value><struct>"
           "<member><name>faultCode</name><value><int>4</int></value></member>"
           "<member><name>faultString</name><value><string>busy</string></value></member>"
           "</struct></value></fault></methodResponse>";
}

// The ids left in the table, oldest first; the table is emptied.
std::vector<uint64_t> TakeAllIds(RequestTable& table) {
    std::vector<uint64_t> ids;
    while (std::optional<QueueEntry> entry = table.TakeOldest()) {
        ids.push_back(entry->method->GetId());
    }
    return ids;
}

}  // namespace

TEST(RequestTableTest, RequestsTimeOutOldestFirstAndNothingPassesASignIn) {
    using Ids = std::vector<uint64_t>;
    const Clock::TimePoint start{};
    const Clock::Duration limit = 20s;
    const TableRequest closeA{MethodIndex::CloseCall, 1, 0s};
    const TableRequest closeB{MethodIndex::CloseCall, 2, 5s};
    const TableRequest closeC{MethodIndex::CloseCall, 3, 20s};
    const TableRequest signIn{MethodIndex::SAuthenticate, 4, 0s};
    const TableRequest question{MethodIndex::CloseCall, kQuestionId, 0s};
    struct Row {
        const char* name;
        std::vector<TableRequest> requests;
        Clock::Duration now;
        Ids expired;
        Ids left;
        // When the oldest left times out; nullopt: never.
        std::optional<Clock::Duration> deadline;
    };
    const Row rows[] = {
        {"none due yet", {closeA}, 20s - 1ns, {}, {1}, 20s},
        {"due once its whole time-out has passed", {closeA}, 20s, {1}, {}, std::nullopt},
        {"only those due, in order", {closeA, closeB, closeC}, 25s, {1, 2}, {3}, 40s},
        {"a sign-in holds itself and those behind it",
         {signIn, closeA},
         60s,
         {},
         {4, 1},
         std::nullopt},
        {"a sign-in behind is held, those before it go",
         {closeA, signIn, closeB},
         60s,
         {1},
         {4, 2},
         std::nullopt},
        {"a question whose time is up goes untold", {question, closeB}, 25s, {2}, {}, std::nullopt},
        {"a question not yet due stays out", {closeB, question}, 21s, {}, {2, kQuestionId}, 25s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RequestTable table;
        FillTable(table, row.requests, start);
        Ids expired;
        while (std::optional<QueueEntry> entry = table.TakeExpired(start + row.now, limit)) {
            expired.push_back(entry->method->GetId());
        }
        EXPECT_EQ(expired, row.expired);
        EXPECT_EQ(table.Deadline(limit),
                  row.deadline ? start + *row.deadline : Clock::TimePoint::max());
        EXPECT_EQ(TakeAllIds(table), row.left);
    }
}

TEST(RequestTableTest, AnAnswerGoesToItsRequestAndAFaultToTheOldest) {
    using Ids = std::vector<uint64_t>;
    const TableRequest first{MethodIndex::CloseCall, 11, 0s};
    const TableRequest second{MethodIndex::CloseCall, 12, 0s};
    const TableRequest question{MethodIndex::CloseCall, kQuestionId, 0s};
    struct Row {
        const char* name;
        std::vector<TableRequest> requests;
        std::string document;
        // The request taken by the document; 0: none.
        uint64_t taken;
        bool refusal;
        Ids left;
    };
    const Row rows[] = {
        {"an answer by its id, not by its place",
         {first, second},
         TableAnswer(12),
         12,
         false,
         {11}},
        {"a fault refuses the oldest written", {first, second}, TableFault(), 11, true, {12}},
        {"an answer to nothing is dropped", {first}, TableAnswer(99), 0, false, {11}},
        {"an answer to nothing answers the question",
         {first, question},
         TableAnswer(99),
         0,
         false,
         {11}},
        {"an unreadable document is dropped, and ends the question too",
         {first, question},
         "<methodResponse><params>",
         0,
         false,
         {11}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RequestTable table;
        FillTable(table, row.requests);
        std::optional<RequestTable::Answered> answered = table.Match(row.document);
        ASSERT_EQ(answered.has_value(), row.taken != 0);
        if (answered) {
            EXPECT_EQ(answered->entry.method->GetId(), row.taken);
            EXPECT_EQ(answered->refusal, row.refusal);
            ASSERT_NE(answered->answer, nullptr);
        }
        EXPECT_EQ(TakeAllIds(table), row.left);
    }
}

// The own answer of a request a fault has failed may still come; it is dropped, not taken for the
// answer of the question, as long as the table remembers the refusal.
TEST(RequestTableTest, TheLateAnswerOfARefusedRequestIsDroppedWhileItIsRemembered) {
    const size_t kept = RequestTable::kRefusedKept;
    RequestTable table;
    // Refused, oldest first: 1 .. kept + 1; the first is no longer remembered.
    for (uint64_t id = 1; id <= kept + 1; ++id) {
        table.KeepRefused(MakeRequest(MethodIndex::CloseCall, id));
    }
    FillTable(table, {{MethodIndex::CloseCall, kQuestionId, 0s}});
    EXPECT_FALSE(table.Match(TableAnswer(2)).has_value());
    EXPECT_TRUE(table.QuestionOut()) << "a remembered late answer was taken for the question's";
    EXPECT_FALSE(table.Match(TableAnswer(kept + 1)).has_value());
    EXPECT_TRUE(table.QuestionOut());
    // Each is dropped once; a forgotten one (or one seen before) answers the question.
    EXPECT_FALSE(table.Match(TableAnswer(2)).has_value());
    EXPECT_FALSE(table.QuestionOut());

    FillTable(table, {{MethodIndex::CloseCall, kQuestionId, 0s}});
    EXPECT_FALSE(table.Match(TableAnswer(1)).has_value());
    EXPECT_FALSE(table.QuestionOut()) << "more refusals are remembered than the bound";

    // A new link forgets them all.
    FillTable(table, {{MethodIndex::CloseCall, kQuestionId, 0s}});
    table.ForgetRefused();
    EXPECT_FALSE(table.Match(TableAnswer(3)).has_value());
    EXPECT_FALSE(table.QuestionOut());
}

}  // namespace request_table_test
