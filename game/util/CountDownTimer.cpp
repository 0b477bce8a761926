/*
 * Tracks a time window and shows the time left in it, or the time elapsed, on a text label.
 * Register enters the timer in the TimerManager's list, and UpdateTimer then moves it between
 * waiting and running according to the time passed in. Callbacks mark registration, the opening of
 * the window and its end. The label is rewritten on updates while the window is open, using a
 * small format language that FormatSpan interprets.
 */
#include "game/util/CountDownTimer.h"

#include <cstdio>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/Renderables.h"
#include "game/util/TimerManager.h"

namespace com::vemora::toolbox {

void CountDownTimer::Awake() {
  // Gives the window a defined, zero-length start value until Register sets real times.
  startTime = GetApp().Now();
  endTime = startTime;
}

void CountDownTimer::OnDestroy() {
  // A removed label must not stay in the manager's list.
  if (TimerManager::instance) TimerManager::instance->RemoveTimer(this);
}

void CountDownTimer::Register(DateTime start, DateTime end, bool isLongFormat) {
  startTime = start;
  endTime = end;
  // The short format has no hours, so 3,725 seconds would show as "02:05". A long format leaves
  // defaultFormat as it stands, including a short one set by an earlier call.
  if (!isLongFormat) defaultFormat = "mm':'ss";
  Register();
}

void CountDownTimer::Register() {
  // Without a manager nothing happens at all: the label is not cleared and the init callback is
  // not called.
  if (!TimerManager::instance) return;
  timeText = GetObject().GetComponent<engine::Text>();
  if (timeText) timeText->text.clear();
  // Runs before the timer joins the list, so the callback can still adjust times or format ahead
  // of the first update.
  if (OnInitCallback) OnInitCallback(this);
  TimerManager::instance->AddTimer(this);
}

void CountDownTimer::UpdateTimer(DateTime now) {
  if (isRunning) {
    if (now >= endTime) {
      // The state is settled before the callback runs, so the callback sees a stopped timer. The
      // label is not redrawn here and keeps its last text unless the callback changes it.
      isRunning = false;
      closedAt_ = now;
      if (OnEndCallback) OnEndCallback(this);
    } else {
      UpdateLabel(now);
    }
  } else if (startTime <= now && now <= endTime) {
    // The window is [start, end], but a timer that closed at its end does not open again while
    // the clock reads that same instant (several fixed steps of one frame see one server
    // time); moving the end past now opens it again.
    if (closedAt_ && *closedAt_ == now && now >= endTime) return;
    isRunning = true;
    // Comes before the first label update, so changes made by the callback already show in it.
    if (OnBeginCallback) OnBeginCallback(this);
    UpdateLabel(now);
  }
}

void CountDownTimer::UpdateLabel(DateTime now) {
  if (!timeText) return;
  auto span = isCountDown ? endTime - now : now - startTime;
  timeText->text =
      FormatSpan(std::chrono::duration_cast<std::chrono::nanoseconds>(span), defaultFormat);
}

// Works on the size of the span and drops its sign and any fraction of a second. 90,061 seconds
// split into 1 day, 1 hour, 1 minute and 1 second, so "d'.'hh':'mm" gives "1.01:01".
std::string CountDownTimer::FormatSpan(std::chrono::nanoseconds span, const std::string& format) {
  using namespace std::chrono;
  if (span < nanoseconds::zero()) span = -span;
  const int64_t totalSeconds = duration_cast<seconds>(span).count();  // truncated
  const int64_t parts[] = {totalSeconds / 86400, (totalSeconds / 3600) % 24,
                           (totalSeconds / 60) % 60, totalSeconds % 60};
  std::string out;
  size_t i = 0;
  auto put = [&](int64_t value, size_t width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", static_cast<int>(width),
                  static_cast<long long>(value));
    out += buf;
  };
  while (i < format.size()) {
    char c = format[i];
    // Counts repeats of the same letter. For days the run is the minimum width; for the other
    // units two or more letters mean two digits.
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    switch (c) {
      case 'd':
        put(parts[0], run);
        i += run;
        break;
      case 'h':
        put(parts[1], run >= 2 ? 2 : 1);
        i += run;
        break;
      case 'm':
        put(parts[2], run >= 2 ? 2 : 1);
        i += run;
        break;
      case 's':
        put(parts[3], run >= 2 ? 2 : 1);
        i += run;
        break;
      case '\'':
      case '"': {
        size_t close = format.find(c, i + 1);
        // A quote that is never closed takes the rest of the format as literal text.
        if (close == std::string::npos) close = format.size();
        out.append(format, i + 1, close - i - 1);
        i = close + 1;
        break;
      }
      case '\\':
        if (i + 1 < format.size()) out += format[i + 1];
        // Skips the escaped character too, so a letter such as 'd' after a backslash is printed
        // and not read as a unit.
        i += 2;
        break;
      default:
        out += c;
        ++i;
        break;
    }
  }
  return out;
}

}  // namespace com::vemora::toolbox
