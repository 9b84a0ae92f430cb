/*
 * Turns the row changes of a transaction into one numbered change set, and plays such a set
 * backwards for undo and redo. Opening points the connection's cursor at a set id, from which
 * moment the triggers write change_rows; closing stops them, counts those rows and then writes the
 * change_sets row itself. Reverting folds the recorded rows into one first and last state each,
 * checks them against the tables and writes the first states back, and with a set open those
 * writes are recorded too. opened_ carries what is known between opening and closing, so the calls
 * must come in that order.
 */
#include "storage/Journal.h"

#include <charconv>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "http/ApiError.h"
#include "storage/JournalTables.h"
#include "util/Time.h"

namespace gantt {

namespace {

// Change sets of one gesture older than this start a new one: a token
// reused much later is another gesture.
constexpr auto kGestureWindow = std::chrono::minutes(10);

std::string now_text() {
    return iso8601_utc(std::chrono::system_clock::now());
}

// One row as the change set found it first and left it last.
struct RowChange {
    // Points into the constant table list, so it stays valid for as long as the program runs.
    const JournalTable* table = nullptr;
    // The key values joined with colons, as row_key_sql writes them into change_rows.
    std::string key;
    std::optional<std::string> before;  // first state; none: the change made it
    std::optional<std::string> after;   // last state; none: the change deleted it
};

// The statements undo runs on a table, written once.
struct TableSql {
    // Each text expects its values in a fixed order, which the function that binds it must follow:
    // keys for select_state and remove, columns then keys for update, keys then columns then
    // version for insert.
    std::string select_state, remove, update, insert;
};

std::string select_state_text(const JournalTable& table);
std::string delete_text(const JournalTable& table);
std::string update_text(const JournalTable& table);
std::string insert_text(const JournalTable& table);

// The map is built on the first call and read from then on. Its keys are views of the names in the
// constant table list, so they do not dangle. A table outside that list makes at() throw.
const TableSql& sql_of(const JournalTable& table) {
    static const auto texts = [] {
        std::unordered_map<std::string_view, TableSql> all;
        for (const auto& t : journal_tables()) {
            all.emplace(t.name, TableSql{select_state_text(t), delete_text(t), update_text(t),
                                         insert_text(t)});
        }
        return all;
    }();
    return texts.at(table.name);
}

// Numbers the placeholders from `first`, so the condition can follow others in the same statement.
// For calendar_exceptions, first = 1 gives "project_id = ?1 AND day = ?2"; after the one column of
// its UPDATE, first = 2 gives ?2 and ?3.
std::string key_where(const JournalTable& table, int first) {
    std::string where;
    for (std::size_t i = 0; i < table.keys.size(); ++i) {
        if (!where.empty()) where += " AND ";
        where += std::string(table.keys[i]) + " = ?" + std::to_string(first + static_cast<int>(i));
    }
    return where;
}

// Selects the row as the same JSON object that recorded_state_sql builds from a journal entry,
// which lets same_fields compare the two as text first.
std::string select_state_text(const JournalTable& table) {
    return "SELECT " + row_state_sql(table, std::string(table.name)) + " FROM " +
           std::string(table.name) + " WHERE " + key_where(table, 1);
}

std::string delete_text(const JournalTable& table) {
    return "DELETE FROM " + std::string(table.name) + " WHERE " + key_where(table, 1);
}

// The version is left out on purpose: the version trigger sets it once a stored field differs.
// After the loop `index` is the first free number, where the keys begin.
std::string update_text(const JournalTable& table) {
    std::string sets;
    int index = 1;
    for (const auto column : table.columns) {
        if (!sets.empty()) sets += ", ";
        sets += std::string(column) + " = ?" + std::to_string(index++);
    }
    return "UPDATE " + std::string(table.name) + " SET " + sets + " WHERE " +
           key_where(table, index);
}

// Here the version is a column like the others, because the version trigger fires on UPDATE and
// would not set it. For resources the order is id ?1, project_id ?2, name ?3, role ?4, version ?5.
std::string insert_text(const JournalTable& table) {
    std::string names;
    std::string places;
    int index = 1;
    auto add = [&](std::string_view column) {
        if (!names.empty()) {
            names += ", ";
            places += ", ";
        }
        names += std::string(column);
        places += "?" + std::to_string(index++);
    };
    for (const auto key : table.keys) add(key);
    for (const auto column : table.columns) add(column);
    add("version");
    return "INSERT INTO " + std::string(table.name) + " (" + names + ") VALUES (" + places + ")";
}

// Gives a JSON value back to SQLite by its kind, so that NULL stays NULL and an integer is not
// stored as text. What is neither null, integer nor string, such as a fraction, is bound as its
// JSON text.
void bind_value(Statement& statement, int index, const nlohmann::json& value) {
    if (value.is_null()) {
        statement.bind_null(index);
    } else if (value.is_number_integer()) {
        statement.bind(index, value.get<std::int64_t>());
    } else if (value.is_string()) {
        statement.bind(index, value.get_ref<const std::string&>());
    } else {
        statement.bind(index, value.dump());
    }
}

// A key missing from `state` makes at() throw, so a WHERE clause is not run with a key left
// unbound.
void bind_keys(Statement& statement, const JournalTable& table, const nlohmann::json& state,
               int first) {
    for (std::size_t i = 0; i < table.keys.size(); ++i) {
        bind_value(statement, first + static_cast<int>(i), state.at(std::string(table.keys[i])));
    }
}

// The row a journal entry's key ("12", "12:7", "3:2025-01-01") names, as
// it stands now; read without parsing the entry's recorded state.
std::optional<std::string> current_state_at(Connection& db, const JournalTable& table,
                                            std::string_view row_key) {
    auto query = db.statement(sql_of(table).select_state);
    for (std::size_t i = 0; i < table.keys.size(); ++i) {
        // The last key takes all that remains, while an earlier one ends at the next colon. "12:7"
        // gives "12" and then "7".
        const auto end = i + 1 < table.keys.size() ? row_key.find(':') : std::string_view::npos;
        const auto part = row_key.substr(0, end);
        std::int64_t number = 0;
        const auto [rest, error] = std::from_chars(part.data(), part.data() + part.size(), number);
        // A part is a number only when it is used up to its end. In "2025-01-01" the parse
        // succeeds with 2025 but stops at the dash, so the day is bound as text.
        if (error == std::errc() && rest == part.data() + part.size()) {
            query.bind(static_cast<int>(i) + 1, number);
        } else {
            query.bind(static_cast<int>(i) + 1, part);
        }
        row_key.remove_prefix(end == std::string_view::npos ? row_key.size() : end + 1);
    }
    // No row means it is deleted now, which matches a recorded state of none.
    if (!query.step()) return std::nullopt;
    return query.string(0);
}

void delete_row(Connection& db, const JournalTable& table, const nlohmann::json& state) {
    auto statement = db.statement(sql_of(table).remove);
    bind_keys(statement, table, state, 1);
    statement.run();
}

// The stored fields back to `state`; the trigger raises the version. False
// when the row is not there.
bool update_row(Connection& db, const JournalTable& table, const nlohmann::json& state) {
    auto statement = db.statement(sql_of(table).update);
    int index = 1;
    // Binds in the order update_text numbered the placeholders; `index` then stands at the first
    // key.
    for (const auto column : table.columns) {
        bind_value(statement, index++, state.at(std::string(column)));
    }
    bind_keys(statement, table, state, index);
    return statement.run() > 0;
}

// Back with its keys (so links and assignments find it again) and a version
// past the one it had, so a client still holding that one is told.
void insert_row(Connection& db, const JournalTable& table, const nlohmann::json& state) {
    auto statement = db.statement(sql_of(table).insert);
    int index = 1;
    // Follows insert_text: keys, columns, and the version in the place left over.
    for (const auto key : table.keys) bind_value(statement, index++, state.at(std::string(key)));
    for (const auto column : table.columns) {
        bind_value(statement, index++, state.at(std::string(column)));
    }
    statement.bind(index, state.at("version").get<std::int64_t>() + 1);
    statement.run();
}

// Whether a row's state is still `expected` in every stored field; the
// version may have moved on (a change undone in between left it as it was).
bool same_fields(const std::optional<std::string>& current,
                 const std::optional<std::string>& expected) {
    // Two missing states agree, since the row was deleted and still is. One missing state means it
    // was deleted or created again since.
    if (!current || !expected) return current.has_value() == expected.has_value();
    if (*current == *expected) return true;
    auto a = nlohmann::json::parse(*current);
    auto b = nlohmann::json::parse(*expected);
    // Reached when the texts differ, often by the version alone. A task recorded at version 4 and
    // now at 6 with the same fields still counts as unchanged.
    a.erase("version");
    b.erase("version");
    return a == b;
}

// Falls back to the id, as in "#12", because the task may be gone by the time a refusal is worded.
std::string task_name(Connection& db, std::int64_t id) {
    auto query = db.statement("SELECT name FROM tasks WHERE id = ?");
    query.bind(1, id);
    if (query.step()) return query.string(0);
    return "#" + std::to_string(id);
}

// How a refusal names the row: 任务「需求调研」, 负责人「张三」, 工作日历 ...
std::string row_title(Connection& db, const RowChange& row) {
    // The last state carries the name the user saw most recently; a row the change set deleted has
    // just its earlier state to take it from.
    const auto state = nlohmann::json::parse(row.after ? *row.after : *row.before);
    const std::string_view table = row.table->name;
    auto quoted = [&](std::string_view kind, const nlohmann::json& name) {
        return std::string(kind) + "「" + (name.is_string() ? name.get<std::string>() : "") + "」";
    };
    if (table == "tasks") return quoted("任务", state.at("name"));
    if (table == "resources") return quoted("负责人", state.at("name"));
    if (table == "baselines") return quoted("基线", state.at("name"));
    if (table == "task_dependencies") {
        return "任务「" + task_name(db, state.at("task_id").get<std::int64_t>()) + "」的前置任务";
    }
    if (table == "projects") return "项目设置";
    // What is left are the two calendar tables, which have no name of their own to quote.
    return "工作日历";
}

}  // namespace

// With projects.revision at 7 and no change set this gives 7; with a latest set at 9 it gives 9.
// `project` is pasted into the SQL as it is, so it must be an alias chosen in code and not input.
std::string revision_sql(std::string_view project) {
    // Ids follow revisions within a project, and a change set is stored
    // only once it is closed and numbered.
    return "MAX(" + std::string(project) +
           ".revision, COALESCE((SELECT revision FROM change_sets WHERE project_id = " +
           std::string(project) + ".id ORDER BY id DESC LIMIT 1), 0))";
}

// One task with a name is called by it; one without gives "1 个任务", three give "3 个任务". With no
// tasks the verb stands alone, even if a subject was passed.
std::string change_label(std::string_view verb, const std::optional<std::string>& subject,
                         int subjects) {
    std::string label(verb);
    if (subjects == 1 && subject) return label + " " + *subject;
    if (subjects >= 1) return label + " " + std::to_string(subjects) + " 个任务";
    return label;
}

// Chooses the set id and the first free seq, then starts recording. Throws while another set is
// open, as the cursor can point at one set at a time.
std::int64_t Journal::open(const ChangeStart& start) {
    if (opened_) throw std::logic_error("one change set at a time");
    std::optional<std::int64_t> joined;
    // Undo and redo do not join: each needs a set of its own to go on the other stack.
    if (!start.gesture.empty() && start.kind == "change") {
        auto latest = db_.statement(
            "SELECT id, gesture, user_id, created_at FROM change_sets WHERE project_id = ?"
            " ORDER BY id DESC LIMIT 1");
        latest.bind(1, start.project_id);
        // The times are compared as text, so this relies on iso8601_utc giving text that sorts by
        // time. The age counts from the set's first request: for a set made at 10:00, one at 10:09
        // joins and one at 10:11 starts anew.
        const auto window_start = iso8601_utc(std::chrono::system_clock::now() - kGestureWindow);
        if (latest.step() &&
            latest.optional_text(1) == std::optional<std::string_view>(start.gesture) &&
            latest.integer(2) == start.user_id && latest.text(3) >= window_start) {
            joined = latest.integer(0);
        }
    }
    std::int64_t id = 0;
    std::int64_t next_seq = 1;
    if (joined) {
        id = *joined;
        // Numbering goes on after the earlier requests' rows, because revert reads them by seq to
        // tell the first state from the last. After a highest seq of 5 the next row gets 6.
        auto last = db_.statement("SELECT MAX(seq) FROM change_rows WHERE change_set_id = ?");
        last.bind(1, id);
        if (last.step()) next_seq = last.integer(0) + 1;
    } else {
        // The transaction holds the write lock, so the id stays free until
        // the row is written on closing.
        auto next = db_.statement("SELECT COALESCE(MAX(id), 0) + 1 FROM change_sets");
        next.step();
        id = next.integer(0);
    }
    opened_ = Opened{id, start, now_text(), joined.has_value(), std::nullopt, 0};
    // Comes last, so that if a query above throws nothing is recorded and no set is left open.
    db_.journal_cursor().point_at(id, next_seq);
    return id;
}

void Journal::name(std::int64_t change_set, std::optional<std::string_view> subject, int subjects) {
    if (!opened_ || opened_->id != change_set) {
        throw std::logic_error("a change set is named while open");
    }
    // Calls add up while the first name stays. Naming "A" and then "B" gives two subjects, and the
    // label shows the count instead of a name.
    opened_->subjects += subjects;
    if (!opened_->subject && subject) opened_->subject.emplace(*subject);
}

// Must run in the transaction that opened the set, since the id was chosen there but not yet
// stored. Another set's id is refused before anything is touched.
void Journal::close(std::int64_t change_set) {
    if (!opened_ || opened_->id != change_set) {
        throw std::logic_error("a change set is closed by the journal that opened it");
    }
    // Stopped first, so that later writes in the transaction do not land in a set already counted.
    db_.journal_cursor().stop();
    // Moved out and reset before the queries below, so that if one of them throws the journal can
    // still open another set.
    Opened set = std::move(*opened_);
    opened_.reset();

    int counts[4] = {0, 0, 0, 0};
    {
        // Counted here rather than with COUNT(DISTINCT) ... GROUP BY, which
        // builds two temporary tables for the one row a single edit records.
        std::set<std::pair<std::string, std::string>> seen;
        auto rows =
            db_.statement("SELECT table_name, row_key FROM change_rows WHERE change_set_id = ?");
        rows.bind(1, change_set);
        while (rows.step()) {
            // A row edited several times in the set has several entries but counts once.
            if (!seen.emplace(rows.text(0), rows.text(1)).second) continue;
            const auto* table = journal_table(rows.text(0));
            const std::string_view as = table ? table->counted_as : "other";
            // The order is tasks, resources, links, other, the same as the four columns bound
            // below.
            ++counts[as == "tasks" ? 0 : as == "resources" ? 1 : as == "links" ? 2 : 3];
        }
    }
    const std::string& kind = set.start.kind;
    std::string label = set.start.label;
    if (set.joined) {
        // The earlier requests of the gesture named it first.
        auto earlier =
            db_.statement("SELECT verb, subject, subjects FROM change_sets WHERE id = ?");
        earlier.bind(1, change_set);
        earlier.step();
        // The stored verb and subject replace this request's own, and the subject counts are added
        // because the rows do not hold them. The row counts need no such sum: both requests'
        // entries share the set id and were counted together above.
        set.start.verb = earlier.string(0);
        if (auto text = earlier.optional_text(1)) set.subject.emplace(*text);
        set.subjects += static_cast<int>(earlier.integer(2));
    }
    // Undo and redo pass by this block: they keep the label they were given and are stored even
    // when no row was recorded. A change without rows returns here, before its id is written, so
    // the next set can take that id.
    if (kind == "change") {
        // A change that changed nothing leaves nothing behind.
        if (counts[0] + counts[1] + counts[2] + counts[3] == 0) return;
        label = change_label(set.start.verb, set.subject, set.subjects);
    }
    const std::int64_t project_id = set.start.project_id;
    // Read before this set is stored. A joined set moves up as well, say from 7 to 8, so that a
    // client which has seen 7 learns of the new rows.
    const std::int64_t revision = this->revision(project_id) + 1;
    // A new change clears the redo stack. Looked at first: the UPDATE gathers
    // its rows into a temporary table even when there are none.
    if (kind == "change" && top(project_id, "redo")) {
        auto clear = db_.statement(
            "UPDATE change_sets SET stack = NULL WHERE project_id = ? AND stack = 'redo'");
        clear.bind(1, project_id);
        clear.run();
    }
    // The stack names what can be done with this set next: an undo is reverted by a redo, while a
    // change or a redo is reverted by an undo.
    const char* stack = kind == "undo" ? "redo" : "undo";
    const auto subject = set.subject ? std::optional<std::string_view>(*set.subject) : std::nullopt;
    // The set's row exists already, so it is updated. created_at stays as it was, which keeps the
    // gesture's window from growing with each request. The revision also serves as stack_order and
    // so puts the set on top.
    if (set.joined) {
        auto update = db_.statement(
            "UPDATE change_sets SET revision = ?1, label = ?2, tasks = ?3, resources = ?4,"
            " links = ?5, other = ?6, stack = ?7, stack_order = ?1, subject = ?8, subjects = ?9"
            " WHERE id = ?10");
        update.bind(1, revision);
        update.bind(2, label);
        for (int i = 0; i < 4; ++i) update.bind(3 + i, static_cast<std::int64_t>(counts[i]));
        update.bind(7, stack);
        update.bind(8, subject);
        update.bind(9, static_cast<std::int64_t>(set.subjects));
        update.bind(10, change_set);
        update.run();
    } else {
        auto insert = db_.statement(
            "INSERT INTO change_sets (id, project_id, revision, kind, verb, subject, subjects,"
            " label, user_id, username, created_at, gesture, stack, stack_order, tasks,"
            " resources, links, other)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?3, ?14, ?15, ?16,"
            " ?17)");
        insert.bind(1, change_set);
        insert.bind(2, project_id);
        insert.bind(3, revision);
        insert.bind(4, kind);
        insert.bind(5, set.start.verb);
        insert.bind(6, subject);
        insert.bind(7, static_cast<std::int64_t>(set.subjects));
        insert.bind(8, label);
        insert.bind(9, set.start.user_id);
        insert.bind(10, set.start.username);
        insert.bind(11, set.created_at);
        insert.bind(12, set.start.gesture.empty()
                            ? std::nullopt
                            : std::optional<std::string_view>(set.start.gesture));
        insert.bind(13, stack);
        // The counts take ?14 to ?17. stack_order has no placeholder of its own, as it reuses the
        // revision in ?3.
        for (int i = 0; i < 4; ++i) insert.bind(14 + i, static_cast<std::int64_t>(counts[i]));
        insert.run();
    }

    // Runs at each hundredth revision, so that an ordinary change does not pay for the DELETE.
    if (revision % 100 == 0) prune(project_id, 1000, 90);
}

// Answers 0 for a project that does not exist. The SQL text is built once and shared by later
// calls.
std::int64_t Journal::revision(std::int64_t project_id) {
    static const std::string sql =
        "SELECT " + revision_sql("p") + " FROM projects p WHERE p.id = ?";
    auto query = db_.statement(sql);
    query.bind(1, project_id);
    return query.step() ? query.integer(0) : 0;
}

// The top is the set with the highest stack_order, which is the revision it was last stored with.
// None when the stack is empty.
std::optional<StackTop> Journal::top(std::int64_t project_id, std::string_view stack) {
    auto query = db_.statement(
        "SELECT id, label FROM change_sets WHERE project_id = ? AND stack = ?"
        " ORDER BY stack_order DESC LIMIT 1");
    query.bind(1, project_id);
    query.bind(2, stack);
    if (!query.step()) return std::nullopt;
    return StackTop{query.integer(0), query.string(1)};
}

// `since` itself is excluded: with revisions up to 8, since = 5 gives 8, 7 and 6, and a limit of 2
// gives 8 and 7. A set that was joined later shows up again under its higher revision.
std::vector<ChangeSummary> Journal::history(std::int64_t project_id, std::int64_t since,
                                            int limit) {
    // A project's change sets take revisions in the order they were opened
    // (a joined one is always the project's latest), so its index's id order
    // is revision order.
    auto query = db_.statement(
        "SELECT id, revision, label, kind, username, created_at, tasks, resources, links, other"
        " FROM change_sets WHERE project_id = ? AND revision > ? ORDER BY id DESC LIMIT ?");
    query.bind(1, project_id);
    query.bind(2, since);
    query.bind(3, static_cast<std::int64_t>(limit));
    std::vector<ChangeSummary> changes;
    while (query.step()) {
        ChangeSummary change;
        change.id = query.integer(0);
        change.revision = query.integer(1);
        change.label = query.string(2);
        change.kind = query.string(3);
        change.username = query.string(4);
        change.created_at = query.string(5);
        change.tasks = static_cast<int>(query.integer(6));
        change.resources = static_cast<int>(query.integer(7));
        change.links = static_cast<int>(query.integer(8));
        change.other = static_cast<int>(query.integer(9));
        changes.push_back(std::move(change));
    }
    return changes;
}

// Works in three passes: fold the entries into one change per row, compare each row with the
// tables, then write. The label is read first because a refusal quotes it.
void Journal::revert(std::int64_t change_set, std::string_view action) {
    std::string label;
    {
        auto set = db_.statement("SELECT label FROM change_sets WHERE id = ?");
        set.bind(1, change_set);
        set.step();
        label = set.string(0);
    }
    // Each row once: the state it had before the change set first touched
    // it, and the one it left.
    std::vector<RowChange> rows;
    {
        // Maps a table and row key to a place in `rows`, which itself keeps the order in which the
        // rows were first touched.
        std::map<std::pair<std::string_view, std::string>, std::size_t> found;
        static const std::string select_rows =
            "SELECT table_name, row_key, " + recorded_state_sql("before") + ", " +
            recorded_state_sql("after") + " FROM change_rows WHERE change_set_id = ? ORDER BY seq";
        auto query = db_.statement(select_rows);
        query.bind(1, change_set);
        while (query.step()) {
            const auto* table = journal_table(query.text(0));
            // An entry for a table that is not in the list cannot be put back, as no statements
            // exist for it.
            if (!table) continue;
            std::optional<std::string> before, after;
            if (auto text = query.optional_text(2)) before.emplace(*text);
            if (auto text = query.optional_text(3)) after.emplace(*text);
            // The first entry supplies both states and later ones replace just the last. A task
            // changed from A to B and then from B to C ends up with before A and after C.
            auto [place, added] = found.try_emplace({table->name, query.string(1)}, rows.size());
            if (added) {
                rows.push_back({table, query.string(1), std::move(before), std::move(after)});
            } else {
                rows[place->second].after = std::move(after);
            }
        }
    }
    // Every row must still be as the change set left it.
    for (const auto& row : rows) {
        // All rows are compared before the first write, so a refusal leaves the tables as they
        // were. A version that moved on alone does not refuse.
        if (!same_fields(current_state_at(db_, *row.table, row.key), row.after)) {
            throw ApiError::conflict("无法" + std::string(action) + "「" + label + "」：" +
                                     row_title(db_, row) + "之后已被修改");
        }
    }
    // Links and children may come back before the rows they name: the keys
    // are checked when the transaction ends.
    db_.statement("PRAGMA defer_foreign_keys = ON").run();
    // Goes from the last touched row to the first, so a task created before its links is deleted
    // after them.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // Equal when both are absent: the set created the row and deleted it again, so there is
        // nothing to parse or put back.
        if (row->before == row->after) continue;
        // The change set created this row, so undoing it means deleting it.
        if (!row->before) {
            const auto state = nlohmann::json::parse(*row->after);
            delete_row(db_, *row->table, state);
            continue;
        }
        const auto state = nlohmann::json::parse(*row->before);
        // A row the set deleted is inserted. The insert also steps in when the update finds no
        // row, which the check above rules out unless a step of this loop removed it.
        if (!row->after || !update_row(db_, *row->table, state))
            insert_row(db_, *row->table, state);
    }
}

// Without `onto` the stack becomes NULL and the set is on neither stack. stack_order is left
// alone, so a set put back takes its old place among the others.
void Journal::restack(std::int64_t change_set, std::optional<std::string_view> onto) {
    auto update = db_.statement("UPDATE change_sets SET stack = ? WHERE id = ?");
    update.bind(1, onto);
    update.bind(2, change_set);
    update.run();
}

// Both limits must be passed before a set goes. With the newest revision at 2500 and keep = 1000,
// sets up to revision 1500 are dropped if they are old enough; with the newest at 300 the bound is
// negative and nothing goes.
void Journal::prune(std::int64_t project_id, int keep, int max_age_days) {
    const auto cutoff =
        iso8601_utc(std::chrono::system_clock::now() - std::chrono::days(max_age_days));
    const auto newest = revision(project_id);
    auto drop = db_.statement(
        "DELETE FROM change_sets WHERE project_id = ? AND created_at < ? AND revision <= ?");
    drop.bind(1, project_id);
    drop.bind(2, cutoff);
    drop.bind(3, newest - keep);
    drop.run();
}

}  // namespace gantt
