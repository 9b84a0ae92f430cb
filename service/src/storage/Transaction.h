#pragma once

#include "storage/Connection.h"

namespace gantt {

// One unit of work on a connection: rolled back unless committed.
// Writes take the write lock at the start (BEGIN IMMEDIATE) so two writers
// never deadlock on a lock upgrade; reads see one consistent snapshot.
class Transaction {
public:
    enum class Mode { Read, Write };

    explicit Transaction(Connection& db, Mode mode = Mode::Write);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

private:
    Connection& db_;
    bool open_ = true;
};

}  // namespace gantt
