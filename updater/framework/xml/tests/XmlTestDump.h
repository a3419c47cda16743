// A readable dump of a CXmlDoc's elements through its public navigation, used to
// compare an edited index with a fresh parse of the same text.
#pragma once

#include <string>

#include "framework/xml/XmlDoc.h"

// "NAME{child,child[data]}" for every element below the current parent.
inline std::string DumpElements(CXmlDoc& doc) {
    std::string out;
    bool first = true;
    while (doc.FindElem()) {
        if (!first) out += ",";
        first = false;
        out += doc.GetTagName().GetString();
        doc.IntoElem();
        const std::string children = DumpElements(doc);
        doc.OutOfElem();
        if (!children.empty()) {
            out += "{" + children + "}";
        } else {
            const CStringA data = doc.GetData();
            if (!data.IsEmpty()) out += "[" + std::string(data.GetString()) + "]";
        }
    }
    return out;
}

// Dumps the whole document from the top; the positions are left at the top, so
// check positions before dumping.
inline std::string DumpDocument(CXmlDoc& doc) {
    doc.ResetPos();
    const std::string out = DumpElements(doc);
    doc.ResetPos();
    return out;
}
