/*
 * Tests hashing, the signature checks, the patch statement and the key setting, with real files in
 * a temporary folder where a file is needed. Known digests and signatures made by openssl tie the
 * code to outside results; other cases sign with TestSigner, then change one thing, such as a
 * digit, a byte or a path, and expect the exact SignatureCheck value.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "TestSigner.h"
#include "framework/signature/PatchStatement.h"
#include "framework/signature/UpdateSignature.h"

namespace {

CStringA PathIn(const CTempFolder& folder, const wchar_t* name) { return CStringA(folder / name); }

void Write(const CStringA& path, const std::string& bytes) {
    CTempFolder::WriteBytes(CString(path), bytes.data(), bytes.size());
}

// Fixed digests matter because TestSigner hashes with the same code as the checks and would share
// an error with them.
TEST(UpdateSignature, Sha256OfKnownTexts) {
    Sha256Digest digest;
    ASSERT_TRUE(ComputeSha256("abc", 3, digest));
    EXPECT_STREQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                 HexText(digest.bytes, sizeof digest.bytes));
    // Size 0 never enters the piece loop, so this tests Finish on a hash that was fed nothing.
    ASSERT_TRUE(ComputeSha256("", 0, digest));
    EXPECT_STREQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                 HexText(digest.bytes, sizeof digest.bytes));
}

// A signature openssl made verifies through Windows' CNG: the publisher's tool and the
// programs agree on the format.
TEST(UpdateSignature, AnOpensslSignatureVerifies) {
    Sha256Digest digest;
    ASSERT_TRUE(ComputeSha256(kOpensslMessage, strlen(kOpensslMessage), digest));
    EXPECT_EQ(SignatureCheck::valid, VerifyDigestSignature(digest, kOpensslSignature, TestPublisherKey()));
    // Not with another key, not of other content.
    EXPECT_EQ(SignatureCheck::invalid, VerifyDigestSignature(digest, kOpensslSignature, BuiltInPublisherKey()));
    // The digest is replaced while key and signature stay, so only the content differs from the
    // valid case.
    ASSERT_TRUE(ComputeSha256("other", 5, digest));
    EXPECT_EQ(SignatureCheck::invalid, VerifyDigestSignature(digest, kOpensslSignature, TestPublisherKey()));
}

// The publisher's tool and the programs agree on what a patch library's signature is:
// the statement of its release, not its bare bytes.
TEST(UpdateSignature, APatchSignatureOfTheToolVerifiesForItsReleaseOnly) {
    CTempFolder folder;
    const CStringA path = PathIn(folder, L"Update.dll");
    Write(path, kOpensslPatchLibrary);
    // One handle serves all cases, which works because ComputeFileSha256 rewinds it before
    // reading.
    HANDLE library = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, library);
    const PublisherKey key = TestPublisherKey();
    // The first row is the baseline and each other row departs from it in one field. The bare
    // library's signature is made with the right key and is well formed, so only the signed text
    // differs. An empty version is refused before the library is read, and an empty signature
    // before that, hence missing.
    const struct {
        const char* what;
        PatchRelease release;
        SignatureCheck expected;
    } cases[] = {
        {"its release", {"1.30", "Update.dll", kOpensslPatchSignature}, SignatureCheck::valid},
        {"another version", {"1.25", "Update.dll", kOpensslPatchSignature}, SignatureCheck::invalid},
        {"another name", {"1.30", "Other.dll", kOpensslPatchSignature}, SignatureCheck::invalid},
        {"the bare library's signature", {"1.30", "Update.dll", TestSignature(kOpensslPatchLibrary)},
         SignatureCheck::invalid},
        {"no version", {"", "Update.dll", kOpensslPatchSignature}, SignatureCheck::invalid},
        {"no signature", {"1.30", "Update.dll", ""}, SignatureCheck::missing},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, VerifyPatchLibrary(library, c.release, key)) << c.what;
    CloseHandle(library);
}

TEST(UpdateSignature, FilesAndTheirSignatures) {
    CTempFolder folder;
    const CStringA file = PathIn(folder, L"verinfo.xml");
    Write(file, "<VERINFO><COMMON/></VERINFO>");
    const CStringA signature = TestFileSignature(file);
    // Two digits for each of 64 bytes. An empty string here means that signing failed, and the
    // checks below would then prove nothing.
    ASSERT_EQ(128, signature.GetLength());
    const PublisherKey key = TestPublisherKey();
    EXPECT_EQ(SignatureCheck::valid, VerifyFileSignature(file, signature, key));
    // Blanks and a line break around the digits must not matter, since SignTestFile ends its
    // signature files with one.
    EXPECT_EQ(SignatureCheck::valid, VerifyFileSignature(file, "  " + signature + "\r\n", key));

    CStringA flipped = signature;
    // Digit 5 is the low half of byte 2 (2 * 2 + 1 = 5). The text stays 128 valid digits, so it
    // gets past ParseHexBytes and CNG has to refuse it.
    flipped.SetAt(5, flipped[5] == '0' ? '1' : '0');
    // The rows reach different exits: empty and blank stop at IsBlank, 126 digits and zz in
    // ParseHexBytes, while the changed digit and the zeros parse and are refused by the
    // verification.
    struct Case {
        const char* what;
        CStringA signature;
        SignatureCheck expected;
    } cases[] = {
        {"empty", "", SignatureCheck::missing},
        {"blank", " \r\n", SignatureCheck::missing},
        {"one digit changed", flipped, SignatureCheck::invalid},
        {"too short", signature.Left(126), SignatureCheck::invalid},
        {"not hexadecimal", "zz" + signature.Mid(2), SignatureCheck::invalid},
        {"all zero", CStringA('0', 128), SignatureCheck::invalid},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, VerifyFileSignature(file, c.signature, key)) << c.what;

    // One byte more in the file, or a file that is not there.
    Write(file, "<VERINFO><COMMON/></VERINFO> ");
    // The signature is still the one of the old content; the added space alone makes it invalid.
    EXPECT_EQ(SignatureCheck::invalid, VerifyFileSignature(file, signature, key));
    EXPECT_EQ(SignatureCheck::unreadable, VerifyFileSignature(PathIn(folder, L"gone.xml"), signature, key));
}

TEST(UpdateSignature, DetachedSignatureFiles) {
    CTempFolder folder;
    const CStringA file = PathIn(folder, L"verinfo.xml");
    Write(file, "<VERINFO/>");
    const PublisherKey key = TestPublisherKey();
    // No .sig file exists yet, so ReadDetachedSignature returns an empty text.
    EXPECT_EQ(SignatureCheck::missing, VerifyDetachedSignature(file, SignaturePathOf(file), key));
    SignTestFile(file);
    EXPECT_STREQ(CStringA(folder / L"verinfo.xml.sig"), SignaturePathOf(file));
    EXPECT_EQ(SignatureCheck::valid, VerifyDetachedSignature(file, SignaturePathOf(file), key));
    // A signature file that is far too long is not read as one.
    Write(SignaturePathOf(file), std::string(5000, 'a'));
    // 5000 bytes exceed the limit of 1024, so the text comes back empty and the result is missing;
    // had it been read, it would be invalid.
    EXPECT_EQ(SignatureCheck::missing, VerifyDetachedSignature(file, SignaturePathOf(file), key));
}

TEST(UpdateSignature, DigestAndSizeOfAListedFile) {
    CTempFolder folder;
    const CStringA file = PathIn(folder, L"update.zip");
    // 70000 bytes are more than one chunk of 65536, so the hash and the size have to be carried
    // over from one read to the next.
    Write(file, std::string(70000, 'z'));
    const CStringA sha = TestFileSha256(file);
    EXPECT_EQ(SignatureCheck::valid, VerifyFileDigest(file, sha, 70000));
    CStringA upper = sha;
    // Digests are compared as bytes after parsing, so upper-case digits equal lower-case ones.
    EXPECT_EQ(SignatureCheck::valid, VerifyFileDigest(file, upper.MakeUpper(), 70000));
    // The digest is right here; the size alone causes the mismatch.
    EXPECT_EQ(SignatureCheck::mismatch, VerifyFileDigest(file, sha, 69999));
    EXPECT_EQ(SignatureCheck::mismatch, VerifyFileDigest(file, "", 70000));
    EXPECT_EQ(SignatureCheck::mismatch, VerifyFileDigest(file, sha, -1));
    // Same length, other last byte: the size passes and only the digest can tell, from data beyond
    // the first chunk.
    Write(file, std::string(69999, 'z') + "y");
    EXPECT_EQ(SignatureCheck::mismatch, VerifyFileDigest(file, sha, 70000));
    // Digest and size are well formed, so the absent file itself decides the result.
    EXPECT_EQ(SignatureCheck::unreadable, VerifyFileDigest(PathIn(folder, L"gone.zip"), sha, 70000));
}

TEST(PublisherKeySetting, EmptyMeansBuiltInAndInvalidRefuses) {
    PublisherKey key;
    ASSERT_TRUE(PublisherKeyFromSetting("", key));
    EXPECT_EQ(0, memcmp(key.point, BuiltInPublisherKey().point, 64));
    // key still holds the built-in key from above, so the comparison below shows that the setting
    // replaced it.
    ASSERT_TRUE(PublisherKeyFromSetting(CStringA(" ") + kTestPublicKey + "\n", key));
    EXPECT_EQ(0, memcmp(key.point, TestPublisherKey().point, 64));
    EXPECT_FALSE(PublisherKeyFromSetting("04", key));
    // 127 digits and an x make 128 characters, so the length passes and the last character is what
    // gets it refused.
    EXPECT_FALSE(PublisherKeyFromSetting(CStringA(kTestPublicKey).Left(127) + "x", key));
    // A key that is no point of the curve vouches for nothing.
    ASSERT_TRUE(ParsePublisherKey(CStringA('1', 128), key));
    Sha256Digest digest;
    ASSERT_TRUE(ComputeSha256(kOpensslMessage, strlen(kOpensslMessage), digest));
    // ParsePublisherKey accepted the repeated digit because it looks at form only, so the refusal
    // has to come from VerifyDigestSignature.
    EXPECT_EQ(SignatureCheck::invalid, VerifyDigestSignature(digest, kOpensslSignature, key));
}

}  // namespace
