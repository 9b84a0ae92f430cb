/*
 * Serves a project's change history together with its undo and redo. Both POST routes go through
 * step_back, which differs between them only by the stack name it gets: it reverts that stack's
 * top change set inside a newly opened one, then takes the old one off its stack. The GET route
 * reads the same journal within a read transaction. Successful answers from all three routes carry
 * the fields of stacks_json, so a client learns the current revision and the next labels from each
 * of them.
 */
#include <algorithm>

#include "http/ApiError.h"
#include "routes/ChangeSet.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "storage/Journal.h"
#include "storage/Transaction.h"

namespace gantt {

namespace {

using nlohmann::json;

constexpr int kDefaultHistory = 50;
constexpr int kMaxHistory = 1000;

// An empty stack becomes JSON null rather than a missing key, so `undo` and `redo` are present in
// the answer either way.
json top_json(const std::optional<StackTop>& top) {
    if (!top) return nullptr;
    return {{"label", top->label}};
}

// The project's revision and what undo and redo would act on next.
json stacks_json(Journal& journal, std::int64_t project_id) {
    return {{"revision", journal.revision(project_id)},
            {"undo", top_json(journal.top(project_id, "undo"))},
            {"redo", top_json(journal.top(project_id, "redo"))}};
}

// An empty parameter gives `fallback`; text that does not parse or lies outside the bounds is
// refused with `message`. Both bounds are included: with high = 1000, "1000" passes and "1001"
// does not.
int query_int(const RequestContext& context, const char* name, int fallback, int low, int high,
              const char* message) {
    const std::string text = context.request.get_param_value(name);
    if (text.empty()) return fallback;
    const auto value = parse_id(text);
    // A result without a value is accepted for the exact text "0", which value_or then turns into
    // 0. Without this exception a limit of zero could be refused as malformed.
    if (!value && text != "0") throw ApiError::bad_request(message);
    const std::int64_t number = value.value_or(0);
    if (number < low || number > high) throw ApiError::bad_request(message);
    return static_cast<int>(number);
}

// Undo and redo alike: put back what the top change set of `stack` did, as a
// new change set that goes onto the other stack.
void step_back(RequestContext& context, std::string_view stack) {
    const auto project_id = context.path_id("项目");
    const bool undo = stack == "undo";
    Transaction tx(context.db());
    require_project(context.db(), project_id);
    Journal journal(context.db());
    const auto top = journal.top(project_id, stack);
    if (!top) throw ApiError::conflict(undo ? "没有可撤销的操作" : "没有可重做的操作");

    ChangeStart start;
    start.project_id = project_id;
    start.kind = undo ? "undo" : "redo";
    start.verb = undo ? "撤销" : "重做";
    // The label is carried over unchanged, so the same wording follows a change as it passes
    // between undo and redo.
    start.label = top->label;
    start.user_id = context.session->user_id;
    start.username = context.session->username;
    const auto change_set = journal.open(start);
    // Revert runs between open and close, so that what it puts back belongs to the new change set.
    journal.revert(top->id, undo ? "撤销" : "重做");
    journal.restack(top->id, std::nullopt);
    journal.close(change_set);
    // Read after restack and close but before the commit, so the answer shows both stacks as this
    // step leaves them.
    json answer = stacks_json(journal, project_id);
    answer["label"] = top->label;
    tx.commit();
    context.reply_json(answer);
}

}  // namespace

void register_history_routes(Router& router) {
    router.get(R"(/api/projects/(\d+)/history)", Router::Access::LoggedIn,
               [](RequestContext& context) {
                   const auto project_id = context.path_id("项目");
                   const int limit = query_int(context, "limit", kDefaultHistory, 0, kMaxHistory,
                                               "limit 应为 0 到 1000 的整数");
                   const int since =
                       query_int(context, "since", 0, 0, INT32_MAX, "since 应为不小于 0 的整数");
                   Transaction tx(context.db(), Transaction::Mode::Read);
                   require_project(context.db(), project_id);
                   Journal journal(context.db());
                   json answer = stacks_json(journal, project_id);
                   json changes = json::array();
                   // A limit of 0 skips the history query and leaves `changes` an empty array,
                   // while the revision and stack tops are still answered.
                   if (limit > 0) {
                       for (const auto& change : journal.history(project_id, since, limit)) {
                           changes.push_back({{"revision", change.revision},
                                              {"label", change.label},
                                              {"kind", change.kind},
                                              {"user", change.username},
                                              {"at", change.created_at},
                                              {"counts",
                                               {{"tasks", change.tasks},
                                                {"resources", change.resources},
                                                {"links", change.links},
                                                {"other", change.other}}}});
                       }
                   }
                   answer["changes"] = std::move(changes);
                   tx.commit();
                   context.reply_json(answer);
               });

    router.post(R"(/api/projects/(\d+)/undo)", Router::Access::LoggedIn,
                [](RequestContext& context) { step_back(context, "undo"); });
    router.post(R"(/api/projects/(\d+)/redo)", Router::Access::LoggedIn,
                [](RequestContext& context) { step_back(context, "redo"); });
}

}  // namespace gantt
