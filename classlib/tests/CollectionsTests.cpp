/*
 * Checks the array, list and map classes through short sequences of edits, each followed by the
 * size, order or lookup result expected.
 */
#include "classlib/Collections.h"

#include <gtest/gtest.h>

namespace {

TEST(CArray, AddInsertRemove) {
    CDWordArray a;
    EXPECT_EQ(0, a.Add(1));
    a.Add(3);
    a.InsertAt(1, 2);
    // Setting index 5 grows the array to 6: indexes 0 to 2 hold 1, 2, 3, and the gap at 3 and 4
    // must read as 0.
    a.SetAtGrow(5, 6);
    EXPECT_EQ(6, a.GetSize());
    EXPECT_EQ(2u, a[1]);
    EXPECT_EQ(0u, a[4]);
    // Ten are asked for from index 3 but only three are there: the removal stops at the end and
    // leaves 3.
    a.RemoveAt(3, 10);
    EXPECT_EQ(3, a.GetSize());
    a.RemoveAt(7);  // out of range: nothing
    EXPECT_EQ(3, a.GetCount());
    CStringArray s;
    s.Add(L"x");
    EXPECT_STREQ(L"x", s[0]);
}

TEST(CList, PositionsStayValidAcrossInsertAndRemove) {
    CPtrList list;
    int a = 1, b = 2, c = 3;
    POSITION pa = list.AddTail(&a);
    list.AddTail(&c);
    POSITION pb = list.InsertAfter(pa, &b);
    EXPECT_EQ(3, list.GetCount());
    EXPECT_EQ(&b, list.GetAt(pb));
    list.RemoveAt(pa);
    std::vector<int> seen;
    // GetNext returns the element at p and moves p on; p becomes null after the last.
    for (POSITION p = list.GetHeadPosition(); p;) seen.push_back(*static_cast<int*>(list.GetNext(p)));
    EXPECT_EQ((std::vector<int>{2, 3}), seen);
    EXPECT_EQ(nullptr, list.Find(&a));
    EXPECT_EQ(&c, list.RemoveTail());
    EXPECT_EQ(&b, list.GetHead());
    list.AddHead(&a);
    EXPECT_EQ(&a, list.GetAt(list.FindIndex(0)));
}

TEST(CMap, LookupAndIteration) {
    CMapStringToString map;
    map.SetAt(L"b", L"2");
    map[L"a"] = L"1";
    CString v;
    EXPECT_TRUE(map.Lookup(L"a", v));
    EXPECT_STREQ(L"1", v);
    EXPECT_FALSE(map.Lookup(L"c", v));
    std::wstring keys;
    for (POSITION p = map.GetStartPosition(); p;) {
        CString k, val;
        map.GetNextAssoc(p, k, val);
        keys += k.GetString();
    }
    // The keys are expected in sorted order, although b was set first.
    EXPECT_EQ(L"ab", keys);
    EXPECT_TRUE(map.RemoveKey(L"a"));
    EXPECT_EQ(1, map.GetCount());
}

}  // namespace
