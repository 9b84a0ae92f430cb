#pragma once

#include <cstddef>
#include <string>

namespace gantt {

// Argon2id password hashes (libsodium's crypto_pwhash_str).
class PasswordHasher {
public:
    struct Cost {
        unsigned long long ops;
        std::size_t memory;
    };
    // libsodium's interactive limits: about a tenth of a second per hash.
    static Cost interactive();
    // The smallest cost libsodium accepts; for tests only.
    static Cost minimal();

    explicit PasswordHasher(Cost cost = interactive()) : cost_(cost) {}

    std::string hash(const std::string& password) const;
    bool verify(const std::string& password, const std::string& hash) const;

private:
    Cost cost_;
};

}  // namespace gantt
