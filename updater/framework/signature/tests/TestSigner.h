// Signing for the tests, with the tests' own key pair (made by openssl when the tests
// are built) through CNG: what the publisher's signing tool does for a release.
#pragma once

#include <string>

#include "TestPublisherKey.h"
#include "classlib/String.h"
#include "framework/signature/PublisherKey.h"

PublisherKey TestPublisherKey();
// 128 hexadecimal digits: the test key's signature of the bytes or of a file.
CStringA TestSignature(const std::string& bytes);
CStringA TestFileSignature(const char* path);
// The test key's signature of a patch library's release: the statement of the product
// "Tapdeck", the version it installs, its name and its bytes (as PATCHSIG).
CStringA TestPatchSignature(const char* version, const char* fileName, const std::string& library);
CStringA TestFilePatchSignature(const char* version, const char* fileName, const char* path);
// Writes "<path>.sig" with the file's signature.
void SignTestFile(const char* path);
// The SHA-256 digest of a file as 64 hexadecimal digits.
CStringA TestFileSha256(const char* path);
