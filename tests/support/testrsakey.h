// The test deployment's RSA key pair (the program's built-in public key)
// and the decryption of a credentials block with its private half: what a
// test server does with the encrypted block of a sign-in or a payment.
// Made with tests/net/services/lmrencrypt/lmrvectors.py.
#pragma once
#include <stdint.h>

#include <string>

extern const uint8_t kTestRsaModulusLsbFirst[256];
extern const uint8_t kTestRsaPrivateExponentLsbFirst[256];

// RSA decryption with the private exponent and OAEP decoding (SHA-1, empty
// label): the message, or "<invalid>" when the padding does not check.
std::string TestRsaOaepDecrypt(const uint8_t cipher[256]);
