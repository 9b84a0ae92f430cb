#pragma once

#include <string>

namespace gantt {

// A new bearer token: 256 random bits, URL-safe base64 without padding.
std::string new_token();

// The form in which a token is stored and looked up: a BLAKE2b hash, in hex.
std::string token_hash(const std::string& token);

}  // namespace gantt
