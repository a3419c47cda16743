// CXmlDoc: editing the text in place and saving it.
#include "framework/xml/XmlDoc.h"

#include "framework/xml/XmlEscape.h"
#include "framework/xml/XmlNodeScanner.h"
#include "profile/AtomicFileWriter.h"

// Changes the text alone, which leaves the index stale: both callers follow it with ShiftAfter and
// GrowAncestors. Deleting comes first so that offset still names the place to insert at.
void CXmlDoc::ReplaceText(int offset, int removed, const CStringA& inserted) {
    if (removed > 0) m_doc.Delete(offset, removed);
    m_doc.Insert(offset, inserted);
}

// Every element that starts at or after offset moves by delta.
void CXmlDoc::ShiftAfter(int offset, int delta, uint32_t except) {
    // Starts at 1 because the document's own record stays at offset 0. The comparison uses the
    // starts from before the edit, so callers pass the offset just past the removed bytes.
    for (uint32_t i = 1; i < m_nextFree; ++i) {
        if (i == except) continue;
        Record& r = Rec(i);
        if (r.start >= offset) r.start += delta;
    }
}

// The element and every element around it, up to the document, grow by delta.
void CXmlDoc::GrowAncestors(uint32_t element, int delta) {
    for (uint32_t e = element;; e = Rec(e).parent) {
        Rec(e).length += delta;
        // Record 0 is its own parent, so the loop has to stop here, after the document itself has
        // grown.
        if (e == 0) break;
    }
}

bool CXmlDoc::AddElem(const char* name, const char* data) {
    // With no capacity there is not even a record 0 to link the element under.
    if (!name || !*name || m_capacity == 0) return false;
    const CStringA tag(name);
    const int n = tag.GetLength();
    CStringA element;
    int startTagLength, endTagLength;
    if (data && *data) {
        element = "<" + tag + ">" + XmlEscapeData(data) + "</" + tag + ">";
        startTagLength = n + 2;
        endTagLength = n + 3;
    } else {
        element = "<" + tag + "/>";
        startTagLength = n + 3;
        endTagLength = 0;
    }

    const uint32_t parent = m_parent;
    const uint32_t added = NewRecord();
    // Taken after NewRecord, which may move the records of the last segment, and taken as a copy
    // so that the lengths from before the edit stay readable while the parent's record changes
    // below.
    const Record p = Rec(parent);
    int offset;         // where the text goes
    int removed = 0;    // characters it replaces
    int elementStart = 0;  // where the new element starts afterwards
    CStringA inserted;
    bool openedEmptyParent = false;
    if (m_current) {
        const Record& current = Rec(m_current);
        offset = current.start + current.length;
    } else if (parent && p.endTagLength == 0 && !(p.flags & kNotEnded)) {
        // "<P/>" becomes "<P>" CR LF element CR LF "</P>".
        openedEmptyParent = true;
        // Points at the slash. For "<P/>" at 10 that is 12: the slash gives way to ">", the line
        // breaks, the element and "</P", and the old ">" now closes the end tag. The new element
        // starts at 15, the start tag shrinks from 4 to 3 and the end tag gets 1 + 3 = 4.
        offset = p.start + p.startTagLength - 2;
        removed = 1;
        const CStringA parentName = ElementName(parent);
        inserted = ">\r\n" + element + "\r\n</" + parentName;
        elementStart = offset + 3;
        Record& opened = Rec(parent);
        opened.startTagLength -= 1;
        opened.endTagLength = parentName.GetLength() + 3;
    } else if (parent && p.endTagLength > 0 && p.startTagLength + p.endTagLength == p.length) {
        // "<P></P>" has nothing between its tags, so the element goes on a line of its own.
        offset = p.start + p.startTagLength;
        inserted = "\r\n" + element + "\r\n";
        elementStart = offset + 2;
    } else {
        // The parent has content: insert before its end tag, matching LinkLastChild below. For the
        // document this is the end of the text.
        offset = parent ? p.start + p.length - p.endTagLength : m_doc.GetLength();
    }
    if (!openedEmptyParent && inserted.IsEmpty()) {
        // Only whitespace up to the next tag or the end: the element goes after it.
        int after = offset;
        while (after < m_doc.GetLength() && IsXmlSpace(m_doc[after])) ++after;
        // When other text follows, the offset stays put, so the whitespace before that text is not
        // separated from it.
        if (after == m_doc.GetLength() || m_doc[after] == '<') offset = after;
        inserted = element + "\r\n";
        elementStart = offset;
    }

    ReplaceText(offset, removed, inserted);
    const int delta = inserted.GetLength() - removed;
    ShiftAfter(offset + removed, delta, added);
    // Growth begins at the parent, since the new element gets its full length directly below.
    GrowAncestors(parent, delta);

    Record& r = Rec(added);
    r.start = elementStart;
    r.length = element.GetLength();
    r.startTagLength = startTagLength;
    r.endTagLength = endTagLength;
    if (m_current)
        LinkAfter(m_current, added);
    else
        LinkLastChild(parent, added);
    // Leaves the new element current with node type 1, which SetAttrib requires, so attributes can
    // be set straight after adding.
    m_current = added;
    m_child = 0;
    m_nodeType = 1;
    return true;
}

bool CXmlDoc::SetAttrib(const char* name, const char* value) {
    if (!name || !*name || !m_current || m_nodeType != 1) return false;
    const CStringA quoted = "\"" + XmlEscapeAttribute(value ? value : "") + "\"";
    const AttributeSpan span = FindAttribute(m_current, name);
    int offset, removed = 0;
    CStringA inserted;
    // Replaces the value token with its quotes. Turning x="1" into x="25" removes 3 bytes and
    // inserts 4, so delta is 1.
    if (span.nameStart >= 0 && span.valueStart >= 0) {
        offset = span.valueStart;
        removed = span.valueEnd - span.valueStart;
        inserted = quoted;
    } else if (span.nameStart >= 0) {
        // The name stands without a value, so "=" and the value go right behind it.
        offset = span.nameEnd;
        inserted = "=" + quoted;
    } else {
        offset = span.insertAt;
        inserted = " " + CStringA(name) + "=" + quoted;
    }
    ReplaceText(offset, removed, inserted);
    const int delta = inserted.GetLength() - removed;
    ShiftAfter(offset + removed, delta, m_current);
    // Here the element itself grows, tag and whole length alike, so GrowAncestors starts at it and
    // not at its parent. Its children lie behind the edit and have been shifted.
    Rec(m_current).startTagLength += delta;
    GrowAncestors(m_current, delta);
    return true;
}

bool CXmlDoc::SetAttrib(const char* name, int value) {
    CStringA text;
    text.Format("%d", value);
    return SetAttrib(name, text);
}

bool CXmlDoc::Save(LPCWSTR path) {
    CAtomicFileWriter writer(path);
    const UINT size = static_cast<UINT>(m_doc.GetLength());
    if (writer.IsOpen() && writer.Write(m_doc.GetString(), size) && writer.Commit()) {
        // Success also leaves a text in m_error, so callers must judge by the return value and not
        // by an empty error.
        m_error.Format("%s%d bytes", "", static_cast<int>(size));
        return true;
    }
    char* message = nullptr;
    // Read before FormatMessageA, which can overwrite the thread's last error.
    const DWORD error = writer.GetError() ? writer.GetError() : GetLastError();
    // The system allocates the buffer, hence the LocalFree below. Inserts are ignored because no
    // arguments are passed for them.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    m_error = message ? message : "Cannot write the file";
    // System messages end with a line break.
    m_error.TrimRight();
    if (message) LocalFree(message);
    return false;
}
