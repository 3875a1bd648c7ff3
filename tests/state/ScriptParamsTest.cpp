/*
 * Checks that the script records stay in step with a list of entries when one is inserted or
 * removed. InsertEntryRecord takes its position from state.currentEntry and RemoveEntryRecord
 * takes it as an argument; both are given the entry count as it stands after the change. The
 * fixture fills records whose fields all derive from one tag, so a record that moved only in part
 * no longer equals Record(tag). A last test checks the values of a newly made SetupState.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/state/SetupState.h"

namespace schemagen {
namespace {

// A record told apart by its database name; the other fields follow from it.
ScriptParams Record(const std::string& tag) {
    // The values are matched to the members of ScriptParams by position, so a change in their
    // order there must be followed here.
    return {tag, tag + ".DB", tag + "-id", tag + "-pw", tag + "-ts", tag + "-ix", tag + "-own", tag + "-cn"};
}

class ScriptParamsStoreTest : public ::testing::Test {
protected:
    // Fills records 0..tags.size()-1 as if the list held these entries.
    void Fill(const std::vector<std::string>& tags) {
        for (std::size_t k = 0; k < tags.size(); ++k) state.scriptParams.at(static_cast<int>(k)) = Record(tags[k]);
    }
    std::vector<std::string> Names(int count) const {
        std::vector<std::string> names;
        for (int k = 0; k < count; ++k) names.push_back(state.scriptParams.at(k).dbName);
        return names;
    }

    SetupState state;
};

// Inserting at 1 into A, B, C moves C to 3 and B to 2; record 1 then gets the defaults but keeps
// its database name, which gives A, B, B, C. At 3 nothing moves, and the name stays empty because
// that record was never filled.
TEST_F(ScriptParamsStoreTest, InsertMovesLaterRecordsUpAndFillsTheNewOne) {
    struct Case {
        int position;
        std::vector<std::string> expectedNames;  // the new record keeps the stale name "B" or "C"
    };
    const Case cases[] = {
        {0, {"A", "A", "B", "C"}},
        {1, {"A", "B", "B", "C"}},
        {3, {"A", "B", "C", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Starts each case from empty records, so that nothing left by the case before can satisfy
        // an expectation.
        state = SetupState{};
        state.defaultAccessId = "SYSADM";
        state.defaultAccessPassword = "SECRET";
        state.upperCaseIds = true;
        Fill({"A", "B", "C"});
        state.currentEntry = c.position;
        // Three records plus the new one make a list of 4.
        ASSERT_TRUE(InsertEntryRecord(state, 4));
        EXPECT_EQ(Names(4), c.expectedNames);
        const ScriptParams& inserted = state.scriptParams.at(c.position);
        EXPECT_EQ(inserted.accessId, "SYSADM");
        EXPECT_EQ(inserted.accessPassword, "SECRET");
        EXPECT_EQ(inserted.connectId, "ZTUSER");
        EXPECT_EQ(inserted.tableStorageGroup, "ZTSGSPC");
        EXPECT_EQ(inserted.indexStorageGroup, "ZTSGIDX");
        EXPECT_EQ(inserted.tableOwner, "TABLEOWNER");
        // Every record behind the new one moved whole.
        for (int k = c.position + 1; k < 4; ++k) EXPECT_EQ(state.scriptParams.at(k), Record(c.expectedNames[k]));
    }
}

TEST_F(ScriptParamsStoreTest, InsertAtPositionZeroResetsTheSharedRecord) {
    // Without upper-case IDs the connect ID is filled in as lower case, while the table owner
    // stays in capitals.
    state.upperCaseIds = false;
    Fill({"A"});
    state.currentEntry = 0;
    ASSERT_TRUE(InsertEntryRecord(state, 2));
    EXPECT_EQ(state.scriptParams.at(1), Record("A"));
    EXPECT_EQ(state.scriptParams.at(0).connectId, "ztuser");
    EXPECT_EQ(state.scriptParams.at(0).tableOwner, "TABLEOWNER");
}

TEST_F(ScriptParamsStoreTest, RemoveMovesLaterRecordsDownAndEmptiesTheFreedOne) {
    struct Case {
        int position;
        std::vector<std::string> expectedNames;
    };
    const Case cases[] = {
        {0, {"B", "C", ""}},
        {1, {"A", "C", ""}},
        {2, {"A", "B", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        state = SetupState{};
        Fill({"A", "B", "C"});
        // The 2 is the count left after the removal, so the positions 0 to 2 are valid.
        ASSERT_TRUE(RemoveEntryRecord(state, c.position, 2));
        EXPECT_EQ(Names(3), c.expectedNames);
        EXPECT_EQ(state.scriptParams.at(2), ScriptParams{});
        EXPECT_EQ(state.scriptParams.at(0), Record(c.expectedNames[0]));
    }
}

// The refused calls are, in order: a list one longer than the store, an empty list after an
// insert, position 5 in a list of 3, a removal that would have needed kCapacity + 1 records before
// it, and position 3 where only 0 to 2 existed.
TEST_F(ScriptParamsStoreTest, RefusesListsItCannotHoldWithoutChangingARecord) {
    Fill({"A", "B"});
    state.currentEntry = 0;
    EXPECT_FALSE(InsertEntryRecord(state, ScriptParamsStore::kCapacity + 1));
    EXPECT_FALSE(InsertEntryRecord(state, 0));
    state.currentEntry = 5;
    EXPECT_FALSE(InsertEntryRecord(state, 3));
    EXPECT_FALSE(RemoveEntryRecord(state, 0, ScriptParamsStore::kCapacity));
    EXPECT_FALSE(RemoveEntryRecord(state, 3, 2));
    EXPECT_EQ(Names(2), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ScriptParamsStoreTest, TheLastOfAFullStoreCanBeInsertedAndRemoved) {
    state.currentEntry = ScriptParamsStore::kCapacity - 1;
    ASSERT_TRUE(InsertEntryRecord(state, ScriptParamsStore::kCapacity));
    state.scriptParams.at(ScriptParamsStore::kCapacity - 1).dbName = "LAST";
    // The position equals the remaining count, the highest one accepted; no record lies behind it,
    // so it is only emptied.
    ASSERT_TRUE(RemoveEntryRecord(state, ScriptParamsStore::kCapacity - 1, ScriptParamsStore::kCapacity - 1));
    EXPECT_EQ(state.scriptParams.at(ScriptParamsStore::kCapacity - 1), ScriptParams{});
}

TEST(SetupStateTest, StartsEmpty) {
    const SetupState state;
    EXPECT_EQ(state.currentEntry, 0);
    EXPECT_EQ(state.catalogCount, 0);
    EXPECT_FALSE(state.upperCaseIds);
    EXPECT_FALSE(state.dirPickResult);
    EXPECT_EQ(state.mergeServer, nullptr);
    EXPECT_EQ(state.scriptParams.at(0), ScriptParams{});
    EXPECT_EQ(state.scriptParams.at(ScriptParamsStore::kCapacity - 1), ScriptParams{});
    EXPECT_EQ(state.settings.operatorPasswordValue, "7391739173917391");
}

}  // namespace
}  // namespace schemagen
