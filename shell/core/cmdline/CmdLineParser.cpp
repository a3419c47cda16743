/*
 * Splits a command line into switches in one pass from left to right. Parse copies the line, then
 * repeatedly looks for a mark, the end of the name and, after a colon, the end of the value, and
 * hands each pair to Store. Lookups normalise the name with the same KeyOf that Store uses, so
 * both sides must keep sharing it.
 */
#include "cmdline/CmdLineParser.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// One step forward over a character: in the ANSI code page a double-byte
// character is two units, and its trail byte must never be read as a delimiter.
size_t Next(const wchar_t*, size_t i) { return i + 1; }
size_t Next(const char* s, size_t i) {
    // A lead byte right before the terminator counts as one unit, so that the scan cannot step
    // over the 0.
    return (IsDBCSLeadByte(static_cast<BYTE>(s[i])) && s[i + 1] != 0) ? i + 2 : i + 1;
}

template <typename C>
size_t FindFirst(const C* s, size_t from, bool (*match)(C)) {
    for (size_t i = from; s[i]; i = Next(s, i))
        if (match(s[i])) return i;
    return static_cast<size_t>(-1);
}

template <typename C> bool IsSwitchMark(C c) { return c == '-' || c == '/'; }
template <typename C> bool IsBlankOrColon(C c) { return IsBlank(static_cast<wchar_t>(c)) || c == ':'; }
template <typename C> bool IsBlankChar(C c) { return IsBlank(static_cast<wchar_t>(c)); }
template <typename C> bool IsQuote(C c) { return c == '"'; }

const size_t kNone = static_cast<size_t>(-1);

}  // namespace

template <typename C>
void CCmdLineParserT<C>::Store(const String& name, const String& value) {
    // A mark followed directly by a blank or colon has no name and is dropped with its value.
    if (name.IsEmpty()) return;
    m_switches.emplace(KeyOf(name), value);  // an existing entry is kept
}

template <typename C>
void CCmdLineParserT<C>::Parse(const C* line) {
    if (!line) return;
    m_commandLine = line;
    m_switches.clear();
    const C* s = m_commandLine.GetString();
    const size_t length = static_cast<size_t>(m_commandLine.GetLength());

    size_t p = 0;
    while (p < length) {
        // A mark counts wherever the scan meets it outside a name or value; "/a/b" is one switch
        // named "a/b".
        const size_t mark = FindFirst<C>(s, p, &IsSwitchMark<C>);
        if (mark == kNone) return;
        const size_t nameStart = mark + 1;
        if (nameStart >= length) return;

        const size_t nameEnd = FindFirst<C>(s, nameStart, &IsBlankOrColon<C>);
        if (nameEnd == kNone) {
            Store(String(s + nameStart), String());
            return;
        }
        const String name(s + nameStart, static_cast<int>(nameEnd - nameStart));
        // In "/a: b" the blank after the colon ends the value at once, so a is stored empty.
        if (s[nameEnd] == ':' && nameEnd + 1 < length) {
            const bool quoted = s[nameEnd + 1] == '"';
            const size_t valueStart = quoted ? nameEnd + 2 : nameEnd + 1;
            const size_t valueEnd =
                valueStart >= length ? kNone : FindFirst<C>(s, valueStart, quoted ? &IsQuote<C> : &IsBlankChar<C>);
            // The value runs to the end of the line, also when its closing quote is absent.
            if (valueEnd == kNone) {
                Store(name, valueStart < length ? String(s + valueStart) : String());
                return;
            }
            Store(name, String(s + valueStart, static_cast<int>(valueEnd - valueStart)));
            p = valueEnd + 1;
        } else {
            // A blank, or a colon that ends the line: no value.
            Store(name, String());
            p = nameEnd + 1;
        }
    }
}

template <typename C>
typename CCmdLineParserT<C>::Position CCmdLineParserT<C>::FindKey(const C* name) const {
    if (!name) return m_switches.end();
    return m_switches.find(KeyOf(String(name)));
}

// The pointer refers to the stored entry and is valid only until the next Parse or the parser's
// destruction.
template <typename C>
const C* CCmdLineParserT<C>::GetVal(const C* name) const {
    const Position it = FindKey(name);
    return it == m_switches.end() ? nullptr : it->second.GetString();
}

// The member templates are defined in this source file, so a further character type needs its own
// instantiation here.
template class CCmdLineParserT<wchar_t>;
template class CCmdLineParserT<char>;
