/*
 * Describes the journaled tables once and generates from that the SQL that versions, records and
 * reads back their rows. Version triggers live in the database file and raise a changed row's
 * version; recording triggers are temporary, belong to one connection and copy old and new values
 * into the numbered slots of change_rows. The functions that build a state or a key share one
 * column order, so what a trigger writes can later be compared with the row itself.
 */
#include "storage/JournalTables.h"

#include <array>

namespace gantt {

namespace {

// Each entry gives name, keys, stored columns and the count it adds to. The order of keys and
// columns decides which slot a value is recorded in, so moving, adding or removing one changes how
// entries already stored are read.
const std::array<JournalTable, 7> kTables = {{
    {"projects", {"id"}, {"name", "description", "color", "created_at", "auto_schedule"}, "other"},
    {"tasks",
     {"id"},
     {"project_id", "name", "start_date", "end_date", "progress", "status", "notes", "is_milestone",
      "assignee_id", "color", "manual", "not_before", "parent_id", "position"},
     "tasks"},
    {"resources", {"id"}, {"project_id", "name", "role"}, "resources"},
    {"task_dependencies", {"task_id", "predecessor_id"}, {"position", "link_type", "lag"}, "links"},
    {"project_calendars", {"project_id"}, {"working_weekdays"}, "other"},
    {"calendar_exceptions", {"project_id", "day"}, {"working"}, "other"},
    {"baselines", {"id"}, {"project_id", "name", "created_at", "snapshot"}, "other"},
}};

std::string column_of(std::string_view alias, std::string_view column) {
    return std::string(alias) + "." + std::string(column);
}

// Compares the table's own keys with those of `alias`, as in "id = NEW.id".
std::string key_match(const JournalTable& table, std::string_view alias) {
    std::string where;
    for (const auto key : table.keys) {
        if (!where.empty()) where += " AND ";
        where += std::string(key) + " = " + column_of(alias, key);
    }
    return where;
}

// True when any stored field differs; `version` alone never counts.
std::string changed_sql(const JournalTable& table) {
    std::string test;
    for (const auto column : table.columns) {
        if (!test.empty()) test += " OR ";
        // IS NOT treats NULL as a value: an assignee_id going from NULL to 4 counts as a change,
        // where <> would give NULL and the trigger would stay silent.
        test += column_of("OLD", column) + " IS NOT " + column_of("NEW", column);
    }
    for (const auto key : table.keys) {
        test += " OR " + column_of("OLD", key) + " IS NOT " + column_of("NEW", key);
    }
    return test;
}

// This order numbers the slots, with a key first and the version last. For resources, id,
// project_id, name, role and version take slots 1 to 5.
std::vector<std::string_view> state_columns(const JournalTable& table) {
    std::vector<std::string_view> all(table.keys.begin(), table.keys.end());
    all.insert(all.end(), table.columns.begin(), table.columns.end());
    all.push_back("version");
    return all;
}

// Slots count from 1: side 'b' and index 0 give "b1".
std::string slot(char side, std::size_t index) {
    return side + std::to_string(index + 1);
}

// `json_object(...)` of a row's state, each value given by `value_of` (the
// state column's place and name): one shape whether read from the row itself
// or from its recorded slots, so the two compare as text.
template <typename ValueOf>
std::string state_object_sql(const JournalTable& table, ValueOf value_of) {
    const auto all = state_columns(table);
    std::string object;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!object.empty()) object += ", ";
        object += "'" + std::string(all[i]) + "', " + value_of(i, all[i]);
    }
    return "json_object(" + object + ")";
}

// One side's slots and the values the row `alias` gives them; `version`
// replaces the row's version when given.
void add_state(const JournalTable& table, char side, std::string_view alias,
               const std::string& version, std::string& names, std::string& values) {
    // Names and values grow in step, each with a leading comma because record_sql has already put
    // the fixed columns in front.
    const auto all = state_columns(table);
    for (std::size_t i = 0; i < all.size(); ++i) {
        names += ", " + slot(side, i);
        values +=
            ", " + (all[i] == "version" && !version.empty() ? version : column_of(alias, all[i]));
    }
}

std::string record_sql(const JournalTable& table, std::string_view before_alias,
                       std::string_view after_alias, const std::string& after_version,
                       std::string_view key_alias) {
    std::string names = "change_set_id, seq, table_name, row_key";
    std::string values = "journal_change_set(), journal_next_seq(), '" + std::string(table.name) +
                         "', " + row_key_sql(table, key_alias);
    // An empty alias leaves that side's slots out of the INSERT: a new row has no before, a
    // deleted one no after. recorded_state_sql takes an empty first slot as no state.
    if (!before_alias.empty()) add_state(table, 'b', before_alias, "", names, values);
    if (!after_alias.empty()) add_state(table, 'a', after_alias, after_version, names, values);
    return "INSERT INTO change_rows (" + names + ") VALUES (" + values + ");\n";
}

std::string drop_trigger(std::string_view schema, std::string_view name) {
    return "DROP TRIGGER IF EXISTS " + std::string(schema) + "." + std::string(name) + ";\n";
}

}  // namespace

std::span<const JournalTable> journal_tables() {
    return kTables;
}

const JournalTable* journal_table(std::string_view name) {
    for (const auto& table : kTables) {
        if (table.name == name) return &table;
    }
    return nullptr;
}

std::string row_state_sql(const JournalTable& table, std::string_view alias) {
    return state_object_sql(
        table, [&](std::size_t, std::string_view column) { return column_of(alias, column); });
}

// Gives "12:7" for a link from its task_id and predecessor_id. current_state_at splits the text at
// the colons again, so the separator and key order must match there.
std::string row_key_sql(const JournalTable& table, std::string_view alias) {
    std::string sql;
    for (const auto key : table.keys) {
        if (!sql.empty()) sql += " || ':' || ";
        sql += column_of(alias, key);
    }
    return sql;
}

// A whole state in the `before` or `after` column wins; otherwise the object is put together from
// the slots by table name. The first slot holds a key, so NULL there means the row did not exist
// on that side. An unknown table name gives NULL too.
std::string recorded_state_sql(std::string_view side) {
    const char letter = side == "before" ? 'b' : 'a';
    std::string sql = "COALESCE(" + std::string(side) + ", CASE table_name";
    for (const auto& table : kTables) {
        const auto object = state_object_sql(
            table, [&](std::size_t place, std::string_view) { return slot(letter, place); });
        sql += " WHEN '" + std::string(table.name) + "' THEN CASE WHEN " + slot(letter, 0) +
               " IS NULL THEN NULL ELSE " + object + " END";
    }
    return sql + " END)";
}

std::string drop_journal_triggers_sql() {
    std::string sql;
    for (const auto& table : kTables) {
        const std::string name(table.name);
        sql += drop_trigger("main", name + "_version");
        // Where earlier versions of the file kept the recording triggers.
        for (const auto* kind : {"_journal_insert", "_journal_update", "_journal_delete"}) {
            sql += drop_trigger("main", name + kind);
        }
    }
    return sql;
}

std::string version_triggers_sql() {
    // Dropping first lets this run again on a file that has the triggers, and brings them up to
    // date with the column list.
    std::string sql = drop_journal_triggers_sql();
    for (const auto& table : kTables) {
        const std::string name(table.name);
        // The trigger's own UPDATE does not fire it again: it changes no
        // stored field (and recursive triggers are off).
        sql += "CREATE TRIGGER " + name + "_version AFTER UPDATE ON " + name + " WHEN " +
               changed_sql(table) + " BEGIN\n" + "UPDATE " + name +
               " SET version = OLD.version + 1 WHERE " + key_match(table, "NEW") + ";\nEND;\n";
    }
    return sql;
}

// The triggers call the cursor's two functions, so it must be installed on the connection before
// these tables are written. The version trigger's own UPDATE is not recorded again, since
// changed_sql ignores the version.
std::string recording_triggers_sql() {
    std::string sql;
    for (const auto& table : kTables) {
        const std::string name(table.name);
        const std::string when = " WHEN journal_change_set() IS NOT NULL";
        sql += drop_trigger("temp", name + "_journal_insert");
        sql += drop_trigger("temp", name + "_journal_update");
        sql += drop_trigger("temp", name + "_journal_delete");
        sql += "CREATE TEMP TRIGGER " + name + "_journal_insert AFTER INSERT ON main." + name +
               when + " BEGIN\n" + record_sql(table, "", "NEW", "", "NEW") + "END;\n";
        // The new state carries the version the version trigger gives it.
        sql += "CREATE TEMP TRIGGER " + name + "_journal_update AFTER UPDATE ON main." + name +
               when + " AND (" + changed_sql(table) + ") BEGIN\n" +
               record_sql(table, "OLD", "NEW", "OLD.version + 1", "NEW") + "END;\n";
        // NEW does not exist in a delete trigger, so the key comes from OLD as well.
        sql += "CREATE TEMP TRIGGER " + name + "_journal_delete AFTER DELETE ON main." + name +
               when + " BEGIN\n" + record_sql(table, "OLD", "", "", "OLD") + "END;\n";
    }
    return sql;
}

}  // namespace gantt
