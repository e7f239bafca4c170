#!/usr/bin/env python3
"""Key pair and reference vectors of the credential encryption.

Plain Python (integers, hashlib); no outside library.

  lmrvectors.py genkey   makes a new 2048-bit RSA key pair and prints it as
                         Python literals (paste them into KEY_N and KEY_D
                         below, and the modulus into the program's key table,
                         net/services/lmrencrypt/lmrkey.cpp)
  lmrvectors.py vectors  prints the C++ literals of the tests: the modulus and
                         private exponent least significant byte first, and
                         the expected OAEP ciphertext of the fixed message and
                         seed, most significant byte first

Key generation: p and q are random 1024-bit numbers from the system's
generator (secrets) with their two top bits and bit 0 set, accepted when they
pass trial division by the primes below 2000 and 64 rounds of Miller-Rabin
with random bases, when gcd(e, p - 1) = gcd(e, q - 1) = 1 and p != q; then
n = p q (exactly 2048 bits, top bit set), e = 65537 and
d = e^-1 mod lcm(p - 1, q - 1).
"""
import hashlib
import math
import secrets
import sys

E = 65537
K = 256  # modulus bytes

# The key pair generated once with "genkey".  The private exponent is test
# data only: the program holds the modulus and the exponent alone.
KEY_N = int(
    "c21b40c47cf77b6c1dbba9dd6538ec544347ea77acce38eba894c72a742564cb"
    "fa4f15850031b86d0cba5367f52727af5f428dd5d22260ffbe9a05c5849b7007"
    "829aa57537fb6bc530e4c030f8c576f16e682d306fd8e047597d0a6013825775"
    "32def34b849eee2b4cba606994f0fd9f3bd24468c836db9472a3fb6bebf8b965"
    "3c0350496986366668a75b4d8b73cc0c405132b72d3d7c6bbf990c78866370d2"
    "4400044c292e458ee86d2b4092a752128570e823d63f81c99ac5c22f82ceb9c1"
    "f8faf97bbaab49ada58e518ae7fa84ee30602af6ce10f8576e4c3a1cafa2161a"
    "4e9ba2edade33f862320845f8b3ac7a42d9b93c9b67a579682cfae3bb631fc33", 16)
KEY_D = int(
    "cb0946ce41097e08b17143555a3418c06b402679d8403e3a02b4dd40030dba49"
    "c32246184103c12e104a36445fa2fd57ec04e9e7e74e1eb864df277a5c235b23"
    "fff153713185c44d17bfaf698a4ec303f7c0f0c3e1bab19ef074630dec5a42b1"
    "4cecf900dd508140b9999a8fd643de875943b05b0a52978cc7fdcf582c149797"
    "0292a6e5c2e69659dad7f739a508f6f95cf21a32fefc9a01168efb57a043274a"
    "bf437b0b543d8ccd0e1ea0a7f34543b38f918c7245846f8ae3f18101f90b4b39"
    "3bcaf2699a0dbcfc6f208bf0c1aa04c18d002af99b66f116c50cbb43c76dfaf9"
    "ed6099e21b3e46713895e417d238ff8df722ab990e94350b3e360bef6931619", 16)

SMALL_PRIMES = [p for p in range(3, 2000) if all(p % f for f in range(2, int(p ** 0.5) + 1))]


def is_probable_prime(n, rounds=64):
    if n < 2:
        return False
    for p in SMALL_PRIMES:
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for _ in range(rounds):
        a = secrets.randbelow(n - 3) + 2
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = pow(x, 2, n)
            if x == n - 1:
                break
        else:
            return False
    return True


def random_prime(bits):
    while True:
        candidate = secrets.randbits(bits) | (3 << (bits - 2)) | 1
        if math.gcd(E, candidate - 1) == 1 and is_probable_prime(candidate):
            return candidate


def genkey():
    while True:
        p = random_prime(1024)
        q = random_prime(1024)
        if p == q:
            continue
        n = p * q
        assert n.bit_length() == 2048
        lam = (p - 1) * (q - 1) // math.gcd(p - 1, q - 1)
        d = pow(E, -1, lam)
        assert pow(pow(12345, E, n), d, n) == 12345
        return n, d


def sha1(data):
    return hashlib.sha1(data).digest()


def mgf1(seed, length):
    out = b""
    counter = 0
    while len(out) < length:
        out += sha1(seed + counter.to_bytes(4, "big"))
        counter += 1
    return out[:length]


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def oaep_encrypt(n, message, seed):
    assert len(message) <= K - 2 * 20 - 2 and len(seed) == 20
    db = sha1(b"") + b"\0" * (K - len(message) - 2 * 20 - 2) + b"\1" + message
    masked_db = xor(db, mgf1(seed, K - 21))
    masked_seed = xor(seed, mgf1(masked_db, 20))
    em = b"\0" + masked_seed + masked_db
    return pow(int.from_bytes(em, "big"), E, n).to_bytes(K, "big")


def oaep_decrypt(n, d, cipher):
    em = pow(int.from_bytes(cipher, "big"), d, n).to_bytes(K, "big")
    masked_seed, masked_db = em[1:21], em[21:]
    seed = xor(masked_seed, mgf1(masked_db, 20))
    db = xor(masked_db, mgf1(seed, K - 21))
    assert em[0] == 0 and db[:20] == sha1(b"")
    return db[db.index(b"\1", 20) + 1:]


def c_bytes(name, data):
    lines = ["static const uint8_t %s[%d] = {" % (name, len(data))]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    lines.append("};")
    return "\n".join(lines)


# The fixed vector of the tests: "account:password" in UTF-8 with 2- and
# 3-byte sequences, and seed bytes 0xA0 + i.
VECTOR_NAME = "Account"
VECTOR_PASSWORD = "p\u00e4ss\u20acw0rd"
VECTOR_SEED = bytes(0xA0 + i for i in range(20))


def vectors():
    n, d = KEY_N, KEY_D
    message = ("%s:%s" % (VECTOR_NAME, VECTOR_PASSWORD)).encode("utf-8")
    cipher = oaep_encrypt(n, message, VECTOR_SEED)
    assert oaep_decrypt(n, d, cipher) == message
    print(c_bytes("s_modulusLsbFirst", n.to_bytes(K, "little")))
    print(c_bytes("s_privateExponentLsbFirst", d.to_bytes(K, "little")))
    print(c_bytes("s_expectedCipher", cipher))
    # MGF1 of the seed, for the mask test.
    print(c_bytes("s_expectedMgf1", mgf1(VECTOR_SEED, 45)))


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "genkey":
        key_n, key_d = genkey()
        print("KEY_N = 0x%x" % key_n)
        print("KEY_D = 0x%x" % key_d)
    elif len(sys.argv) == 2 and sys.argv[1] == "vectors":
        vectors()
    else:
        print(__doc__)
