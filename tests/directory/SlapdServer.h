#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A throw-away OpenLDAP server on loopback for the directory tests: its own folder, the tests'
// certificate authority and server certificate for 127.0.0.1 (made once per build), a
// configuration file, the test schema and the people fixture loaded with slapadd; plain LDAP on
// one port of 127.0.0.1 and LDAP over TLS on another, served on 127.0.0.1 and on 127.0.0.2 (an
// address the certificate does not name). The system's slapd service is not involved. Stopped (and
// its folder removed) by Stop or the destructor.
class SlapdServer {
public:
    static constexpr const char* kBase = "dc=example,dc=test";
    static constexpr const char* kReader = "cn=reader,dc=example,dc=test";
    static constexpr const char* kReaderPassword = "readerpw";

    SlapdServer();
    ~SlapdServer();
    SlapdServer(const SlapdServer&) = delete;
    SlapdServer& operator=(const SlapdServer&) = delete;

    // False with a reason when the server could not be made ready.
    bool Start(std::string& error);
    void Stop();

    int PlainPort() const { return plainPort_; }
    int TlsPort() const { return tlsPort_; }
    // The test authority that signed the server's certificate.
    const std::string& CaFile() const { return caFile_; }

    // Runs a program (no shell) with its output in logFile; its exit status, -1 when it did not
    // start.
    static int Run(const std::vector<std::string>& argv, const std::string& logFile);

private:
    bool WriteConfiguration(std::string& error);
    bool WaitUntilListening(std::string& error);

    std::string folder_;
    std::string caFile_;
    int plainPort_ = 0;
    int tlsPort_ = 0;
    pid_t pid_ = -1;
};
