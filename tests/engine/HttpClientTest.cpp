/*
 * Exercises the app's HTTP client against a scripted server on real sockets and threads. A request
 * is sent through app.Http(), the server answers from handlers on its own threads, and the reply
 * reaches the callback only while frames are stepped. Run() joins these steps for the tests that
 * need a reply; the waiting and cancelling tests drive Send, WaitForReply, Cancel and Step
 * themselves. Handlers write into locals of the test, which are read after the reply has come
 * back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/App.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"

namespace {

using engine::HttpRequest;
using engine::HttpResponse;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }

  // Steps frames until the request has answered, for at most a few real seconds.
  std::optional<HttpResponse> Run(HttpRequest req) {
    // Stays empty if no reply came in time, so callers check the result with ASSERT_TRUE before
    // reading it.
    std::optional<HttpResponse> got;
    std::thread::id callbackThread;
    app.Http().Send(std::move(req), [&](const HttpResponse& r) {
      got = r;
      callbackThread = std::this_thread::get_id();
    });
    // The limit is on the wall clock, because the reply travels in real time while each Step only
    // advances game time by 1/60 s.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!got && std::chrono::steady_clock::now() < deadline) app.Step(1.f / 60);
    if (got) {
      // Callbacks may touch game state without locks only if they run on the thread that steps the
      // frames, not on a network thread.
      EXPECT_EQ(callbackThread, std::this_thread::get_id());
    }
    return got;
  }

  // Members are destroyed in reverse order of declaration: first the App, then the server, then
  // the flag, and the directory last. Keep this order when adding members.
  testing_support::TempDir dir;
  // Lets held handlers finish; outlives the server, whose threads may still be reading it.
  std::atomic<bool> release{false};
  testing_support::ScriptedServer server;  // outlives the App, whose connections close first
  engine::App app{{.persistentDir = dir.Path()}};
};

TEST_F(HttpClientTest, GetSendsItsHeadersAndReadsReplyHeaders) {
  std::string seenOrder;
  // The handler is registered after SetUp has started the server, so a route only has to exist
  // before its request is sent.
  server.Routes().Get("/user/info", [&](const httplib::Request& req, httplib::Response& res) {
    for (auto& [k, v] : req.headers)
      if (k == "ts" || k == "nc" || k == "sg") seenOrder += k + "=" + v + ";";
    res.set_header("tk", "token-2");
    res.set_header("Date", "Tue, 22 Dec 2026 23:06:33 GMT");
    res.set_content(R"({"code":6000})", "application/json");
  });
  HttpRequest req;
  req.url = server.Url("/user/info?pn=a&v=1");
  req.headers = {{"Content-Type", "application/json;charset=utf-8"},
                 {"ts", "1700000000"},
                 {"nc", "123456"},
                 {"sg", "abc"}};
  auto res = Run(req);
  ASSERT_TRUE(res);
  EXPECT_TRUE(res->ok);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, R"({"code":6000})");
  // The server set "tk" and "Date"; asking for "TK" and "date" shows that the lookup ignores case.
  EXPECT_EQ(res->Header("TK"), "token-2");
  EXPECT_EQ(res->Header("date"), "Tue, 22 Dec 2026 23:06:33 GMT");
  EXPECT_TRUE(res->HasHeader("Content-Type"));
  EXPECT_EQ(seenOrder, "nc=123456;sg=abc;ts=1700000000;");  // all arrived (the server sorts them)
}

TEST_F(HttpClientTest, PostCarriesItsBodyAndContentType) {
  std::string body, type;
  server.Routes().Post("/login", [&](const httplib::Request& req, httplib::Response& res) {
    body = req.body;
    type = req.get_header_value("Content-Type");
    res.set_content("ok", "text/plain");
  });
  HttpRequest req;
  req.method = "POST";
  req.url = server.Url("/login");
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  // The body is already form-encoded and must arrive unchanged: decoding %26 on the way would turn
  // one field into two.
  req.body = "code=a%26b&x=1";
  auto res = Run(req);
  ASSERT_TRUE(res);
  EXPECT_TRUE(res->ok);
  EXPECT_EQ(body, "code=a%26b&x=1");
  EXPECT_EQ(type, "application/x-www-form-urlencoded");
}

TEST_F(HttpClientTest, ErrorStatusesTransportFailuresAndTimeouts) {
  server.Routes().Get("/broken",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  // Holds its reply until the test sets release, or for 5 s at most, so a test that stops early
  // cannot block the server's shutdown for good.
  server.Routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!release && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    res.set_content("late", "text/plain");
  });

  HttpRequest broken;
  broken.url = server.Url("/broken");
  auto r1 = Run(broken);
  ASSERT_TRUE(r1);
  // ok means that an HTTP reply came back, whatever its status; callers must look at status to
  // find a server error.
  EXPECT_TRUE(r1->ok);
  EXPECT_EQ(r1->status, 500);

  HttpRequest closed;
  // Port 1 on the loopback address is expected to have no listener, so the connection fails
  // without leaving the machine.
  closed.url = "http://127.0.0.1:1/nothing";
  auto r2 = Run(closed);
  ASSERT_TRUE(r2);
  EXPECT_FALSE(r2->ok);
  EXPECT_FALSE(r2->error.empty());

  HttpRequest slow;
  slow.url = server.Url("/slow");
  // Far below both the 5 s hold of the handler and the 5 s limit in Run, so the request's own
  // timeout is what ends it.
  slow.timeoutSeconds = 0.2;
  auto r3 = Run(slow);
  // Set before the assertion, since a failing ASSERT_TRUE leaves the test at once and the handler
  // would go on holding its thread.
  release = true;
  ASSERT_TRUE(r3);
  EXPECT_FALSE(r3->ok);
}

// The headless pacing waits for a reply this way: the wait ends when one is in, not at its end.
TEST_F(HttpClientTest, AWaitForAReplyEndsWhenOneIsInAndReportsNoneWithout) {
  server.Routes().Get("/quick", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("here", "text/plain");
  });
  // Nothing has been sent yet, so the wait runs out and returns false.
  EXPECT_FALSE(app.Http().WaitForReply(std::chrono::milliseconds(5)));
  HttpRequest quick;
  quick.url = server.Url("/quick");
  std::optional<HttpResponse> got;
  app.Http().Send(quick, [&](const HttpResponse& r) { got = r; });
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(app.Http().WaitForReply(std::chrono::seconds(60)));
  // Half of the 60 s allowed: a wait that slept for its whole length would fail here, while a slow
  // machine still passes.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
  EXPECT_FALSE(got);  // the callback runs in the next frame
  app.Step(1.f / 60);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->body, "here");
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBackAndOversizedRepliesFail) {
  server.Routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(4096, 'x'), "text/plain");
  });
  bool called = false;
  HttpRequest req;
  req.url = server.Url("/big");
  // No frame is stepped between Send and Cancel, so the callback has had no chance to run, however
  // fast the server answers.
  uint64_t id = app.Http().Send(req, [&](const HttpResponse&) { called = true; });
  app.Http().Cancel(id);
  // Gives a reply that slipped through some frames in which it would be delivered.
  app.StepSeconds(0.2f);
  EXPECT_FALSE(called);
  EXPECT_EQ(app.Http().InFlight(), 0u);

  // The body has 4096 bytes, so a limit of 1000 must turn the reply into a failure, which still
  // reaches the callback.
  req.maxResponseBytes = 1000;
  auto res = Run(req);
  ASSERT_TRUE(res);
  EXPECT_FALSE(res->ok);
}

}  // namespace
