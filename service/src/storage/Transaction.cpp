#include "storage/Transaction.h"

namespace gantt {

Transaction::Transaction(Connection& db, Mode mode) : db_(db) {
    db_.statement(mode == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED").run();
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        db_.statement("ROLLBACK").run();
    } catch (...) {
        // The connection reports the failure on its next use; nothing to add here.
    }
}

void Transaction::commit() {
    db_.statement("COMMIT").run();
    open_ = false;
}

}  // namespace gantt
