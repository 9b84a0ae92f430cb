#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gantt {

// A recorded row state is stored as plain values in numbered slots of its
// change row (b1.., a1..: its keys, columns and version in that order), not
// as text: a trigger copies values far faster than it writes JSON.
constexpr std::size_t kJournalSlots = 16;

// A table whose rows the change journal records: its key columns (which find
// a row again) and every other column a row's state is made of. `version` is
// raised by the journal's triggers on every change of a row.
struct JournalTable {
    std::string_view name;
    std::vector<std::string_view> keys;
    std::vector<std::string_view> columns;  // without the keys and `version`
    // What the history counts a row of this table as: tasks, resources, links, other.
    std::string_view counted_as;
};

std::span<const JournalTable> journal_tables();
const JournalTable* journal_table(std::string_view name);

// `json_object(...)` of the row `alias` names (NEW, OLD or a table alias):
// every key, column and its version. The same text everywhere, so two states
// of a row compare as text.
std::string row_state_sql(const JournalTable& table, std::string_view alias);
// The row's key as one text ("12" or "12:7").
std::string row_key_sql(const JournalTable& table, std::string_view alias);

// The state a change row recorded on one side ("before" or "after") as the
// same JSON text row_state_sql gives; NULL when that side has none. Rows
// recorded before the slots existed keep their JSON in the side's column.
std::string recorded_state_sql(std::string_view side);

// The triggers are derived from the table list, so they follow it whatever
// the schema step. Those in the file raise a row's `version` on every change
// of its stored fields, whoever writes; they are dropped before the schema
// moves on and made again after.
std::string drop_journal_triggers_sql();
std::string version_triggers_sql();
// Recording is the service's own: temporary triggers on each of its
// connections copy every row change into the change set its journal cursor
// names (see JournalCursor), while one is named.
std::string recording_triggers_sql();

}  // namespace gantt
