/*
 * Creates a throwaway certificate authority and a server certificate signed by it, by running the
 * openssl command line tool once per step. `runProgram` starts a program, waits for it and returns
 * its exit code; `makeTestCertificates` feeds it the steps in order and stops at the first that
 * fails.
 */
#include "gift/testing/test_certificates.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace verdany {

int runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The spawn call wants non-const pointers but does not change the texts; they stay valid
    // because `argv` outlives the call.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both outputs are discarded, so the exit code is all a caller learns about a failure.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child still runs, so only other errors give
        // up.
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TestCertificates makeTestCertificates(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto at = [&](const char* name) { return (folder / name).string(); };
    {
        // The inner scope closes the stream, so the text is on disk before openssl reads it.
        std::ofstream extensions(at("server.ext"));
        // Clients check the server as "localhost", so that name has to be among the alternative
        // names.
        extensions << "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                      "basicConstraints=CA:FALSE\n"
                      "keyUsage=critical,digitalSignature\n"
                      "extendedKeyUsage=serverAuth\n";
    }
    // Each step needs files from earlier ones: the first makes the authority's key and
    // certificate, the second the server's key and signing request, the third signs that request
    // with the authority. `-nodes` leaves the keys unencrypted, so no passphrase is asked for.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl",
         "req",
         "-x509",
         "-newkey",
         "ec",
         "-pkeyopt",
         "ec_paramgen_curve:prime256v1",
         "-nodes",
         "-keyout",
         at("ca.key"),
         "-out",
         at("ca.pem"),
         "-days",
         "2",
         "-subj",
         "/CN=Verdany test CA",
         "-addext",
         "basicConstraints=critical,CA:TRUE",
         "-addext",
         "keyUsage=critical,keyCertSign"},
        {"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", at("server.key"), "-out", at("server.csr"), "-subj", "/CN=localhost"},
        {"openssl", "x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"),
         "-CAcreateserial", "-out", at("server.pem"), "-days", "2", "-extfile", at("server.ext")},
    };
    for (const auto& step : steps) {
        // The second word names the failed step, as in "openssl x509 failed".
        if (runProgram(step) != 0) throw std::runtime_error("openssl " + step[1] + " failed");
    }
    return {.authority = at("ca.pem"), .certificate = at("server.pem"), .privateKey = at("server.key")};
}

}  // namespace verdany
