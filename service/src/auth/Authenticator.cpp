/*
 * Checks passwords and bearer tokens against the stored users and sessions. A login passes the
 * throttle, verifies the password, then stores a session under the token's hash; authenticate()
 * hashes the presented token the same way to find that session again. Password changes go through
 * the same throttle under a separate key. Slow work, meaning throttle delays and password hashing,
 * is mostly done while no connection acquired here is held.
 */
#include "auth/Authenticator.h"

#include <thread>

#include "auth/Tokens.h"
#include "http/ApiError.h"
#include "storage/SessionStore.h"
#include "storage/Transaction.h"
#include "storage/UserStore.h"
#include "util/Time.h"
#include "util/Validation.h"

namespace gantt {

namespace {

// A session's last use is written at most this often, so reads stay reads.
constexpr std::int64_t kTouchInterval = 3600;
// The minimum is compared with utf8_length(), the maximum with the size in bytes.
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kMaxPasswordBytes = 1024;

}  // namespace

Authenticator::Authenticator(Database& db, Options options)
    : db_(db),
      options_(std::move(options)),
      hasher_(options_.hash_cost),
      throttle_(options_.throttle, options_.throttle_clock) {
    auto connection = db_.acquire();
    Transaction tx(*connection);
    // Sessions that went idle for too long while the service was down are cleared at start;
    // authenticate() removes the others when their token is next presented.
    SessionStore(*connection).remove_unused_since(now_seconds() - options_.idle_lifetime.count());
    tx.commit();
}

std::int64_t Authenticator::now_seconds() const {
    return unix_seconds(options_.clock());
}

void Authenticator::ensure_admin(const std::string& initial_password) {
    auto connection = db_.acquire();
    Transaction tx(*connection);
    UserStore users(*connection);
    // Lookup and creation share one transaction. The initial password matters only while no admin
    // exists, so changing it later has no effect on an existing account.
    if (!users.find_by_name(kAdminName)) {
        users.create(kAdminName, hasher_.hash(initial_password), iso8601_utc(options_.clock()));
    }
    tx.commit();
}

const std::string& Authenticator::dummy_hash() {
    // Logins run on several threads; call_once lets one of them make the hash while the others
    // wait for it.
    std::call_once(dummy_once_,
                   [this] { dummy_hash_ = hasher_.hash("unused password for timing"); });
    return dummy_hash_;
}

void Authenticator::wait_for_throttle(const std::string& key) {
    const auto verdict = throttle_.begin_attempt(key);
    if (verdict.refused) {
        throw ApiError(
            429, "尝试次数过多，请 " + std::to_string(verdict.retry_after.count()) + " 秒后再试");
    }
    // Sleeps on the calling thread, before login() or change_password() acquires a connection of
    // its own.
    if (verdict.delay.count() > 0) std::this_thread::sleep_for(verdict.delay);
}

Authenticator::LoginResult Authenticator::login(const std::string& username,
                                                const std::string& password) {
    if (username.empty() || password.empty()) {
        throw ApiError::bad_request("请输入用户名和密码");
    }
    const std::string throttle_key = "login:" + username;
    wait_for_throttle(throttle_key);

    std::optional<User> user;
    {
        // The inner scope returns the connection before the slow password check starts.
        auto connection = db_.acquire();
        user = UserStore(*connection).find_by_name(username);
    }
    // An unknown name costs as much as a wrong password, so timing tells nothing.
    const bool accepted = password.size() <= kMaxPasswordBytes &&
                          hasher_.verify(password, user ? user->password_hash : dummy_hash()) &&
                          user.has_value();
    if (!accepted) throw ApiError::bad_request("用户名或密码错误");
    // Clears the failure that wait_for_throttle() counted in advance, along with earlier ones for
    // this name.
    throttle_.record_success(throttle_key);

    // The plain token exists only in this result; the session row gets its hash, so a lost token
    // cannot be read back from the database.
    LoginResult result{new_token(), *user};
    auto connection = db_.acquire();
    Transaction tx(*connection);
    SessionStore(*connection).create(token_hash(result.token), user->id, now_seconds());
    tx.commit();
    return result;
}

Session Authenticator::authenticate(Connection& connection, std::string_view authorization) {
    constexpr std::string_view kScheme = "Bearer ";
    // The <= also rejects a header that holds the scheme but no token.
    if (authorization.size() <= kScheme.size() ||
        authorization.substr(0, kScheme.size()) != kScheme) {
        throw ApiError::unauthorized("未登录或登录已过期");
    }
    const std::string hash = token_hash(std::string(authorization.substr(kScheme.size())));
    SessionStore sessions(connection);
    auto session = sessions.find(hash);
    if (!session) throw ApiError::unauthorized("未登录或登录已过期");
    const std::int64_t now = now_seconds();
    // last_used_at can lag real use by up to kTouchInterval. A session touched at 0 s and used
    // again at 3599 s still counts its idle time from 0 s.
    if (now - session->last_used_at > options_.idle_lifetime.count()) {
        Transaction tx(connection);
        sessions.remove(hash);
        tx.commit();
        throw ApiError::unauthorized("登录已过期，请重新登录");
    }
    if (now - session->last_used_at >= kTouchInterval) {
        Transaction tx(connection);
        sessions.touch(hash, now);
        tx.commit();
        // Keeps the returned copy in step with the row just written.
        session->last_used_at = now;
    }
    return *session;
}

void Authenticator::change_password(const Session& session, const std::string& old_password,
                                    const std::string& new_password) {
    if (utf8_length(new_password) < kMinPasswordLength) {
        throw ApiError::bad_request("新密码长度至少6位");
    }
    if (new_password.size() > kMaxPasswordBytes) throw ApiError::bad_request("新密码过长");
    // The prefix keeps these failures apart from those of login(), so neither locks out the other.
    const std::string throttle_key = "password:" + std::to_string(session.user_id);
    wait_for_throttle(throttle_key);

    std::optional<User> user;
    {
        auto connection = db_.acquire();
        user = UserStore(*connection).find(session.user_id);
    }
    if (!user) throw ApiError::unauthorized("未登录或登录已过期");
    if (old_password.size() > kMaxPasswordBytes ||
        !hasher_.verify(old_password, user->password_hash)) {
        throw ApiError::bad_request("原密码错误");
    }
    throttle_.record_success(throttle_key);

    // Hashed before acquiring a connection, so the transaction stays short.
    const std::string new_hash = hasher_.hash(new_password);
    auto connection = db_.acquire();
    Transaction tx(*connection);
    UserStore(*connection).set_password_hash(user->id, new_hash);
    // Committed together with the new hash: the other sessions end exactly when the password
    // changes, and the caller's own stays valid.
    SessionStore(*connection).remove_others(user->id, session.token_hash);
    tx.commit();
}

}  // namespace gantt
