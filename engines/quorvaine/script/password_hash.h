#ifndef QUORVAINE_SCRIPT_PASSWORD_HASH_H
#define QUORVAINE_SCRIPT_PASSWORD_HASH_H

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

// Salted, iterated password hashing (PBKDF2 with HMAC-SHA-256) for the parental password, so
// that CONFIG.INI never holds it in the clear. The stored form is
// "PBKDF2-SHA256$<iterations>$<salt, hex>$<derived key, hex>".

namespace Quorvaine {
namespace PasswordHash {

static const uint32 kDefaultIterations = 10000;
static const uint32 kSaltBytes = 16;
static const uint32 kKeyBytes = 32;

// SHA-256 of a byte string (32 bytes out).
void sha256(const byte *data, uint32 size, byte out[32]);

// PBKDF2-HMAC-SHA-256 with the given output length.
void pbkdf2Sha256(const byte *password, uint32 passwordSize, const byte *salt, uint32 saltSize,
                  uint32 iterations, byte *out, uint32 outSize);

// The stored form for a password with a given salt and iteration count.
Common::String makeStoredForm(const Common::String &password, const Common::Array<byte> &salt, uint32 iterations = kDefaultIterations);

// The stored form with a fresh random salt.
Common::String protect(const Common::String &password);

// Whether a text has the stored form (prefix, iteration count, hex salt and key).
bool isStoredForm(const Common::String &text);

// Whether a typed password matches a stored form; false for anything that is not one.
bool verify(const Common::String &typed, const Common::String &storedForm);

} // namespace PasswordHash
} // namespace Quorvaine

#endif
