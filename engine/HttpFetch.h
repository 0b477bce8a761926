// A routine that sends one HTTP request and waits for its reply, frame by frame. Dropping the
// routine (its host destroyed, its routines stopped) cancels the request.
#pragma once

#include "engine/HttpClient.h"
#include "engine/Routine.h"

namespace engine {

// Sends `request` with the current App's client; the reply lands in *out when the routine ends.
Routine HttpFetch(HttpRequest request, HttpResponse* out);

}  // namespace engine
