// The local update list: the file by which the download manager hands the prepared
// update to the copy manager.
//
//   <?xml version="1.0" ?>
//   <LocalUpdateInfo>
//     <ITEM version="1.2">
//       <URL>..</URL> <SEQ>min</SEQ> <SEQINFO>..</SEQINFO>          (URL, SEQINFO: full form)
//       <STATE finalstate="5" size="123"/> <ZIP count="1" size="456" path="a.zip"/>
//       <PCH size="789" path="a.dll" name="Update.dll" sig="..."/>
//     </ITEM>
//   </LocalUpdateInfo>
//
// The list lies in the user's own folder, so the program that reads it (elevated)
// trusts nothing in it: its paths must be plain names of files beside it, and each
// patch library carries the publisher's signature ("sig") of its release (the item's
// version and the library's own name in its archive, "name"), which is checked before
// the library is loaded.
#include <cstdlib>
#include <vector>

#include "framework/files/PathConfinement.h"
#include "framework/model/UpdateInfo.h"
#include "framework/xml/XmlDoc.h"
#include "profile/WholeFile.h"

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" ?>\r\n";

// The part after the last "\" (the whole path when that "\" is at position 0 or 1,
// or when there is none): the list names files beside itself.
CStringA StoredName(const CStringA& path) {
    const int slash = path.ReverseFind('\\');
    return slash > 1 ? path.Mid(slash + 1) : path;
}

// Finds the next child of that name after the last match, and enters nothing.
bool FindNext(CXmlDoc& doc, const char* name) { return doc.FindElem(name); }

}  // namespace

BOOL CUpdateInfo::SaveLocalUpdateInfo(const char* path, BOOL shortForm) const {
    CXmlDoc doc;
    doc.SetDoc(kDeclaration);
    doc.AddElem("LocalUpdateInfo");
    doc.IntoElem();
    for (const auto& item : m_items) {
        if (!item) continue;
        doc.AddElem("ITEM");
        doc.SetAttrib("version", item->m_strVersion);
        doc.IntoElem();
        if (!shortForm) doc.AddElem("URL", item->m_strUrl);
        doc.AddElem("SEQ", item->m_strMinVersion);
        if (!shortForm) {
            doc.AddElem("SEQINFO", item->m_strChainedFile);
            doc.AddElem("STATE");
            doc.SetAttrib("finalstate", item->m_nState);
            doc.SetAttrib("size", item->m_nSize);
            doc.AddElem("ZIP");
            doc.SetAttrib("count", item->m_nEntryCount);
            doc.SetAttrib("size", item->m_nUnpackedSize);
            doc.SetAttrib("path", StoredName(item->m_strArchivePath));
        }
        doc.AddElem("PCH");
        doc.SetAttrib("size", item->m_nPatchSize);
        doc.SetAttrib("path", StoredName(item->m_strPatchLibraryPath));
        doc.SetAttrib("name", item->m_strPatchLibraryName);
        doc.SetAttrib("sig", item->m_strPatchSignature);
        doc.OutOfElem();
    }
    doc.OutOfElem();
    return doc.Save(CString(path ? path : "")) ? TRUE : FALSE;
}

int CUpdateInfo::RefuseList() {
    ClearItems();
    return 0;
}

int CUpdateInfo::ReadLocalUpdateInfo(const char* path) {
    std::vector<BYTE> bytes;
    ReadWholeFile(CString(path ? path : ""), kMaxFileBytes, bytes);
    return ReadLocalUpdateInfo(bytes, path);
}

int CUpdateInfo::ReadLocalUpdateInfo(const std::vector<BYTE>& bytes, const char* path) {
    ClearItems();
    const CStringA listPath(path ? path : "");
    const int slash = listPath.ReverseFind('\\');
    if (slash <= 1) return 0;
    const CStringA base = listPath.Left(slash + 1);

    CXmlDoc doc;
    doc.SetDoc(VersionInfoText(bytes));
    if (!doc.FindElem("LocalUpdateInfo")) return 0;
    doc.IntoElem();
    // A path that is not a plain name beside the list makes the whole list unusable.
    auto joined = [&base](const CStringA& name, CStringA& path) {
        return name.IsEmpty() || JoinInsideFolder(base, name, path);
    };
    while (doc.FindElem("ITEM")) {
        auto item = std::make_unique<CUpdateItem>();
        item->m_strVersion = doc.GetAttrib("version");
        doc.IntoElem();
        // Each child is looked for after the last one found, in the written order.
        if (FindNext(doc, "URL")) item->m_strUrl = doc.GetData();
        if (FindNext(doc, "SEQ")) item->m_strMinVersion = doc.GetData();
        if (FindNext(doc, "SEQINFO")) item->m_strChainedFile = doc.GetData();
        if (FindNext(doc, "STATE")) {
            item->m_nState = atoi(doc.GetAttrib("finalstate"));
            item->m_nSize = atoi(doc.GetAttrib("size"));
        }
        if (FindNext(doc, "ZIP")) {
            item->m_nEntryCount = atoi(doc.GetAttrib("count"));
            item->m_nUnpackedSize = atoi(doc.GetAttrib("size"));
            if (!joined(doc.GetAttrib("path"), item->m_strArchivePath)) return RefuseList();
        }
        if (FindNext(doc, "PCH")) {
            item->m_nPatchSize = atoi(doc.GetAttrib("size"));
            if (!joined(doc.GetAttrib("path"), item->m_strPatchLibraryPath)) return RefuseList();
            item->m_strPatchLibraryName = doc.GetAttrib("name");
            item->m_strPatchSignature = doc.GetAttrib("sig");
        }
        doc.OutOfElem();
        m_items.push_back(std::move(item));
    }
    return 1;
}
