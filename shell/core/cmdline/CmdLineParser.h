// CCmdLineParser: a program's command line as switches with optional values.
//
// A switch starts with '-' or '/'; a value is joined to it only by ':' and runs to
// the next blank, or between double quotes. "/hwnd:1234" gives hwnd = 1234;
// "/device 0001" gives device with an empty value (the word after the blank is not
// a value). Names are lower-cased; when a name occurs twice the first value stays.
// The wide form serves the main program and the manager; the 8-bit form
// (CCmdLineParserA) the updaters, on text in the ANSI code page.
#pragma once

#include <windows.h>

#include <map>

#include "classlib/String.h"

template <typename C>
class CCmdLineParserT {
public:
    using String = CStringT<C>;
    using Map = std::map<String, String>;  // ordinal order of the names
    using Position = typename Map::const_iterator;

    explicit CCmdLineParserT(const C* line = nullptr) {
        if (line) Parse(line);
    }
    virtual ~CCmdLineParserT() = default;

    // Replaces the stored line and switches; a null line changes nothing.
    void Parse(const C* line);
    // The switch's entry, or End().
    Position FindKey(const C* name) const;
    Position End() const { return m_switches.end(); }
    // The switch's value (empty when given without one), or null when absent.
    const C* GetVal(const C* name) const;
    bool HasKey(const C* name) const { return FindKey(name) != End(); }

    const String& GetCmdLine() const { return m_commandLine; }
    const Map& GetSwitches() const { return m_switches; }

private:
    String KeyOf(String name) const { return m_caseSensitive ? name : name.MakeLower(); }
    void Store(const String& name, const String& value);

    String m_commandLine;
    Map m_switches;
    int m_caseSensitive = 0;
};

using CCmdLineParser = CCmdLineParserT<wchar_t>;
using CCmdLineParserA = CCmdLineParserT<char>;

extern template class CCmdLineParserT<wchar_t>;
extern template class CCmdLineParserT<char>;
