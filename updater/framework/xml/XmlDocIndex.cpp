// Building CXmlDoc's element index: records, links and the one-pass parse.
#include "framework/xml/XmlDoc.h"
#include "framework/xml/XmlNodeScanner.h"

#include <algorithm>

// Index 65537 is slot 1 of segment 1. A reference into the last segment can dangle once
// AllocateRecords resizes it, so take references after NewRecord, not before.
CXmlDoc::Record& CXmlDoc::Rec(uint32_t index) { return m_segments[index >> 16][index & 0xFFFF]; }

const CXmlDoc::Record& CXmlDoc::Rec(uint32_t index) const { return m_segments[index >> 16][index & 0xFFFF]; }

// Grows the records to count. Full segments never move, so growing costs at most
// the copy of the last, partly filled segment.
void CXmlDoc::AllocateRecords(uint32_t count) {
    uint32_t total = m_capacity;
    while (total < count) {
        if (m_segments.empty() || m_segments.back().size() == kSegmentSize) {
            m_segments.emplace_back();
            m_segments.back().reserve(std::min<uint32_t>(kSegmentSize, count - total));
        }
        std::vector<Record>& segment = m_segments.back();
        // Fills the last segment before another is opened, because the index arithmetic needs
        // every segment but the last to be full. Going from 60000 to 90001 adds 5536 records to
        // segment 0 and 24465 to segment 1.
        const uint32_t add = std::min<uint32_t>(kSegmentSize - static_cast<uint32_t>(segment.size()), count - total);
        segment.resize(segment.size() + add, Record{});
        total += add;
    }
    m_capacity = total;
}

uint32_t CXmlDoc::NewRecord() {
    // Grows by half, so 8 records become 13; the extra 1 ensures progress even from a capacity of
    // 0.
    if (m_nextFree >= m_capacity) AllocateRecords(m_capacity + m_capacity / 2 + 1);
    Rec(m_nextFree) = Record{};
    return m_nextFree++;
}

uint32_t CXmlDoc::LastChild(uint32_t parent) const {
    // Index 0 means "none" in the links, which works because the document is nobody's child or
    // sibling.
    const uint32_t first = Rec(parent).firstChild;
    return first ? Rec(first).prevSibling : 0;
}

void CXmlDoc::LinkLastChild(uint32_t parent, uint32_t child) {
    Record& c = Rec(child);
    c.parent = parent;
    c.nextSibling = 0;
    const uint32_t first = Rec(parent).firstChild;
    if (!first) {
        Rec(parent).firstChild = child;
        // An only child is its own previous sibling. This wrap-around finds the last child without
        // walking the list, and kFirstChild marks the record whose back link wraps.
        c.prevSibling = child;
        c.flags |= kFirstChild;
        return;
    }
    c.flags &= ~kFirstChild;
    const uint32_t last = Rec(first).prevSibling;
    Rec(last).nextSibling = child;
    c.prevSibling = last;
    Rec(first).prevSibling = child;
}

void CXmlDoc::LinkAfter(uint32_t sibling, uint32_t element) {
    const uint32_t parent = Rec(sibling).parent;
    const uint32_t next = Rec(sibling).nextSibling;
    Record& e = Rec(element);
    e.parent = parent;
    e.flags &= ~kFirstChild;
    e.prevSibling = sibling;
    e.nextSibling = next;
    // Without a next sibling the element is now the last child, so the first child's back link
    // must point to it.
    if (next)
        Rec(next).prevSibling = element;
    else
        Rec(Rec(parent).firstChild).prevSibling = element;
    Rec(sibling).nextSibling = element;
}

void CXmlDoc::SetFirstError(const CStringA& text) {
    if (m_error.IsEmpty()) m_error = text;
}

// An element without its end tag ends with its start tag; what was inside it follows
// it as siblings.
void CXmlDoc::CloseNotEnded(uint32_t element) {
    Record& e = Rec(element);
    e.length = e.startTagLength;
    e.endTagLength = 0;
    e.flags |= kNotEnded;
    Rec(0).flags |= kIllFormed;
    uint32_t child = e.firstChild;
    // LinkAfter does not detach an element from its old place, so the old list is cut off here
    // first.
    e.firstChild = 0;
    uint32_t after = element;
    while (child) {
        // Saved before LinkAfter overwrites it. Moving "after" along keeps the children in
        // document order, and each takes its own subtree with it.
        const uint32_t next = Rec(child).nextSibling;
        LinkAfter(after, child);
        after = child;
        child = next;
    }
}

void CXmlDoc::Parse() {
    m_error.Empty();
    m_parent = m_current = m_child = 0;
    m_nodeType = 0;
    m_segments.clear();
    m_capacity = 0;
    const int length = m_doc.GetLength();
    // A first guess of one element per 64 bytes, plus 8: a text of 6400 bytes starts with 108
    // records. NewRecord grows it when the guess is too low.
    AllocateRecords(static_cast<uint32_t>(length / 64 + 8));
    Rec(0) = Record{};
    m_nextFree = 1;
    if (length == 0) {
        m_error = "Empty document";
        return;
    }

    const CXmlNodeScanner scanner(m_doc.GetString(), length);
    // The elements still waiting for their end tag, outermost first; the last one is the parent of
    // whatever comes next.
    std::vector<uint32_t> open;
    open.reserve(6);
    auto markIllFormed = [&](const CStringA& error) {
        Rec(0).flags |= kIllFormed;
        Rec(open.empty() ? 0 : open.back()).flags |= kHasIllFormedPart;
        SetFirstError(error);
    };

    int offset = 0;
    for (;;) {
        const XmlNode node = scanner.Scan(offset);
        if (node.kind == XmlNodeKind::EndOfDocument) break;
        // Steps at least one byte, so the loop ends even on a node of length 0.
        offset = node.start + (node.length > 0 ? node.length : 1);

        if (node.kind == XmlNodeKind::StartTag) {
            // The limit also bounds the work per end tag, which searches the open elements and may
            // close many of them.
            if (open.size() >= static_cast<size_t>(kMaxDepth)) {
                CStringA error;
                error.Format("Element at offset %d nested too deep", node.start);
                markIllFormed(error);
                continue;
            }
            const uint32_t element = NewRecord();
            Record& e = Rec(element);
            e.start = node.start;
            // Until an end tag turns up, the element is as long as its start tag; for "<x/>" that
            // is final.
            e.length = node.length;
            e.startTagLength = node.length;
            LinkLastChild(open.empty() ? 0 : open.back(), element);
            if (!node.emptyElement) open.push_back(element);
        } else if (node.kind == XmlNodeKind::EndTag) {
            const CStringA name(m_doc.GetString() + node.nameStart, node.nameLength);
            // Searches from the innermost element outwards; found is one more than the index, so 0
            // means no match.
            size_t found = open.size();
            while (found > 0 && !NameMatches(open[found - 1], name)) --found;
            if (found == 0) {
                CStringA error;
                error.Format("No start tag for end tag '%s' at offset %d", name.GetString(), node.start);
                Rec(0).flags |= kIllFormed;
                SetFirstError(error);
                // The stray end tag is passed over and the open elements stay open.
                continue;
            }
            const uint32_t matched = open[found - 1];
            // In "<a><b></a>" the end tag matches a while b is innermost, so b is closed as not
            // ended. The message is built first, since it names the element about to be popped.
            if (open.back() != matched) {
                CStringA error;
                error.Format("End tag '%s' at offset %d does not match start tag '%s' at offset %d",
                             name.GetString(), node.start + 1, ElementName(open.back()).GetString(),
                             Rec(open.back()).start);
                SetFirstError(error);
                while (open.back() != matched) {
                    CloseNotEnded(open.back());
                    open.pop_back();
                }
            }
            Record& e = Rec(matched);
            // A start at 10 and a 4-byte end tag at 30 give a length of 24.
            e.length = node.start + node.length - e.start;
            e.endTagLength = node.length;
            open.pop_back();
        } else if (node.kind == XmlNodeKind::Error) {
            markIllFormed(node.error);
        }
    }

    if (!open.empty()) {
        CStringA error;
        error.Format("Element '%s' at offset %d not ended", ElementName(open.back()).GetString(),
                     Rec(open.back()).start);
        SetFirstError(error);
        // Innermost first, so children handed up by one element are handed up again when its
        // parent is closed too.
        while (!open.empty()) {
            CloseNotEnded(open.back());
            open.pop_back();
        }
    }

    Rec(0).length = length;
    const uint32_t root = Rec(0).firstChild;
    // Comments, instructions and text have no records, so only elements count here. Either message
    // replaces one kept during the scan.
    if (!root)
        m_error = "No root element";
    else if (Rec(root).nextSibling)
        m_error = "Root element has sibling";
}
