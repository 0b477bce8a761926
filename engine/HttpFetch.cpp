/*
 * Sends the request, then waits across frames until the client's callback fills a shared result. A
 * local guard cancels the request if the routine is destroyed before that.
 */
#include "engine/HttpFetch.h"

#include <memory>
#include <optional>

#include "engine/App.h"

namespace engine {

namespace {
struct PendingRequest {
  uint64_t id = 0;
  ~PendingRequest() {
    if (id && App::Current()) App::Current()->Http().Cancel(id);
  }
};
}  // namespace

Routine HttpFetch(HttpRequest request, HttpResponse* out) {
  auto done = std::make_shared<std::optional<HttpResponse>>();
  PendingRequest pending;
  pending.id = App::Current()->Http().Send(std::move(request),
                                           [done](HttpResponse& r) { *done = std::move(r); });
  co_await WaitUntil([done] { return done->has_value(); });
  // Zero disarms the guard, as nothing is left to cancel.
  pending.id = 0;
  *out = std::move(**done);
}

}  // namespace engine
