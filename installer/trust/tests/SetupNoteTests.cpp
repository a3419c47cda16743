// The note the setup leaves its caller in a folder every user may make files in (the
// system's temporary folder, where a silent deployment's setup writes it): whatever a
// user put at its name, a second name of another's file above all, is never written
// through, and the setup still writes its note, through the one handle it made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FolderLink.h"
#include "HostEntries.h"
#include "SetupNote.h"
#include "TempFolder.h"

using namespace installtrust;

namespace {

const wchar_t kNoteName[] = L"Tapdeck Setup.txt";
const std::string kVictimText = "someone else's";

std::string ReadText(const std::wstring& path) {
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(path.c_str());
    return std::string(bytes.begin(), bytes.end());
}

// The note as a reader takes it: UTF-16 (little-endian) after its byte-order mark; a
// note without one reads as "(no byte-order mark)".
std::wstring ReadNote(const std::wstring& path) {
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(path.c_str());
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return L"(no byte-order mark)";
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
}

DWORD LinksOf(const std::wstring& path) {
    const DWORD anyone = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, anyone, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION information = {};
    const BOOL read = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    return read ? information.nNumberOfLinks : 0;
}

class SetupNoteTest : public testing::Test {
protected:
    void SetUp() override {
        CTempFolder::WriteBytes(Victim().c_str(), kVictimText.data(), kVictimText.size());
    }
    void TearDown() override {
        for (HANDLE held : m_held) CloseHandle(held);
        for (const std::string& link : m_links) RemoveHostEntry(link);
    }

    std::wstring Folder() const { return std::wstring(m_temp.Path().GetString()); }
    std::wstring NotePath(int number = 1) const { return Folder() + L"\\" + SetupNoteName(kNoteName, number); }
    // A file the setup may write, which no setup's note may change.
    std::wstring Victim() const { return std::wstring((m_elsewhere / L"Victim.txt").GetString()); }

    // A second name of the victim at path, as a user makes one to a file they cannot
    // write (Windows before 10 1709 lets them).
    void PlantLink(const std::wstring& path) {
        ASSERT_TRUE(CreateHardLinkW(path.c_str(), Victim().c_str(), nullptr)) << testing::PrintToString(path);
    }
    // Held open by the user, as they may hold it: reading it, or only its attributes
    // (which no sharing stops: the removal is left pending until it is closed).
    void Hold(const std::wstring& path, ACCESS_MASK access, DWORD sharing) {
        const HANDLE held = CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        m_held.push_back(held);
    }

    CTempFolder m_temp;       // the temporary folder every user may make files in
    CTempFolder m_elsewhere;  // where the victim lies
    std::vector<HANDLE> m_held;
    std::vector<std::string> m_links;
};

// Whatever lies at the note's name, and whatever is put there between its removal and
// the note's making (the seam stands for a user quick enough), the setup makes its note
// as a new file at the first name it can have, and writes every piece into it: the
// victim keeps its content, and so would its owner's rights over it.
TEST_F(SetupNoteTest, WhatLiesAtTheNotesNameIsNeverWrittenAndTheNoteIsStillWritten) {
    const struct {
        const char* what;
        std::function<void()> plant;      // before the setup
        int plantsAtFreedName;            // how often the name is taken again once freed
        int noteAt;                       // the note's name's number
    } cases[] = {
        {"nothing", [] {}, 0, 1},
        {"an earlier setup's note", [&] { CTempFolder::WriteBytes(NotePath().c_str(), "earlier", 7); }, 0, 1},
        {"a second name of another's file", [&] { PlantLink(NotePath()); }, 0, 1},
        {"the same, held open without delete sharing",
         [&] {
             PlantLink(NotePath());
             Hold(NotePath(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
         },
         0, 2},
        {"the same, its attributes held open without any sharing",
         [&] {
             PlantLink(NotePath());
             Hold(NotePath(), FILE_READ_ATTRIBUTES, 0);
         },
         0, 2},
        {"one put there between the removal and the making", [] {}, 1, 1},
        {"one put there each time it is removed", [] {}, 100, 2},
        {"the first two names held open",
         [&] {
             for (int number : {1, 2}) {
                 PlantLink(NotePath(number));
                 Hold(NotePath(number), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
             }
         },
         0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.plant());
        SetupNoteRequest request{Folder(), kNoteName, nullptr};
        int planted = 0;
        request.nameFreed = [&](const std::wstring& path) {
            if (path != NotePath() || planted == c.plantsAtFreedName) return;
            ++planted;
            PlantLink(path);
        };
        std::wstring path;
        {
            const ScopedHandle note = MakeSetupNote(request, &path);
            ASSERT_TRUE(note);
            EXPECT_EQ(NotePath(c.noteAt), path);
            EXPECT_TRUE(AddToSetupNote(note.Get(), L"Setup moved it aside, to:"));
            EXPECT_TRUE(AddToSetupNote(note.Get(), L"  C:\\Program Files\\OSTREL\\Tapdeck (earlier installation 1)"));
            // Nobody writes into it while the setup does.
            EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                        nullptr, OPEN_EXISTING, 0, nullptr));
        }
        EXPECT_EQ(L"Setup moved it aside, to:\r\n  C:\\Program Files\\OSTREL\\Tapdeck (earlier installation 1)\r\n",
                  ReadNote(path));
        EXPECT_EQ(kVictimText, ReadText(Victim())) << "the note was written into another's file";

        for (HANDLE held : m_held) CloseHandle(held);
        m_held.clear();
        RemoveSetupNotes(request);
        for (int number = 1; number <= kMostSetupNoteNames; ++number)
            ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(NotePath(number).c_str()))
                << testing::PrintToString(NotePath(number));
        EXPECT_EQ(1u, LinksOf(Victim()));
    }
}

// When no name can be had (each held open), or the folder is reached through a link
// (the note would be made elsewhere than asked), there is no note, and nothing is left
// where the link leads.
TEST_F(SetupNoteTest, WithoutANameOfItsOwnThereIsNoNote) {
    for (int number = 1; number <= kMostSetupNoteNames; ++number) {
        ASSERT_NO_FATAL_FAILURE(PlantLink(NotePath(number)));
        ASSERT_NO_FATAL_FAILURE(Hold(NotePath(number), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
    }
    std::wstring path = L"(unchanged)";
    EXPECT_FALSE(MakeSetupNote(SetupNoteRequest{Folder(), kNoteName, nullptr}, &path));
    EXPECT_EQ(L"", path);
    EXPECT_EQ(kVictimText, ReadText(Victim()));

    CTempFolder target;
    const std::wstring link = Folder() + L"\\Linked";
    const std::string hostLink(CStringA(link.c_str()).GetString());
    ASSERT_TRUE(linktest::MakeFolderLink(hostLink, CStringA(target.Path().GetString()).GetString()));
    m_links.push_back(hostLink);
    EXPECT_FALSE(MakeSetupNote(SetupNoteRequest{link, kNoteName, nullptr}, &path));
    EXPECT_TRUE(target.List().empty()) << "a note was left where the link leads";
}

}  // namespace
