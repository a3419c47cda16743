// GetString and GetLangString through the library's exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LanguageFileBytes.h"
#include "TempFolder.h"
#include "sysutil/Folders.h"
#include "utility/JW_COM.h"

namespace {

// An output buffer one byte larger than the library may use, with a canary in that byte.
struct OutBuffer {
    OutBuffer() { memset(bytes, '#', sizeof(bytes)); }
    char bytes[JW_TEXT_BUFFER_SIZE + 1];
    bool CanaryIntact() const { return bytes[JW_TEXT_BUFFER_SIZE] == '#'; }
};

TEST(StringExports, LibraryStringResources) {
    const char* texts[] = {
        nullptr,
        "Kelvo Setup Manager",
        "Kelvo feature must be included.",
        "User :",
        "Location :",
        "Kelvo Program Folder :",
        "Quorra Program Folder :",
        nullptr,  // id 7: the test program has its own, which comes first
        "Fail to register dll.",
        "Unable to create the Add/Remove icon.",
        "Fail to install wmf runtime.",
        "Fail to Un-register dll.",
        "Kelvo & Quorra User's Guide",
        "Visit OSTREL Homepage",
        "Mail to OSTREL",
        "Dravik User's Guide",
        "Installation Guide",
        "Quorra User's Guide",
        "Because Kelvo & Quorra Official Version is already \ninstalled, you don't need to install Quorra "
        "Limited \nEdition. This installation program will be closed.",
        "Quorra Setup Manager",
        "You choosed the different language with the default \n\nlanguage of your system. Some texts on Kelvo "
        "and \n\nQuorra might not be displayed correctly. Would you \nproceed the installation?",
        "You choosed the different language with the default \n\nlanguage of your system. Some texts on Dravik "
        "\nmight not be displayed correctly. Would you \n\nproceed the installation?",
    };
    for (UINT id = 1; id < sizeof(texts) / sizeof(texts[0]); ++id) {
        if (!texts[id]) continue;
        SCOPED_TRACE(id);
        OutBuffer out;
        EXPECT_EQ(1, GetString(out.bytes, id));
        EXPECT_STREQ(texts[id], out.bytes);
    }
    struct Case {
        UINT id;
        const char* text;
    } others[] = {{7, "Program's own text 7"}, {100, "Program text 100"}, {22, ""}, {0, ""}};
    for (const Case& c : others) {
        SCOPED_TRACE(c.id);
        OutBuffer out;
        EXPECT_EQ(1, GetString(out.bytes, c.id));
        EXPECT_STREQ(c.text, out.bytes);
    }
    EXPECT_EQ(0, GetString(nullptr, 1));
}

// The line's programs give GetString a buffer of 184 bytes: a program's own text that
// is longer (it is found first) is cut to fit, never written past it.
TEST(StringExports, ALongProgramTextIsCutToTheCallersBuffer) {
    OutBuffer out;
    EXPECT_EQ(1, GetString(out.bytes, 101));
    const std::string text = out.bytes;
    EXPECT_EQ(static_cast<size_t>(JW_STRING_BUFFER_SIZE - 1), text.size());
    EXPECT_EQ(0, text.compare(0, 10, "0123456789"));
    for (size_t i = JW_STRING_BUFFER_SIZE; i < sizeof(out.bytes); ++i) ASSERT_EQ('#', out.bytes[i]) << i;
}

class LangStringExport : public testing::Test {
protected:
    // The folder as callers give it, with its trailing backslash.
    CStringA Folder() const { return CStringA(m_folder.Path()) + "\\"; }

    CTempFolder m_folder;
};

TEST_F(LangStringExport, TextsFromTheLanguageFile) {
    WriteLanguageFile(m_folder / L"JW_GER.dat", {{1, L"Kelvo Einrichtung"}, {3, L"(null)"}});
    struct Case {
        int id;
        const char* text;
        int result;
    } cases[] = {
        {1, "Kelvo Einrichtung", 1},
        {3, "User :", 1},             // "(null)" falls back to the library's resource
        {4, "Location :", 1},         // so does a missing record
        {7, "Program's own text 7", 1},
        {22, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        OutBuffer out;
        EXPECT_EQ(c.result, GetLangString(out.bytes, c.id, 7, Folder()));
        EXPECT_STREQ(c.text, out.bytes);
    }
}

TEST_F(LangStringExport, MissingFileIsCreatedAndResourcesAnswer) {
    OutBuffer out;
    EXPECT_EQ(1, GetLangString(out.bytes, 2, 7, Folder()));
    EXPECT_STREQ("Kelvo feature must be included.", out.bytes);
    EXPECT_EQ(kPathFile, GetPathKind(m_folder / L"JW_GER.dat"));
    EXPECT_TRUE(CTempFolder::ReadBytes(m_folder / L"JW_GER.dat").empty());
}

// An id that selects no file reads none and creates none, not even one named like
// the folder.
TEST_F(LangStringExport, LanguageWithoutFileGivesResources) {
    const CStringA missing = CStringA(m_folder / L"Lang");
    for (UINT langId : {12u, 22u, 4u, 0u}) {
        SCOPED_TRACE(langId);
        OutBuffer out;
        EXPECT_EQ(1, GetLangString(out.bytes, 19, langId, Folder()));
        EXPECT_STREQ("Quorra Setup Manager", out.bytes);
        EXPECT_EQ(1, GetLangString(out.bytes, 19, langId, missing));
        EXPECT_EQ(0, GetLangString(out.bytes, 22, langId, Folder()));
        EXPECT_STREQ("", out.bytes);
    }
    EXPECT_TRUE(m_folder.List().empty());
    // Nor does a missing folder text.
    OutBuffer out;
    EXPECT_EQ(1, GetLangString(out.bytes, 19, 7, nullptr));
    EXPECT_STREQ("Quorra Setup Manager", out.bytes);
}

// Without the trailing backslash the file name is glued to the folder's last part.
TEST_F(LangStringExport, FolderWithoutBackslash) {
    const CString lang = m_folder / L"Lang";
    CreateDirectoryW(lang, nullptr);
    WriteLanguageFile(m_folder / L"LangJW_SPA.dat", {{5, L"Carpeta"}});
    OutBuffer out;
    EXPECT_EQ(1, GetLangString(out.bytes, 5, 10, CStringA(lang)));
    EXPECT_STREQ("Carpeta", out.bytes);
}

// A language file's text longer than the caller's buffer is cut, never written past it.
TEST_F(LangStringExport, LongTextIsCut) {
    WriteLanguageFile(m_folder / L"JW_ENG.dat", {{1, std::wstring(2000, L'x')}});
    OutBuffer out;
    EXPECT_EQ(1, GetLangString(out.bytes, 1, 9, Folder()));
    EXPECT_EQ(std::string(JW_TEXT_BUFFER_SIZE - 1, 'x'), out.bytes);
    EXPECT_TRUE(out.CanaryIntact());
    EXPECT_EQ(0, GetLangString(nullptr, 1, 9, Folder()));
}

}  // namespace
