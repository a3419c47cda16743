// CString (UTF-16) and CStringA (8-bit, ANSI code page): value strings with the
// MFC operations the programs use, over std::basic_string.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace classlib_detail {

// Left undefined, so a CStringT over a character type without a specialisation below does not
// compile.
template <typename C> struct CharOps;

template <> struct CharOps<wchar_t> {
    static size_t Length(const wchar_t* s) { return wcslen(s); }
    // Microsoft format rules: %s is a wide text in a wide format.
    static int FormatV(wchar_t* buf, size_t count, const wchar_t* fmt, va_list args) {
        // count includes the place for the terminator. The function writes no terminator when the
        // text fills count exactly, so CStringT::FormatV passes the measured length plus one.
        return _vsnwprintf(buf, count, fmt, args);
    }
    static int FormatLength(const wchar_t* fmt, va_list args) { return _vscwprintf(fmt, args); }
    static void Lower(wchar_t* s, size_t n) { if (n) CharLowerBuffW(s, static_cast<DWORD>(n)); }
    static void Upper(wchar_t* s, size_t n) { if (n) CharUpperBuffW(s, static_cast<DWORD>(n)); }
    static int CompareNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
    static bool IsSpace(wchar_t c) { return iswspace(c) != 0; }
};

template <> struct CharOps<char> {
    static size_t Length(const char* s) { return strlen(s); }
    static int FormatV(char* buf, size_t count, const char* fmt, va_list args) {
        return _vsnprintf(buf, count, fmt, args);
    }
    static int FormatLength(const char* fmt, va_list args) { return _vscprintf(fmt, args); }
    static void Lower(char* s, size_t n) { if (n) CharLowerBuffA(s, static_cast<DWORD>(n)); }
    static void Upper(char* s, size_t n) { if (n) CharUpperBuffA(s, static_cast<DWORD>(n)); }
    static int CompareNoCase(const char* a, const char* b) { return _stricmp(a, b); }
    // isspace is undefined for negative values other than EOF, and a plain char from 0x80 up is
    // negative here, hence the cast.
    static bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
};

std::wstring WidenAnsi(const char* text, size_t length);
std::string NarrowAnsi(const wchar_t* text, size_t length);

}  // namespace classlib_detail

template <typename C>
class CStringT {
public:
    using XCHAR = C;
    using PCXSTR = const C*;
    using Ops = classlib_detail::CharOps<C>;
    using Std = std::basic_string<C>;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT(const C* text) { if (text) m_text.assign(text); }
    // Copies exactly length characters, zeros included, so text must have that many readable ones.
    // A null text, or a length of 0 or less, gives an empty string.
    CStringT(const C* text, int length) { if (text && length > 0) m_text.assign(text, static_cast<size_t>(length)); }
    CStringT(C ch, int repeat = 1) { if (repeat > 0) m_text.assign(static_cast<size_t>(repeat), ch); }
    CStringT(const Std& text) : m_text(text) {}
    // Conversion between the wide and the 8-bit form goes through the ANSI code page.
    template <typename Other, typename = std::enable_if_t<!std::is_same<Other, C>::value>>
    CStringT(const Other* text) { if (text) AssignConverted(text, std::char_traits<Other>::length(text)); }
    // Explicit, so one string class does not turn into the other unnoticed: narrowing can lose
    // characters that the ANSI code page lacks.
    template <typename Other, typename = std::enable_if_t<!std::is_same<Other, C>::value>>
    explicit CStringT(const CStringT<Other>& other) { AssignConverted(other.GetString(), static_cast<size_t>(other.GetLength())); }

    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT& operator=(const C* text) { if (text) m_text.assign(text); else m_text.clear(); return *this; }
    CStringT& operator=(C ch) { m_text.assign(1, ch); return *this; }

    // --- access ---
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const C* GetString() const { return m_text.c_str(); }
    // The pointer holds until the string is next changed or destroyed. This conversion is not
    // applied to the variable arguments of Format or AppendFormat; pass GetString() there.
    operator const C*() const { return m_text.c_str(); }
    // at() throws std::out_of_range for an index equal to the length or beyond. A negative index
    // becomes a huge size_t and throws too.
    C GetAt(int index) const { return m_text.at(static_cast<size_t>(index)); }
    C operator[](int index) const { return GetAt(index); }
    void SetAt(int index, C ch) { m_text.at(static_cast<size_t>(index)) = ch; }
    const Std& Str() const { return m_text; }

    // --- concatenation ---
    CStringT& operator+=(const CStringT& s) { m_text += s.m_text; return *this; }
    CStringT& operator+=(const C* s) { if (s) m_text += s; return *this; }
    CStringT& operator+=(C ch) { m_text += ch; return *this; }
    // The left operand is taken by value, so in a chain such as a + b + c the temporary is moved
    // along and its buffer extended instead of copied each time.
    friend CStringT operator+(CStringT a, const CStringT& b) { a += b; return a; }
    friend CStringT operator+(CStringT a, const C* b) { a += b; return a; }
    friend CStringT operator+(const C* a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(CStringT a, C b) { a += b; return a; }
    friend CStringT operator+(C a, const CStringT& b) { CStringT r(a); r += b; return r; }

    // --- comparison ---
    int Compare(const C* s) const { return m_text.compare(s ? s : Empty0()); }
    // Stops at the first zero character, while Compare counts this string's whole stored length.
    // In both, a null s compares as an empty text.
    int CompareNoCase(const C* s) const { return Ops::CompareNoCase(m_text.c_str(), s ? s : Empty0()); }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CStringT& a, const C* b) { return a.Compare(b) == 0; }
    friend bool operator==(const C* a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, const C* b) { return !(a == b); }
    friend bool operator!=(const C* a, const CStringT& b) { return !(b == a); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_text < b.m_text; }

    // --- extraction ---
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    // A negative first is moved to 0 without shortening count: Mid(-2, 3) of "abcdef" gives "abc".
    // substr cuts a count that runs past the end, but throws for a first beyond it, so that case
    // returns early.
    CStringT Mid(int first, int count) const {
        if (first < 0) first = 0;
        if (count < 0) count = 0;
        if (first >= GetLength()) return CStringT();
        return CStringT(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
    }
    CStringT Left(int count) const { return Mid(0, count); }
    CStringT Right(int count) const {
        if (count <= 0) return CStringT();
        // Without this check the subtraction below would wrap round for a count larger than the
        // text.
        if (count >= GetLength()) return *this;
        return CStringT(m_text.substr(m_text.size() - static_cast<size_t>(count)));
    }
    // npos means every character is in the set, so the whole text is kept; cast to int it would be
    // -1, which Left turns into an empty text. "123ab" with the digits as set gives "123".
    CStringT SpanIncluding(const C* set) const { return Left(static_cast<int>(m_text.find_first_not_of(set) == Std::npos ? m_text.size() : m_text.find_first_not_of(set))); }
    CStringT SpanExcluding(const C* set) const { return Left(static_cast<int>(m_text.find_first_of(set) == Std::npos ? m_text.size() : m_text.find_first_of(set))); }

    // --- searching: results are positions, or -1 ---
    int Find(C ch, int start = 0) const { return Pos(start < 0 ? Std::npos : m_text.find(ch, static_cast<size_t>(start))); }
    // A start past the end gives -1, as npos does. An empty s is found at start itself while start
    // is within the text.
    int Find(const C* s, int start = 0) const { return (s && start >= 0) ? Pos(m_text.find(s, static_cast<size_t>(start))) : -1; }
    int ReverseFind(C ch) const { return Pos(m_text.rfind(ch)); }
    int FindOneOf(const C* set) const { return set ? Pos(m_text.find_first_of(set)) : -1; }

    // --- changing ---
    int Replace(C from, C to) {
        int n = 0;
        for (C& c : m_text) if (c == from) { c = to; ++n; }
        return n;
    }
    int Replace(const C* from, const C* to) {
        if (!from || !*from) return 0;
        // Copies, because from and to may point into this string, whose buffer the loop changes.
        const Std f(from), t(to ? to : Empty0());
        int n = 0;
        // The search resumes after the inserted text, so a replacement that contains from is not
        // replaced again. Replacing "a" with "aa" in "aa" goes on at 2, then at 4, and ends with
        // "aaaa" and a count of 2.
        for (size_t pos = m_text.find(f); pos != Std::npos; pos = m_text.find(f, pos + t.size())) {
            m_text.replace(pos, f.size(), t);
            ++n;
        }
        return n;
    }
    int Remove(C ch) {
        const size_t before = m_text.size();
        m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
        return static_cast<int>(before - m_text.size());
    }
    // The index is clamped to the text, so an insertion past the end appends. The result is the
    // new length, also when s is null and nothing changes.
    int Insert(int index, const C* s) {
        if (index < 0) index = 0;
        if (index > GetLength()) index = GetLength();
        if (s) m_text.insert(static_cast<size_t>(index), s);
        return GetLength();
    }
    // The character becomes a terminated text of one, so a zero character inserts nothing.
    int Insert(int index, C ch) { const C s[2] = {ch, 0}; return Insert(index, s); }
    int Delete(int index, int count = 1) {
        // An index outside the text changes nothing; a count past the end is cut. Delete(4, 10) on
        // "abcdef" leaves "abcd" and returns 4.
        if (index >= 0 && count > 0 && index < GetLength()) m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
        return GetLength();
    }
    CStringT& MakeLower() { Ops::Lower(&m_text[0], m_text.size()); return *this; }
    CStringT& MakeUpper() { Ops::Upper(&m_text[0], m_text.size()); return *this; }
    CStringT& MakeReverse() { std::reverse(m_text.begin(), m_text.end()); return *this; }
    CStringT& TrimLeft() {
        size_t i = 0;
        while (i < m_text.size() && Ops::IsSpace(m_text[i])) ++i;
        m_text.erase(0, i);
        return *this;
    }
    CStringT& TrimRight() {
        size_t n = m_text.size();
        while (n > 0 && Ops::IsSpace(m_text[n - 1])) --n;
        m_text.erase(n);
        return *this;
    }
    // The right end goes first, so that TrimLeft then has fewer characters to move down.
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& TrimLeft(C ch) { const C s[2] = {ch, 0}; return TrimLeft(s); }
    CStringT& TrimRight(C ch) { const C s[2] = {ch, 0}; return TrimRight(s); }
    CStringT& Trim(C ch) { return TrimRight(ch).TrimLeft(ch); }
    CStringT& TrimLeft(const C* set) { m_text.erase(0, m_text.find_first_not_of(set) == Std::npos ? m_text.size() : m_text.find_first_not_of(set)); return *this; }
    CStringT& TrimRight(const C* set) {
        const size_t last = m_text.find_last_not_of(set);
        // When every character is in the set, the whole text goes. Otherwise last is the final one
        // to keep: "ab--" trimmed of "-" has last 1 and is cut at 2.
        m_text.erase(last == Std::npos ? 0 : last + 1);
        return *this;
    }
    CStringT& Trim(const C* set) { return TrimRight(set).TrimLeft(set); }

    // --- formatting (Microsoft printf rules) ---
    void Format(const C* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        FormatV(fmt, args);
        va_end(args);
    }
    void AppendFormat(const C* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        // Formatted apart from m_text, so the arguments may point into this string. With Format
        // they may not, as FormatV clears the text before it reads them.
        CStringT tail;
        tail.FormatV(fmt, args);
        va_end(args);
        m_text += tail.m_text;
    }
    void FormatV(const C* fmt, va_list args) {
        m_text.clear();
        if (!fmt) return;
        va_list measure;
        // Measuring uses up a va_list, so it works on a copy and args is still at its start for
        // the real formatting.
        va_copy(measure, args);
        const int length = Ops::FormatLength(fmt, measure);
        va_end(measure);
        // A negative length is a formatting error; like an empty result, it leaves the string
        // empty.
        if (length <= 0) return;
        m_text.resize(static_cast<size_t>(length));
        // The extra one is the string's own terminator place: "%d" with 1234 measures 4, resizes
        // to 4 and writes 5 characters, the last a zero.
        Ops::FormatV(&m_text[0], static_cast<size_t>(length) + 1, fmt, args);
    }

    // Tokens separated by any of the delimiters; empty tokens are skipped. Past the
    // last token the result is empty and start becomes -1.
    CStringT Tokenize(const C* delimiters, int& start) const {
        if (start < 0 || start > GetLength()) { start = -1; return CStringT(); }
        const Std delims(delimiters ? delimiters : Empty0());
        size_t first = m_text.find_first_not_of(delims, static_cast<size_t>(start));
        if (first == Std::npos) { start = -1; return CStringT(); }
        size_t end = m_text.find_first_of(delims, first);
        if (end == Std::npos) end = m_text.size();
        // start moves past the delimiter, or to the length after the last token, from where the
        // next call finds nothing and sets -1. "a,,b" split at "," gives "a" with start 2, "b"
        // with start 4, then an empty text with -1.
        start = static_cast<int>(end < m_text.size() ? end + 1 : end);
        return CStringT(m_text.substr(first, end - first));
    }

    // --- raw buffer access: room for at least minLength characters plus a terminator ---
    C* GetBuffer() { return &m_text[0]; }
    // Grows the text but does not shorten it. Until ReleaseBuffer is called, GetLength counts the
    // zeros added here as text.
    C* GetBuffer(int minLength) {
        if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
        return &m_text[0];
    }
    C* GetBufferSetLength(int length) { m_text.resize(static_cast<size_t>(length < 0 ? 0 : length)); return &m_text[0]; }
    // newLength -1: the text ends at the first terminator in the buffer.
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0) {
            // After GetBuffer(260) and a write of "abc", the length goes from 260 back to 3. With
            // no zero inside the text, the length stays as it is.
            const size_t end = m_text.find(C(0));
            if (end != Std::npos) m_text.resize(end);
        } else if (static_cast<size_t>(newLength) <= m_text.size()) {
            // A newLength beyond the buffer is ignored, as those characters were not part of it.
            m_text.resize(static_cast<size_t>(newLength));
        }
    }

private:
    static const C* Empty0() { static const C zero = 0; return &zero; }
    static int Pos(size_t p) { return p == Std::npos ? -1 : static_cast<int>(p); }
    void AssignConverted(const char* text, size_t length) { m_text = classlib_detail::WidenAnsi(text, length); }
    // The source type picks the direction. For a given C just the overload that reads the other
    // type is used; the other would not compile if it were called.
    void AssignConverted(const wchar_t* text, size_t length) { m_text = classlib_detail::NarrowAnsi(text, length); }

    Std m_text;
};

using CString = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CStringW = CStringT<wchar_t>;

// Hash support so CString can key unordered containers.
namespace std {
// Hashes the same whole text that operator== compares, so equal strings get equal hashes. Both are
// case-sensitive.
template <typename C> struct hash<CStringT<C>> {
    size_t operator()(const CStringT<C>& s) const { return hash<basic_string<C>>()(s.Str()); }
};
}  // namespace std
