// One password key derivation (262,144 rounds of SHA-1 over the password,
// salt and a counter, with 16 intermediate digests for the IV) with the
// module's code, against the same SHA-1 work done with OpenSSL's SHA1
// functions. Prints the median time of each and their ratio (goal: the
// module at most 1.5 times OpenSSL's time).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "crypto/password_key.h"

namespace {

double Seconds(void (*work)()) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char kPassword[] = "benchmark password";
const uint8_t kSalt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
volatile uint8_t gSink;

void ModuleDerivation() {
  uint8_t key[16], iv[16];
  zeq::WipeKeyCache();
  zeq::DerivePasswordKey(kPassword, kSalt, true, key, iv);
  gSink = key[0] ^ iv[0];
}

void OpensslDerivation() {
  // The seed as the module forms it: UTF-16LE password, then the salt.
  uint8_t seed[2 * sizeof kPassword + 8];
  size_t length = 0;
  for (const char* p = kPassword; *p != 0; ++p) {
    seed[length++] = static_cast<uint8_t>(*p);
    seed[length++] = 0;
  }
  std::memcpy(seed + length, kSalt, 8);
  length += 8;
  SHA_CTX c;
  SHA1_Init(&c);
  uint8_t iv[16], digest[20];
  for (uint32_t i = 0; i < 0x40000; ++i) {
    SHA1_Update(&c, seed, length);
    uint8_t counter[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                          static_cast<uint8_t>(i >> 16)};
    SHA1_Update(&c, counter, 3);
    if (i % 0x4000 == 0) {
      SHA_CTX copy = c;
      SHA1_Final(digest, &copy);
      iv[i / 0x4000] = digest[19];
    }
  }
  SHA1_Final(digest, &c);
  gSink = digest[0] ^ iv[0];
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  std::vector<double> module, openssl, ratios;
  ModuleDerivation();
  OpensslDerivation();
  for (int i = 0; i < runs; ++i) {
    double a = Seconds(ModuleDerivation);
    double b = Seconds(OpensslDerivation);
    module.push_back(a);
    openssl.push_back(b);
    ratios.push_back(a / b);
  }
  std::printf("key derivation: module %.2f ms, OpenSSL SHA1 %.2f ms (medians of %d)\n",
              Median(module) * 1e3, Median(openssl) * 1e3, runs);
  std::printf("ratio module / OpenSSL (median of pairs): %.3f (goal <= 1.5)\n", Median(ratios));
  return 0;
}
