/*
 * Draws random bearer tokens and derives the unkeyed digest used to look them up, so equal tokens
 * give equal hex text.
 */
#include "auth/Tokens.h"

#include <sodium.h>

#include <array>

namespace gantt {

std::string new_token() {
    std::array<unsigned char, 32> bytes;
    randombytes_buf(bytes.data(), bytes.size());
    constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The length counts a terminating NUL: 32 bytes need 43 characters plus one, and the resize
    // below drops it.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kVariant);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

std::string token_hash(const std::string& token) {
    std::array<unsigned char, crypto_generichash_BYTES> digest;
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    // The extra byte holds the NUL that sodium_bin2hex writes; pop_back removes it.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

}  // namespace gantt
