/*
 * Keeps the per-entry parameter records in step with a list whose entries come and go. Inserts and
 * removals shift the records through the mutable at(), so every moved record also advances the
 * write count.
 */
#include "setup/state/ScriptParams.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace schemagen {

ScriptParamsStore& ScriptParamsStore::operator=(const ScriptParamsStore& other) {
    // One more than the larger count: assigning a store at 9 to one at 5 gives 10, a value neither
    // has had.
    const std::uint64_t writes = std::max(writes_, other.writes_) + 1;
    records_ = other.records_;
    writes_ = writes;
    return *this;
}

ScriptParams& ScriptParamsStore::at(int position) {
    if (position < 0 || position >= kCapacity) throw std::out_of_range("parameter store position");
    ++writes_;
    return records_[static_cast<std::size_t>(position)];
}

const ScriptParams& ScriptParamsStore::at(int position) const {
    if (position < 0 || position >= kCapacity) throw std::out_of_range("parameter store position");
    return records_[static_cast<std::size_t>(position)];
}

bool ScriptParamsStore::InsertEntryRecord(int n, int p, const NewEntryValues& values) {
    if (n < 1 || n > kCapacity || p < 0 || p >= n) return false;
    // Runs from the top down so each record is copied before it is overwritten: with n = 4 and p =
    // 1, 2 goes to 3, then 1 to 2.
    for (int k = n - 1; k >= p + 1; --k) at(k) = at(k - 1);
    ScriptParams& record = at(p);
    record.accessId = values.accessId;
    record.accessPassword = values.accessPassword;
    record.connectId = values.connectId;
    record.tableStorageGroup = "ZTSGSPC";
    record.indexStorageGroup = "ZTSGIDX";
    record.tableOwner = "TABLEOWNER";
    return true;
}

bool ScriptParamsStore::RemoveEntryRecord(int i, int n) {
    // After a removal at most kCapacity - 1 entries are left.
    if (n < 0 || n >= kCapacity || i < 0 || i > n) return false;
    for (int k = i; k <= n; ++k) {
        if (k == n) {
            at(k) = ScriptParams{};
        } else {
            // k + 1 is at most n here, and n is below kCapacity, so the read stays inside the
            // array.
            at(k) = std::move(at(k + 1));
        }
    }
    return true;
}

}  // namespace schemagen
