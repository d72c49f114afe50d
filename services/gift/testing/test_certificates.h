#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace verdany {

// A throw-away certificate authority and a server certificate it signed for "localhost" and 127.0.0.1,
// made with the openssl program, so that tests and the load tool speak real TLS with verification.
struct TestCertificates {
    std::filesystem::path authority;    // the CA's certificate, for the clients
    std::filesystem::path certificate;  // the server's
    std::filesystem::path privateKey;   // the server's
};

// Makes the three files in `folder` (created); throws std::runtime_error when openssl fails.
TestCertificates makeTestCertificates(const std::filesystem::path& folder);

// Runs `argv` (no shell) and waits; its exit status, or -1 when it could not start.
int runProgram(const std::vector<std::string>& argv);

}  // namespace verdany
