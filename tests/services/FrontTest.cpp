// The HTTP front under clients that hold connections or send slowly: neither starves honest
// requests, and a header that does not finish in time loses its connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ServicesFixture.h"

namespace servicestest {
namespace {

// A raw TCP connection to the services, closed when it goes.
class RawSocket {
 public:
  explicit RawSocket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ =
        fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool Connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Reads until the peer closes, at most boundSeconds; true when it closed in that time.
  bool ClosedByPeerWithin(int boundSeconds, std::string& received) {
    timeval timeout{boundSeconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char buffer[4096];
    while (true) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      if (n < 0) return false;  // the bound passed with the connection still open
      received.append(buffer, static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

class FrontTest : public ServicesFixture {
 protected:
  void EditOptions(services::ServicesOptions& options) override {
    options.limits.headerTimeout = std::chrono::milliseconds(300);
  }
};

// The shipped time-outs: nothing held here runs out while the connections are counted.
class FrontHeldTest : public ServicesFixture {};

TEST_F(FrontHeldTest, TwoHundredHeldConnectionsDoNotStarveTheNextRequest) {
  auto client = SignedIn("patient");
  std::vector<std::unique_ptr<RawSocket>> held;
  for (int i = 0; i < 200; ++i) {
    held.push_back(std::make_unique<RawSocket>(server_->Port()));
    ASSERT_TRUE(held.back()->Connected()) << i;
  }
  // Half of them idle, half in the middle of a header.
  for (int i = 0; i < 200; i += 2) ASSERT_TRUE(held[static_cast<size_t>(i)]->Send("GET /acc"));
  HttpResult r = client->Get("/account/info");
  EXPECT_EQ(r.Code(), 6000) << r.body;
  EXPECT_EQ(client->Raw("GET", "/zh_android/update.json").status, 200);
  // The I/O loops take the accepted connections in on their own threads, so the count catches
  // up with what the kernel accepted a moment later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server_->Connections() < 200u && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_GE(server_->Connections(), 200u) << "the idle ones are still open";
}

TEST_F(FrontTest, AHeaderThatDoesNotFinishInTimeLosesItsConnection) {
  RawSocket slow(server_->Port());
  ASSERT_TRUE(slow.Connected());
  ASSERT_TRUE(slow.Send("GET /zh_android/update.json HTTP/1.1\r\nHost: x\r\n"));
  std::string received;
  EXPECT_TRUE(slow.ClosedByPeerWithin(10, received)) << "still open after the header time-out";
  EXPECT_EQ(received, "") << "nothing is answered to half a header";

  // A whole request on a fresh connection is answered, and Connection: close is honoured.
  RawSocket quick(server_->Port());
  ASSERT_TRUE(
      quick.Send("GET /zh_android/update.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  ASSERT_TRUE(quick.ClosedByPeerWithin(10, received));
  EXPECT_EQ(received.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << received;
}

TEST_F(FrontTest, ARequestThatDoesNotParseIsAnsweredAndClosed) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"not HTTP", "HELLO\r\n\r\n", "HTTP/1.1 400"},
      {"header over 16 KiB", "GET / HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n",
       "HTTP/1.1 400"},
      {"form body over 8 KiB",
       "POST /login HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 9000\r\n\r\n",
       "HTTP/1.1 413"},
  };
  for (const Case& c : cases) {
    RawSocket s(server_->Port());
    ASSERT_TRUE(s.Send(c.bytes)) << c.name;
    std::string received;
    EXPECT_TRUE(s.ClosedByPeerWithin(10, received)) << c.name;
    EXPECT_EQ(received.rfind(c.status, 0), 0u) << c.name << ": " << received;
  }
}

}  // namespace
}  // namespace servicestest
