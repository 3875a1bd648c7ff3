#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace schemagen {

// The database parameters of one entry of the scripts-to-create list.
struct ScriptParams {
    std::string dbName;
    std::string dbFileName;
    std::string accessId;
    std::string accessPassword;
    std::string tableStorageGroup;
    std::string indexStorageGroup;
    std::string tableOwner;
    std::string connectId;

    bool operator==(const ScriptParams&) const = default;
};

// The values a new entry's record gets; dbName and dbFileName are the adding
// routine's to set.
struct NewEntryValues {
    std::string accessId;
    std::string accessPassword;
    std::string connectId;
};

// The parameter store: record k belongs to the entry at position k of lstCreate.
// Record 0 doubles as the shared parameter set the text boxes edit.
class ScriptParamsStore {
public:
    static constexpr int kCapacity = 601;

    ScriptParamsStore() = default;
    ScriptParamsStore(const ScriptParamsStore& other) = default;
    // An assigned store counts as written, so no copy kept of an earlier
    // record passes for up to date.
    ScriptParamsStore& operator=(const ScriptParamsStore& other);

    // Positions outside 0..600 are a programming error and throw std::out_of_range.
    // Every mutable access counts as a write.
    ScriptParams& at(int position);
    const ScriptParams& at(int position) const;

    // Grows with every write (every mutable access): a caller that kept a copy
    // of a value in sync knows nobody else has changed it while this stays the same.
    std::uint64_t writes() const { return writes_; }

    // An entry was inserted at position p, and the list now holds n entries:
    // the later records move up by one and record p gets the insert values.
    // Returns false, changing nothing, when n or p do not describe a list the
    // store can hold (n above kCapacity, p not below n).
    bool InsertEntryRecord(int n, int p, const NewEntryValues& values);

    // The entry at position i was removed, and the list now holds n entries:
    // the later records move down by one and the record that falls free is
    // emptied. Returns false, changing nothing, for positions the store
    // cannot have held.
    bool RemoveEntryRecord(int i, int n);

private:
    std::array<ScriptParams, kCapacity> records_{};
    std::uint64_t writes_ = 0;
};

}  // namespace schemagen
