/*
 * Checks the proxy lookup in three steps: the pure mapping from connection flags to access types,
 * the whole lookup against the user's Internet settings, and the evaluation of a configuration
 * script fetched from a local test server. The script tests call QueryAutoProxy directly and so
 * bypass the settings. Their fixture starts the server and publishes the scripts before each test
 * body runs.
 */
#include <gtest/gtest.h>

#include "InternetSettingsScope.h"
#include "TempFolder.h"
#include "framework/proxy/ProxyInfo.h"
#include "updateserver/UpdateServerStandin.h"

namespace {

TEST(ProxyInfo, FlagsStandForAccessTypes) {
    EXPECT_EQ(kProxyAccessDirect, CProxyInfo::AccessTypeOfFlags(PROXY_TYPE_DIRECT, false));
    EXPECT_EQ(kProxyAccessNamedProxy, CProxyInfo::AccessTypeOfFlags(PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY, true));
    EXPECT_EQ(kProxyAccessNamedProxy, CProxyInfo::AccessTypeOfFlags(PROXY_TYPE_PROXY, true));
    // A proxy bit without a server, and automatic detection, leave it to the system.
    EXPECT_EQ(kProxyAccessPreconfigured, CProxyInfo::AccessTypeOfFlags(PROXY_TYPE_PROXY, false));
    // Direct plus automatic detection equals none of the flag combinations the mapping accepts, so
    // it falls through to preconfigured, as 0 does below.
    EXPECT_EQ(kProxyAccessPreconfigured,
              CProxyInfo::AccessTypeOfFlags(PROXY_TYPE_DIRECT | PROXY_TYPE_AUTO_DETECT, false));
    EXPECT_EQ(kProxyAccessPreconfigured, CProxyInfo::AccessTypeOfFlags(0, false));
}

TEST(ProxyInfo, ManualProxyAndBypassAreTakenAsTheyStand) {
    InternetSettingsScope settings;
    settings.ManualProxy("127.0.0.1:8888", "<local>;*.example.test");
    CProxyAnswer answer;
    EXPECT_TRUE(CProxyInfo::GetInstance()->GetProxyForUrl("http://updates.example.test/v.xml", answer));
    EXPECT_EQ(kProxyAccessNamedProxy, answer.accessType);
    EXPECT_STREQ("127.0.0.1:8888", answer.proxyList);
    EXPECT_STREQ("<local>;*.example.test", answer.bypassList);

    // The same singleton is asked again after the settings change: a cached first answer would
    // still give access type 3 here instead of 1.
    settings.Direct();
    EXPECT_TRUE(CProxyInfo::GetInstance()->GetProxyForUrl("http://updates.example.test/v.xml", answer));
    EXPECT_EQ(kProxyAccessDirect, answer.accessType);
    EXPECT_STREQ("", answer.proxyList);
}

// Wine's WinInet never reports an automatic configuration script among the
// per-connection settings, so the script's evaluation is tested on its own.
class ProxyScript : public testing::Test {
protected:
    void SetUp() override {
        m_server = std::make_unique<updserver::UpdateServer>(std::wstring(m_folder.Path()));
        ASSERT_TRUE(m_server->Start());
        m_server->PutFile("/proxy.pac",
                          "function FindProxyForURL(url, host) {\n"
                          "  if (host == \"updates.example.test\") return \"PROXY 127.0.0.1:3128\";\n"
                          "  return \"DIRECT\";\n"
                          "}\n");
        // The return statement and the function body are cut short, so this script can be fetched
        // but not evaluated.
        m_server->PutFile("/broken.pac", "function FindProxyForURL(url, host) { return ; ");
    }

    CTempFolder m_folder;
    // Members are destroyed in reverse order, so the server goes before the folder whose path it
    // was given.
    std::unique_ptr<updserver::UpdateServer> m_server;
};

TEST_F(ProxyScript, ScriptChoosesTheProxyPerUrl) {
    const CStringA script(m_server->HttpUrl("/proxy.pac").c_str());
    CProxyAnswer answer;
    ASSERT_TRUE(CProxyInfo::QueryAutoProxy("http://updates.example.test/v.xml", script, answer));
    EXPECT_EQ(kProxyAccessNamedProxy, answer.accessType);
    EXPECT_STREQ("127.0.0.1:3128", answer.proxyList);

    // A host the script does not name takes its DIRECT branch, which arrives as access type 1.
    CProxyAnswer other;
    ASSERT_TRUE(CProxyInfo::QueryAutoProxy("http://elsewhere.test/v.xml", script, other));
    EXPECT_EQ(kProxyAccessDirect, other.accessType);
}

TEST_F(ProxyScript, ScriptThatFailsLeavesThePreconfiguredAccess) {
    // The first script is served but does not parse; the second was never put on the server, so
    // the fetch itself fails.
    for (const char* script : {"/broken.pac", "/missing.pac"}) {
        CProxyAnswer answer;
        // A marker that shows a failed query returns before writing to the answer: the text
        // survives and the access type keeps its initial 0.
        answer.proxyList = "stale";
        EXPECT_FALSE(CProxyInfo::QueryAutoProxy("http://updates.example.test/v.xml",
                                                CStringA(m_server->HttpUrl(script).c_str()), answer));
        EXPECT_EQ(kProxyAccessPreconfigured, answer.accessType) << script;
        EXPECT_STREQ("stale", answer.proxyList);
    }
}

}  // namespace
