// An sshd of the test's own on 127.0.0.1, with keys made for it, that a test can also stop in
// the middle of a study as a host that goes down.
#pragma once

#include <sys/types.h>

#include <string>

class SshServer {
  public:
    // Starts the daemon with its keys and configuration in FOLDER; returns why it could not,
    // or "" once it listens.
    std::string start(const std::string& folder);
    // Ends the daemon by its own pid and every session it serves, with what runs in them.
    void stop();
    // Stops (SIGSTOP) the daemon and the sshd process of each session, as a host that loses
    // its network without a reset: connections stay open and nothing answers.
    void freeze();
    // Whether a session of the daemon runs PROGRAM (an absolute path) right now.
    bool serves(const std::string& program) const;
    // The host line that reaches it, and one to a port of 127.0.0.1 where nothing listens.
    std::string login() const;
    std::string dead_login() const;
    std::string log() const;

  private:
    std::string folder_;
    int dead_port_ = 0;
    pid_t pid_ = -1;  // the daemon, started by the test itself; -1 when none runs
};
