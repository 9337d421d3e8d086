// A real rigctld with Hamlib's dummy rig (which keeps its PTT state when
// told to, -P RIG) on a free port of this machine, started for one test and
// stopped with it. The test asks it for its PTT state itself, on a
// connection of its own, as any rigctl client would. Tests that start one
// share the ctest resource lock "rigctld", so two never race for one port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace glacitype {

class Rigctld {
 public:
  Rigctld() {
    // Another program may take the free port first: then this rigctld
    // exits, and another port is tried.
    for (int attempt = 0; attempt < 5 && !Start(); ++attempt) {}
  }
  ~Rigctld() { Kill(); }
  Rigctld(const Rigctld&) = delete;
  Rigctld& operator=(const Rigctld&) = delete;

  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Answers() const { return Ptt() >= 0; }
  // The rig's PTT as rigctld reports it ("t"): 0 or 1; -1 when it does not answer.
  int Ptt() const {
    const std::string reply = Ask("t\n");
    return reply == "0\n" ? 0 : reply == "1\n" ? 1 : -1;
  }
  // A set command ("F 137500\n"): true when rigctld took it (RPRT 0).
  bool Send(const char* command) const { return Ask(command) == "RPRT 0\n"; }

 private:
  bool Start() {
    port_ = FreePort();
    pid_ = ::fork();
    if (pid_ == 0) {
      // It dies with the test, however the test ends, and holds none of
      // the test's output pipes, which ctest waits on.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      const std::string port = std::to_string(port_);
      ::execlp("rigctld", "rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", port.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Bounded: rigctld listens within a few milliseconds.
    for (int i = 0; i < 500; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) break;
      if (Answers()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
    return false;
  }

  static int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }

  // rigctld resets a connection that comes while it is still finishing with
  // the one before (about one in fifteen, back to back): each question
  // leaves it a few milliseconds after its answer, and is asked up to
  // three times. The answer as it came; empty when there was none.
  std::string Ask(const char* command) const {
    std::string reply;
    for (int attempt = 0; attempt < 3 && reply.empty(); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      reply = AskOnce(command);
    }
    return reply;
  }

  std::string AskOnce(const char* command) const {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char reply[64] = {};
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::write(s, command, std::char_traits<char>::length(command)) > 0 &&
        ::read(s, reply, sizeof reply - 1) < 0)
      reply[0] = 0;
    ::close(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return reply;
  }

  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace glacitype
