// A test-only certificate authority with server certificates for the loopback servers, made with the
// openssl tool once per test binary; the files stay until the binary ends.
#pragma once

#include <string>

struct TestCertificates {
    bool ok = false; // false when the openssl tool is missing or failed
    std::string caFile;
    std::string certFile;          // for IP 127.0.0.1 and localhost, signed by the CA
    std::string keyFile;           // the key of every server certificate here
    std::string otherHostCertFile; // for another host name, signed by the CA
    std::string untrustedCertFile; // for 127.0.0.1, signed by a CA of its own that nobody trusts
};
const TestCertificates& testCertificates();
inline const char* const kNeedsOpenssl = "the openssl tool is needed to make the test certificates";
