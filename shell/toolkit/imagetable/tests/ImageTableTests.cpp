/*
 * Checks the lookup of image ids by sampling: known ids must give the right path and scale flag,
 * and ids outside the table must give no row. The total count also catches rows added or lost
 * between the samples.
 */
#include "imagetable/ImageTable.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageTable, MapsIdsToFilesAndScales) {
    struct Case {
        int id;
        const wchar_t* path;
        BOOL hd;
    } cases[] = {
        {1000, L"\\Img\\CPI_Mus.png", FALSE},
        {1044, L"\\Img\\CPI_URLPlus.png", FALSE},
        {1045, L"\\Img\\PicturePlus.png", TRUE},  // HD-scaled although in the standard folder
        {1047, L"\\Img\\.png", TRUE},             // no picture: the bare extension
        {1051, L"\\Img\\NewListview\\FileManager.png", TRUE},
        {1547, L"\\Img\\Dis.png", FALSE},
        {5000, L"\\Img\\Player\\01.png", FALSE},
        {5006, L"\\Img\\Player\\01.png", FALSE},
        {5505, L"\\Img\\Player\\06Dis.png", FALSE},
        {6006, L"\\Img\\.png", FALSE},
        {10000, L"\\Img\\IVG.png", FALSE},
        {10005, L"\\Img\\IVG.png", FALSE},
        {10368, L"\\Img\\NewListview\\", TRUE},  // no picture: the folder alone
        {10785, L"\\Img\\Settings\\Wheel\\T1\\DVCWA15.png", FALSE},
        {10893, L"\\Img\\Weather\\icon\\9.png", FALSE},
        {10894, L"\\Img\\Weather\\icon\\10.png", FALSE},
        {12705, L"\\Img\\Don'tUpdate.png", TRUE},
        {20859, L"\\Img\\Music2\\icon_Classic.png", TRUE},
        {22612, L"\\ImgHD\\Lumbra_intro_1080.jpg", TRUE},
        {30099, L"\\ImgHD\\WorldMap_BG.jpg", TRUE},
        {30279, L"\\ImgHD\\DotUI\\CD_01.png", FALSE},  // the one \ImgHD\ folder at the standard scale
        {30290, L"\\ImgHD\\Button\\Button_Remote.png", TRUE},
        {30319, L"\\ImgHD\\Icons\\FocusReturnTime\\5sec.png", TRUE},
        {30346, L"\\ImgHD\\Settings\\BarUI\\SmallIndi\\number_9.png", TRUE},
        {31000, L"\\ImgHD\\Icons\\Back.png", TRUE},
    };
    for (const Case& c : cases) {
        CString path;
        // Starts as neither TRUE nor FALSE, so a lookup that leaves the flag unset fails the
        // comparison below.
        BOOL hd = -1;
        // An assertion, because path and flag mean nothing to the checks below when there is no
        // row.
        ASSERT_TRUE(GetImageRelativePath(c.id, &path, &hd)) << c.id;
        EXPECT_EQ(CString(c.path), path) << c.id;
        EXPECT_EQ(c.hd, hd) << c.id;
    }
}

TEST(ImageTable, IdsBetweenTheRunsHaveNoRow) {
    // 999 and 31001 lie directly beside the sampled ids 1000 and 31000.
    for (int id : {0, 999, 1056, 4008, 4099, 10009, 10118, 12000, 12734, 20005, 30139, 31001}) {
        CString path = L"unchanged";
        // A failed lookup must leave the caller's path as it was, and the null shows that the flag
        // is optional here.
        EXPECT_FALSE(GetImageRelativePath(id, &path, nullptr)) << id;
        EXPECT_EQ(CString(L"unchanged"), path);
        EXPECT_EQ(nullptr, FindImageTableRow(id));
    }
    // This number has to change together with the table whenever rows are added or removed.
    EXPECT_EQ(1476u, ImageTableSize());
}

}  // namespace
