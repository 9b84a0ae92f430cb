#include "storage/JournalTables.h"

#include <array>

namespace gantt {

namespace {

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
        test += column_of("OLD", column) + " IS NOT " + column_of("NEW", column);
    }
    for (const auto key : table.keys) {
        test += " OR " + column_of("OLD", key) + " IS NOT " + column_of("NEW", key);
    }
    return test;
}

std::string record_sql(const JournalTable& table, const std::string& before,
                       const std::string& after, std::string_view key_alias) {
    return "INSERT INTO change_rows (change_set_id, table_name, row_key, before, after)"
           " SELECT change_set_id, '" +
           std::string(table.name) + "', " + row_key_sql(table, key_alias) + ", " + before + ", " +
           after + " FROM journal_cursor WHERE change_set_id IS NOT NULL;\n";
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
    std::string sql = "json_object(";
    bool first = true;
    auto add = [&](std::string_view column) {
        if (!first) sql += ", ";
        first = false;
        sql += "'" + std::string(column) + "', " + column_of(alias, column);
    };
    for (const auto key : table.keys) add(key);
    for (const auto column : table.columns) add(column);
    add("version");
    return sql + ")";
}

std::string row_key_sql(const JournalTable& table, std::string_view alias) {
    std::string sql;
    for (const auto key : table.keys) {
        if (!sql.empty()) sql += " || ':' || ";
        sql += column_of(alias, key);
    }
    return sql;
}

std::string journal_triggers_sql() {
    std::string sql;
    for (const auto& table : kTables) {
        const std::string name(table.name);
        sql += "DROP TRIGGER IF EXISTS " + name + "_journal_insert;\n";
        sql += "DROP TRIGGER IF EXISTS " + name + "_journal_update;\n";
        sql += "DROP TRIGGER IF EXISTS " + name + "_journal_delete;\n";
        sql += "CREATE TRIGGER " + name + "_journal_insert AFTER INSERT ON " + name + " BEGIN\n" +
               record_sql(table, "NULL", row_state_sql(table, "NEW"), "NEW") + "END;\n";
        // The new state carries the raised version; the trigger's own UPDATE
        // does not fire it again (recursive triggers are off).
        std::string after = row_state_sql(table, "NEW");
        after = "json_set(" + after + ", '$.version', OLD.version + 1)";
        sql += "CREATE TRIGGER " + name + "_journal_update AFTER UPDATE ON " + name + " WHEN " +
               changed_sql(table) + " BEGIN\n" + "UPDATE " + name +
               " SET version = OLD.version + 1 WHERE " + key_match(table, "NEW") + ";\n" +
               record_sql(table, row_state_sql(table, "OLD"), after, "NEW") + "END;\n";
        sql += "CREATE TRIGGER " + name + "_journal_delete AFTER DELETE ON " + name + " BEGIN\n" +
               record_sql(table, row_state_sql(table, "OLD"), "NULL", "OLD") + "END;\n";
    }
    return sql;
}

}  // namespace gantt
