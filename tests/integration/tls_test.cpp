// Verified TLS as a host asks for it, in the server name's keyword part:
// sslmode=verify-full against a cluster of the suite's own whose certificates
// come from a test CA (tests/support/tls_cluster.sh, on the machine's Linux
// shell, which the Windows build reaches under Wine). The right certificate
// is accepted; a wrong host name, an unknown CA and an expired certificate
// are each refused with the client library's own text inside the driver's
// connect error. Certificate files are named by native paths: Windows paths
// with a drive letter and backslashes under Wine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/linux_shell.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

// The script as the Linux shell names it (the build passes its path: the
// sources are on the Linux side for both builds).
std::string TlsScript() {
  return BWK_TLS_CLUSTER_SCRIPT;
}

// The cluster, its certificates, and what it presents.
class TlsCluster {
 public:
  TlsCluster() : dir_("bwktls") {
    started_ = RunLinuxShell(Command("start"), std::chrono::seconds(240));
    if (started_ != 0) return;
    std::ifstream env(fs::path(dir_.LocalPath()) / "env");
    for (std::string line; std::getline(env, line);) {
      auto eq = line.find("='");
      if (eq != std::string::npos)
        settings_[line.substr(0, eq)] = line.substr(eq + 2, line.size() - eq - 3);
    }
  }
  ~TlsCluster() { RunLinuxShell(Command("stop"), std::chrono::seconds(60)); }
  TlsCluster(const TlsCluster&) = delete;
  TlsCluster& operator=(const TlsCluster&) = delete;

  // 0 when it runs; 77 when the server has no TLS in it.
  int Started() const { return started_; }

  // Presents tls/NAME.crt from the next connection on.
  void Serve(const std::string& name) const {
    if (RunLinuxShell(Command("serve") + " " + ShellQuoted(name), std::chrono::seconds(60)) != 0)
      throw std::runtime_error("the cluster could not present " + name + ".crt");
  }

  // A file of tls/ by this process's own path for it.
  std::string File(const std::string& name) const {
    return (fs::path(dir_.LocalPath()) / "tls" / name).string();
  }
#ifdef _WIN32
  // The same file through Wine's drive for the whole Linux tree.
  std::string DriveZFile(const std::string& name) const {
    std::string path = "Z:" + dir_.ShellPath() + "/tls/" + name;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }
#endif

  std::string Setting(const std::string& key) const {
    return settings_.at(key);
  }
  std::string Address(const std::string& host) const {
    return host + ":" + Setting("BWK_PGPORT") + "/" + Setting("BWK_PGDATABASE");
  }

 private:
  std::string Command(const std::string& verb) const {
    return ShellQuoted(TlsScript()) + " " + verb + " " + ShellQuoted(dir_.ShellPath());
  }

  ScratchDirectory dir_;
  int started_ = -1;
  std::map<std::string, std::string> settings_;
};

class Tls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (LinuxShellAvailable()) cluster_ = new TlsCluster();
  }
  static void TearDownTestSuite() {
    delete cluster_;
    cluster_ = nullptr;
  }
  void SetUp() override {
    if (!cluster_) GTEST_SKIP() << "no Linux shell here to run a cluster on";
    if (cluster_->Started() == 77) GTEST_SKIP() << "this server release was built without TLS";
    ASSERT_EQ(cluster_->Started(), 0) << "the TLS cluster did not start";
    // A client library built without TLS refuses every sslmode that needs it.
    Attempt plain = Connect(cluster_->Address("127.0.0.1") + "?sslmode=require");
    if (plain.text.find("SSL support is not compiled in") != std::string::npos)
      GTEST_SKIP() << "the client library has no TLS: " << plain.text;
  }

  struct Attempt {
    SQLResult rc;
    std::string text;
    Held<ISQLConnection> conn;
  };

  static Attempt Connect(const std::string& serverName) {
    auto conn = NewConnection();
    const SQLResult rc =
        conn->connect(serverName.c_str(), cluster_->Setting("BWK_PGSUPERUSER").c_str(),
                      cluster_->Setting("BWK_PGSUPERPASSWORD").c_str());
    return {rc, ErrorText(conn.get()), std::move(conn)};
  }

  // What the client library itself says when asked for the same connection
  // directly, without its line break.
  static std::string ClientLibraryText(const std::string& host, const std::string& rootCert) {
    const std::string port = cluster_->Setting("BWK_PGPORT");
    const std::string db = cluster_->Setting("BWK_PGDATABASE");
    const std::string user = cluster_->Setting("BWK_PGSUPERUSER");
    const std::string password = cluster_->Setting("BWK_PGSUPERPASSWORD");
    const char* keys[] = {"host",     "port",    "dbname",      "user",
                          "password", "sslmode", "sslrootcert", nullptr};
    const char* values[] = {host.c_str(),     port.c_str(),  db.c_str(),       user.c_str(),
                            password.c_str(), "verify-full", rootCert.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    std::string text = PQstatus(conn) == CONNECTION_OK ? "" : PQerrorMessage(conn);
    PQfinish(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  static TlsCluster* cluster_;
};

TlsCluster* Tls::cluster_ = nullptr;

std::string VerifyFull(const std::string& rootCert) {
  return "?sslmode=verify-full&sslrootcert=" + rootCert;
}

TEST_F(Tls, VerifyFullReachesTheServerTheCaVouchesFor) {
  cluster_->Serve("server");
  // A root certificate whose path holds "&" and "%" is named with escapes.
  const std::string odd = cluster_->File("ca&1%.crt");
  fs::copy_file(cluster_->File("ca.crt"), odd, fs::copy_options::overwrite_existing);
  struct Case {
    std::string host;
    std::string serverNameRootCert;
  } cases[] = {
      {"127.0.0.1", cluster_->File("ca.crt")},
      {"localhost", cluster_->File("ca.crt")},
      {"127.0.0.1", cluster_->File("ca%261%25.crt")},
#ifdef _WIN32
      {"127.0.0.1", cluster_->DriveZFile("ca.crt")},
#endif
  };
  for (const Case& c : cases) {
    const std::string name = cluster_->Address(c.host) + VerifyFull(c.serverNameRootCert);
    Attempt a = Connect(name);
    ASSERT_EQ(a.rc, SQL_SUCCESS) << name << ": " << a.text;
    EXPECT_EQ(
        Scalar(a.conn.get(), "select ssl::text from pg_stat_ssl where pid = pg_backend_pid()"),
        "true")
        << name;
  }
}

TEST_F(Tls, EachFaultIsRefusedWithTheClientLibrarysText) {
  struct Fault {
    const char* name;
    const char* served;    // the certificate the server presents
    const char* rootCert;  // the CA the host trusts
    const char* reason;    // in the client library's text
  } faults[] = {
      {"wrong host name", "wrong_name", "ca.crt", "does not match host name \"127.0.0.1\""},
      {"unknown CA", "server", "other_ca.crt", "certificate verify failed"},
      {"expired", "expired", "ca.crt", "certificate verify failed"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    cluster_->Serve(f.served);
    const std::string rootCert = cluster_->File(f.rootCert);
    const std::string expected = ClientLibraryText("127.0.0.1", rootCert);
    ASSERT_THAT(expected, HasSubstr(f.reason));

    const std::string name = cluster_->Address("127.0.0.1") + VerifyFull(rootCert);
    Attempt refused = Connect(name);
    EXPECT_EQ(refused.rc, SQL_ERROR) << name;
    EXPECT_EQ(refused.text, "Could not connect to the database server [" + expected + "].");

    // Only the check refused it: unverified, the same server is reached.
    Attempt unverified = Connect(cluster_->Address("127.0.0.1") + "?sslmode=require");
    EXPECT_EQ(unverified.rc, SQL_SUCCESS) << unverified.text;
  }
}

}  // namespace
}  // namespace bwk::test
