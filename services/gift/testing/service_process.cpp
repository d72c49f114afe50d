/*
 * Starts the service as a child process, learns its port by reading the log again and again, and
 * ends it by signal. `pid_` is positive only while there is a child still to be waited for;
 * whoever collects its end sets it to -1, so a later `kill` or the destructor cannot signal a
 * process that has since received the same number.
 */
#include "gift/testing/service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace verdany {

ServiceProcess::ServiceProcess(const std::filesystem::path& program, const std::filesystem::path& config,
                               const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating removes a port line left by an earlier run. Standard error is then duplicated
    // from the already redirected output, so the order matters.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {program.string(), "--config", config.string()};
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn is
    // done.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int started = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) throw std::runtime_error("service not started");
    const std::string marker = "in ascolto sulla porta ";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        const auto at = text.str().find(marker);
        if (at != std::string::npos) {
            // If the marker is in the log but no digits follow yet, this gives 0 and the next
            // round reads again.
            port_ = std::atoi(text.str().c_str() + at + marker.size());
            if (port_ > 0) return;
        }
        int status = 0;
        // Checks without blocking whether the child has ended, so a failed start is reported at
        // once with its log instead of after the full minute.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("service ended at start: " + text.str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The destructor will not run after a throw, so the child is ended here.
    kill();
    throw std::runtime_error("service gave no port");
}

ServiceProcess::~ServiceProcess() {
    if (pid_ > 0) kill();
}

void ServiceProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

int ServiceProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // An exit with code 3 gives 3; death by a signal gives -1, as does a call with no child.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace verdany
