/*
 * Queries the SNMP extension agent inetmib1.dll directly, inside this process. The constructor
 * loads the library and binds its entry points, Init starts the agent, and GetNext then sends it a
 * list of variables. The names go into a request in SNMP memory, the agent overwrites that
 * request, and the results are copied back into the caller's vector, which can be passed in again
 * to walk a table.
 */
#include "sysinfo/MibAccess.h"

#include <snmp.h>

namespace {

// The agent replaces names and values with ones it allocates through the SNMP
// allocator, so the request is built with that allocator too and freed with it.
class VarBindList {
public:
    explicit VarBindList(const std::vector<MibVariable>& variables) {
        const UINT count = static_cast<UINT>(variables.size());
        m_list.list = static_cast<SnmpVarBind*>(SnmpUtilMemAlloc(count * sizeof(SnmpVarBind)));
        // The length is still 0 here, so the destructor has no entries to free.
        if (!m_list.list) return;
        m_list.len = count;
        for (UINT i = 0; i < count; ++i) {
            SnmpVarBind& bind = m_list.list[i];
            bind = SnmpVarBind{};
            bind.value.asnType = ASN_NULL;
            AsnObjectIdentifier name = {static_cast<UINT>(variables[i].oid.size()),
                                        const_cast<UINT*>(variables[i].oid.data())};
            // A failed copy does not end the loop: the destructor frees all len entries, so each
            // must be initialised first. The copy gives the request its own name and leaves the
            // caller's oid unchanged.
            if (!SnmpUtilOidCpy(&bind.name, &name)) m_valid = false;
        }
    }
    ~VarBindList() { SnmpUtilVarBindListFree(&m_list); }
    VarBindList(const VarBindList&) = delete;
    VarBindList& operator=(const VarBindList&) = delete;

    bool IsValid() const { return m_valid && m_list.list; }
    SnmpVarBindList* Get() { return &m_list; }

private:
    SnmpVarBindList m_list = {};
    bool m_valid = true;
};

// Copies everything out, since the request frees its memory on leaving GetNext. Number and bytes
// are reset first so that nothing remains of the previous step; a type not handled below leaves
// them 0 and empty, with asnType telling which it was.
void CopyOut(const SnmpVarBind& bind, MibVariable& variable) {
    variable.oid.assign(bind.name.ids, bind.name.ids + bind.name.idLength);
    variable.asnType = bind.value.asnType;
    variable.number = 0;
    variable.bytes.clear();
    const AsnAny& value = bind.value;
    switch (value.asnType) {
    case ASN_INTEGER32: variable.number = value.asnValue.number; break;
    case ASN_COUNTER32:
    case ASN_GAUGE32:
    case ASN_TIMETICKS:
    case ASN_UNSIGNED32: variable.number = value.asnValue.unsigned32; break;
    case ASN_OCTETSTRING:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
        if (value.asnValue.string.stream)
            variable.bytes.assign(value.asnValue.string.stream,
                                  value.asnValue.string.stream + value.asnValue.string.length);
        break;
    default: break;
    }
}

}  // namespace

CMibAccess::CMibAccess() {
    LoadFromSystemFolder(L"inetmib1.dll");
    // The single & makes every Bind run even after one has failed, where && would stop at the
    // first.
    const bool bound = Bind(m_pfnInit, "SnmpExtensionInit") & Bind(m_pfnInitEx, "SnmpExtensionInitEx") &
                       Bind(m_pfnQuery, "SnmpExtensionQuery") & Bind(m_pfnTrap, "SnmpExtensionTrap");
    SetBound(bound);
}

BOOL CMibAccess::Init(DWORD uptimeReference) {
    if (!IsLoaded()) return FALSE;
    // The agent requires these outputs; their values are not used here.
    HANDLE trapEvent = nullptr;
    AsnObjectIdentifier firstRegion = {};
    return m_pfnInit(uptimeReference, &trapEvent, &firstRegion);
}

// On failure the variables stay unchanged. On success each oid is the successor of the one passed
// in, which may lie beyond the wanted column, so a caller walking a table must compare it with its
// prefix.
BOOL CMibAccess::GetNext(std::vector<MibVariable>& variables) {
    if (!IsLoaded() || variables.empty()) return FALSE;
    VarBindList request(variables);
    if (!request.IsValid()) return FALSE;
    LONG errorStatus = SNMP_ERRORSTATUS_NOERROR;
    LONG errorIndex = 0;
    // The agent can fail through its return value or through errorStatus, so both are tested
    // before anything is copied.
    if (!m_pfnQuery(SNMP_PDU_GETNEXT, request.Get(), &errorStatus, &errorIndex) ||
        errorStatus != SNMP_ERRORSTATUS_NOERROR)
        return FALSE;
    for (size_t i = 0; i < variables.size(); ++i) CopyOut(request.Get()->list[i], variables[i]);
    return TRUE;
}
