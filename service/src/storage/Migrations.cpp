#include "storage/Migrations.h"

#include <array>
#include <stdexcept>
#include <string>

#include "storage/JournalTables.h"
#include "storage/Transaction.h"

namespace gantt {

namespace {

// Each entry moves the schema one version up. Entries are never edited once
// released; a change is a new entry. AUTOINCREMENT keeps ids from being
// reused, so a stale link or baseline entry never names a newer record.
constexpr std::array kSteps = {
    R"sql(
CREATE TABLE users (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    username      TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    created_at    TEXT NOT NULL
);
CREATE TABLE projects (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    name        TEXT NOT NULL,
    description TEXT,
    color       TEXT NOT NULL,
    created_at  TEXT NOT NULL
);
CREATE TABLE sessions (
    token_hash      TEXT PRIMARY KEY,
    user_id         INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at      INTEGER NOT NULL,
    last_used_at    INTEGER NOT NULL,
    last_project_id INTEGER REFERENCES projects(id) ON DELETE SET NULL
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE resources (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    name       TEXT NOT NULL,
    role       TEXT NOT NULL DEFAULT ''
);
CREATE INDEX resources_project ON resources(project_id);
CREATE TABLE tasks (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id   INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    name         TEXT NOT NULL,
    start_date   TEXT NOT NULL,
    end_date     TEXT NOT NULL,
    progress     INTEGER NOT NULL DEFAULT 0 CHECK (progress BETWEEN 0 AND 100),
    status       TEXT NOT NULL DEFAULT 'not_started'
                 CHECK (status IN ('not_started', 'in_progress', 'completed', 'delayed')),
    notes        TEXT,
    is_milestone INTEGER NOT NULL DEFAULT 0,
    assignee_id  INTEGER REFERENCES resources(id) ON DELETE SET NULL,
    color        TEXT
);
CREATE INDEX tasks_project ON tasks(project_id);
CREATE INDEX tasks_assignee ON tasks(assignee_id);
CREATE TABLE task_dependencies (
    task_id        INTEGER NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    predecessor_id INTEGER NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    position       INTEGER NOT NULL,
    PRIMARY KEY (task_id, predecessor_id)
) WITHOUT ROWID;
CREATE INDEX task_dependencies_predecessor ON task_dependencies(predecessor_id);
CREATE TABLE baselines (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    name       TEXT NOT NULL,
    created_at TEXT NOT NULL,
    snapshot   TEXT NOT NULL
);
CREATE INDEX baselines_project ON baselines(project_id);
)sql",
    // A project's working calendar: the weekdays worked (bit 0 = Monday) and
    // dated exceptions. A project without a row works every day.
    R"sql(
CREATE TABLE project_calendars (
    project_id       INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    working_weekdays INTEGER NOT NULL
);
CREATE TABLE calendar_exceptions (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    day        TEXT NOT NULL,
    working    INTEGER NOT NULL,
    PRIMARY KEY (project_id, day)
) WITHOUT ROWID;
)sql",
    // Automatic scheduling: a link's type and lag in working days, a task's
    // manual mode and its "not before" date (null: its start), and the
    // project's switch. Old rows read as the plain finish-to-start links and
    // the unscheduled projects they always were.
    R"sql(
ALTER TABLE task_dependencies ADD COLUMN link_type TEXT NOT NULL DEFAULT 'FS'
    CHECK (link_type IN ('FS', 'SS', 'FF', 'SF'));
ALTER TABLE task_dependencies ADD COLUMN lag INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tasks ADD COLUMN manual INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tasks ADD COLUMN not_before TEXT;
ALTER TABLE projects ADD COLUMN auto_schedule INTEGER NOT NULL DEFAULT 0;
)sql",
    // Summary tasks: a task's parent and its place among its siblings, which
    // for the flat plans before this is their creation order.
    R"sql(
ALTER TABLE tasks ADD COLUMN parent_id INTEGER REFERENCES tasks(id);
ALTER TABLE tasks ADD COLUMN position INTEGER NOT NULL DEFAULT 0;
UPDATE tasks SET position = ordered.place
  FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY project_id ORDER BY id) - 1 AS place
          FROM tasks) AS ordered
 WHERE tasks.id = ordered.id;
CREATE INDEX tasks_parent ON tasks(project_id, parent_id, position);
CREATE INDEX tasks_children ON tasks(parent_id) WHERE parent_id IS NOT NULL;
)sql",
    // The change journal: a version on every row a planner changes, the
    // project's revision, and each change set with the states of the rows it
    // touched before and after. The cursor names the change set being
    // written; the triggers (derived from the journaled tables, installed on
    // every start) record into it.
    R"sql(
ALTER TABLE projects ADD COLUMN version INTEGER NOT NULL DEFAULT 1;
ALTER TABLE projects ADD COLUMN revision INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tasks ADD COLUMN version INTEGER NOT NULL DEFAULT 1;
ALTER TABLE resources ADD COLUMN version INTEGER NOT NULL DEFAULT 1;
ALTER TABLE task_dependencies ADD COLUMN version INTEGER NOT NULL DEFAULT 1;
ALTER TABLE project_calendars ADD COLUMN version INTEGER NOT NULL DEFAULT 1;
ALTER TABLE calendar_exceptions ADD COLUMN version INTEGER NOT NULL DEFAULT 1;
ALTER TABLE baselines ADD COLUMN version INTEGER NOT NULL DEFAULT 1;
CREATE TABLE change_sets (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id  INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    revision    INTEGER NOT NULL DEFAULT 0,
    kind        TEXT NOT NULL CHECK (kind IN ('change', 'undo', 'redo')),
    verb        TEXT NOT NULL,
    subject     TEXT,
    subjects    INTEGER NOT NULL DEFAULT 0,
    label       TEXT NOT NULL DEFAULT '',
    user_id     INTEGER,
    username    TEXT NOT NULL,
    created_at  TEXT NOT NULL,
    gesture     TEXT,
    stack       TEXT CHECK (stack IN ('undo', 'redo')),
    stack_order INTEGER,
    tasks       INTEGER NOT NULL DEFAULT 0,
    resources   INTEGER NOT NULL DEFAULT 0,
    links       INTEGER NOT NULL DEFAULT 0,
    other       INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX change_sets_project ON change_sets(project_id, revision);
CREATE INDEX change_sets_stack ON change_sets(project_id, stack, stack_order)
    WHERE stack IS NOT NULL;
CREATE TABLE change_rows (
    seq           INTEGER PRIMARY KEY,
    change_set_id INTEGER NOT NULL REFERENCES change_sets(id) ON DELETE CASCADE,
    table_name    TEXT NOT NULL,
    row_key       TEXT NOT NULL,
    before        TEXT,
    after         TEXT
);
CREATE INDEX change_rows_set ON change_rows(change_set_id, seq);
CREATE TABLE journal_cursor (
    id            INTEGER PRIMARY KEY CHECK (id = 1),
    change_set_id INTEGER
);
INSERT INTO journal_cursor (id, change_set_id) VALUES (1, NULL);
)sql",
    // Recorded row states as plain values in numbered slots (see
    // JournalTables.h); rows recorded before keep their JSON text.
    R"sql(
ALTER TABLE change_rows ADD COLUMN b1; ALTER TABLE change_rows ADD COLUMN b2;
ALTER TABLE change_rows ADD COLUMN b3; ALTER TABLE change_rows ADD COLUMN b4;
ALTER TABLE change_rows ADD COLUMN b5; ALTER TABLE change_rows ADD COLUMN b6;
ALTER TABLE change_rows ADD COLUMN b7; ALTER TABLE change_rows ADD COLUMN b8;
ALTER TABLE change_rows ADD COLUMN b9; ALTER TABLE change_rows ADD COLUMN b10;
ALTER TABLE change_rows ADD COLUMN b11; ALTER TABLE change_rows ADD COLUMN b12;
ALTER TABLE change_rows ADD COLUMN b13; ALTER TABLE change_rows ADD COLUMN b14;
ALTER TABLE change_rows ADD COLUMN b15; ALTER TABLE change_rows ADD COLUMN b16;
ALTER TABLE change_rows ADD COLUMN a1; ALTER TABLE change_rows ADD COLUMN a2;
ALTER TABLE change_rows ADD COLUMN a3; ALTER TABLE change_rows ADD COLUMN a4;
ALTER TABLE change_rows ADD COLUMN a5; ALTER TABLE change_rows ADD COLUMN a6;
ALTER TABLE change_rows ADD COLUMN a7; ALTER TABLE change_rows ADD COLUMN a8;
ALTER TABLE change_rows ADD COLUMN a9; ALTER TABLE change_rows ADD COLUMN a10;
ALTER TABLE change_rows ADD COLUMN a11; ALTER TABLE change_rows ADD COLUMN a12;
ALTER TABLE change_rows ADD COLUMN a13; ALTER TABLE change_rows ADD COLUMN a14;
ALTER TABLE change_rows ADD COLUMN a15; ALTER TABLE change_rows ADD COLUMN a16;
)sql",
    // The journal written with fewer pages per change: change sets without
    // AUTOINCREMENT's sequence row (nothing outside a project's journal ever
    // names one) and in one index per lookup; a change set's rows kept in
    // one tree ordered by set, with no separate index; the cursor moved out
    // of the file (see JournalCursor). The rows go with their change
    // set by trigger rather than by foreign key, which saves a lookup per row.
    R"sql(
CREATE TABLE change_sets_next (
    id          INTEGER PRIMARY KEY,
    project_id  INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    revision    INTEGER NOT NULL DEFAULT 0,
    kind        TEXT NOT NULL CHECK (kind = 'change' OR kind = 'undo' OR kind = 'redo'),
    verb        TEXT NOT NULL,
    subject     TEXT,
    subjects    INTEGER NOT NULL DEFAULT 0,
    label       TEXT NOT NULL DEFAULT '',
    user_id     INTEGER,
    username    TEXT NOT NULL,
    created_at  TEXT NOT NULL,
    gesture     TEXT,
    stack       TEXT CHECK (stack = 'undo' OR stack = 'redo'),
    stack_order INTEGER,
    tasks       INTEGER NOT NULL DEFAULT 0,
    resources   INTEGER NOT NULL DEFAULT 0,
    links       INTEGER NOT NULL DEFAULT 0,
    other       INTEGER NOT NULL DEFAULT 0
);
INSERT INTO change_sets_next SELECT id, project_id, revision, kind, verb, subject, subjects,
    label, user_id, username, created_at, gesture, stack, stack_order, tasks, resources,
    links, other FROM change_sets;
CREATE TABLE change_rows_next (
    change_set_id INTEGER NOT NULL,
    seq           INTEGER NOT NULL,
    table_name    TEXT NOT NULL,
    row_key       TEXT NOT NULL,
    b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15, b16,
    a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16,
    before        TEXT,
    after         TEXT,
    PRIMARY KEY (change_set_id, seq)
) WITHOUT ROWID;
INSERT INTO change_rows_next SELECT change_set_id, seq, table_name, row_key,
    b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15, b16,
    a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16,
    before, after FROM change_rows;
DROP TABLE change_rows;
DROP TABLE change_sets;
DROP TABLE journal_cursor;
DELETE FROM sqlite_sequence WHERE name = 'change_sets';
ALTER TABLE change_sets_next RENAME TO change_sets;
ALTER TABLE change_rows_next RENAME TO change_rows;
CREATE INDEX change_sets_project ON change_sets(project_id);
CREATE INDEX change_sets_stack ON change_sets(project_id, stack, stack_order)
    WHERE stack IS NOT NULL;
CREATE TRIGGER change_sets_rows AFTER DELETE ON change_sets BEGIN
    DELETE FROM change_rows WHERE change_set_id = OLD.id;
END;
)sql",
    // The same checks, spelt as comparisons: a CHECK with IN builds a
    // temporary lookup table on every row written. Only the constraint's text
    // changes, which every stored row already satisfies, so no table is rebuilt;
    // RESET makes this connection read the schema again.
    R"sql(
PRAGMA writable_schema = ON;
UPDATE sqlite_schema
   SET sql = replace(sql,
       'CHECK (status IN (''not_started'', ''in_progress'', ''completed'', ''delayed''))',
       'CHECK (status = ''not_started'' OR status = ''in_progress'''
       || ' OR status = ''completed'' OR status = ''delayed'')')
 WHERE type = 'table' AND name = 'tasks';
UPDATE sqlite_schema
   SET sql = replace(sql, 'CHECK (link_type IN (''FS'', ''SS'', ''FF'', ''SF''))',
       'CHECK (link_type = ''FS'' OR link_type = ''SS'' OR link_type = ''FF'''
       || ' OR link_type = ''SF'')')
 WHERE type = 'table' AND name = 'task_dependencies';
PRAGMA writable_schema = RESET;
)sql",
};

int read_version(SQLite::Database& db) {
    return db.execAndGet("PRAGMA user_version").getInt();
}

}  // namespace

int current_schema_version() {
    return static_cast<int>(kSteps.size());
}

void migrate(Connection& db) {
    const int found = read_version(db);
    if (found > current_schema_version()) {
        throw std::runtime_error("数据库版本 " + std::to_string(found) +
                                 " 比本程序新，请使用更新的版本");
    }
    if (found < current_schema_version()) {
        // Derived from the tables a step may change; made again below.
        Transaction tx(db);
        db.exec(drop_journal_triggers_sql());
        tx.commit();
    }
    for (int version = found; version < current_schema_version(); ++version) {
        Transaction tx(db);
        db.exec(kSteps[static_cast<std::size_t>(version)]);
        db.exec("PRAGMA user_version = " + std::to_string(version + 1));
        tx.commit();
    }
    Transaction tx(db);
    db.exec(version_triggers_sql());
    tx.commit();
}

}  // namespace gantt
