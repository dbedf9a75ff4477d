/*
 * Builds, once per process, a throwaway certificate authority and server certificates by running
 * the openssl tool in a temporary folder. makeCertificates writes the extension files, creates two
 * self-signed CAs, one server key and signing requests for two host names, then signs them into
 * three server certificates. testCertificates keeps the result in a function-local static, so the
 * commands run on first use only.
 */
#include "TestCertificates.h"

#include <cstdlib>

#include "TestSupport.h"

namespace {

// Output is discarded; success means the shell reported exit status 0, so a missing openssl fails
// the first step.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TestCertificates makeCertificates() {
    // Static, so the folder and its files outlive this call and stay until the process ends.
    static TempDir dir;
    TestCertificates c;
    c.caFile = dir.file("ca.pem");
    c.certFile = dir.file("server.pem");
    c.keyFile = dir.file("server.key");
    c.otherHostCertFile = dir.file("other-host.pem");
    c.untrustedCertFile = dir.file("untrusted.pem");
    // Single quotes keep a folder path with blanks as one shell word; every file name below is
    // appended to d.
    const std::string d = "'" + dir.path() + "'/";
    const std::string serverUse = "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                                  "keyUsage=digitalSignature,keyEncipherment\n";
    // sign reads these files through -extfile: they give the names a certificate is valid for and
    // mark it as a non-CA server certificate.
    writeFile(dir.file("server.cnf"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n" + serverUse);
    writeFile(dir.file("other-host.cnf"), "subjectAltName=DNS:elsewhere.example\n" + serverUse);
    // Elliptic-curve keys: made in a moment, where RSA keys take a noticeable part of a second each.
    const std::string newKey = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    auto makeCA = [&](const std::string& name, const std::string& subject) {
        return run("openssl req -x509" + newKey + " -days 2 -subj '/CN=" + subject + "'" +
                   " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
                   " -keyout " +
                   d + name + ".key -out " + d + name + ".pem");
    };
    // Every request is made from server.key, which must be generated before any request.
    auto request = [&](const std::string& name, const std::string& host) {
        return run("openssl req -new -key " + d + "server.key -subj '/CN=" + host + "' -out " + d + name + ".csr");
    };
    // -CAcreateserial makes a serial file beside the CA on first use; the untrusted certificate
    // reuses the server request, signed by other-ca.
    auto sign = [&](const std::string& name, const std::string& ca, const std::string& out) {
        return run("openssl x509 -req -days 2 -in " + d + name + ".csr -CA " + d + ca + ".pem -CAkey " + d + ca +
                   ".key -CAcreateserial -extfile " + d + name + ".cnf -out " + d + out);
    };
    // The toolkit matches a host against the certificate's common name too: each names its own host.
    c.ok = makeCA("ca", "Conchiva Test CA") && makeCA("other-ca", "Other Test CA") &&
           run("openssl genpkey -algorithm ec -pkeyopt ec_paramgen_curve:prime256v1 -out " + d + "server.key") &&
           request("server", "127.0.0.1") && request("other-host", "elsewhere.example") &&
           sign("server", "ca", "server.pem") && sign("other-host", "ca", "other-host.pem") &&
           sign("server", "other-ca", "untrusted.pem");
    // The && chain stops at the first failed command and leaves ok false; the file names are
    // filled in even then.
    return c;
}

} // namespace

const TestCertificates& testCertificates() {
    static const TestCertificates certificates = makeCertificates();
    return certificates;
}
