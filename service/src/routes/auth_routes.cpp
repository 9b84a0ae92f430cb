/*
 * Registers login and password change, leaving the decisions to the router's Authenticator and
 * turning the outcome into JSON. Both handlers hold that authenticator by reference, so it must
 * outlive them.
 */
#include "http/WireFormat.h"
#include "routes/Routes.h"

namespace gantt {

void register_auth_routes(Router& router) {
    Authenticator& auth = router.auth();

    // A stale token sent along with a login is ignored: the route is public.
    router.post("/api/auth/login", Router::Access::Public, [&auth](RequestContext& context) {
        const auto body = context.body();
        // A null name or password is passed on as an empty text, which leaves the verdict to
        // login().
        const auto username =
            body.is_null("username") ? std::string() : body.text("username", "用户名");
        const auto password =
            body.is_null("password") ? std::string() : body.text("password", "密码");
        const auto result = auth.login(username, password);
        context.reply_json({{"token", result.token}, {"user", to_wire(result.user)}});
    });

    router.post("/api/auth/change-password", Router::Access::LoggedIn,
                [&auth](RequestContext& context) {
                    const auto body = context.body();
                    // Dereferencing the session relies on the LoggedIn access level given at
                    // registration.
                    auth.change_password(*context.session, body.text("old_password", "原密码"),
                                         body.text("new_password", "新密码"));
                    context.reply_json({{"message", "密码已修改"}});
                });
}

}  // namespace gantt
