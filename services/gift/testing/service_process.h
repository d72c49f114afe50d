#pragma once

#include <sys/types.h>

#include <filesystem>

namespace verdany {

// The service program running as a child process with a configuration file, its output in a log file.
class ServiceProcess {
public:
    // Starts `program --config <config>` and waits until it says which port it listens on; throws
    // std::runtime_error when it does not within 60 s.
    ServiceProcess(const std::filesystem::path& program, const std::filesystem::path& config,
                   const std::filesystem::path& log);
    // Kills the process when it still runs.
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }

    // SIGKILL, as a power cut or the out-of-memory killer would end it, and waits for the end.
    void kill();

    // SIGTERM and waits; its exit status.
    int stop();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace verdany
