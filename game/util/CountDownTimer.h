// A countdown (or count-up) label: shows the time left in, or passed since the start of, a
// window of date-times on the text label of its object, driven by the TimerManager.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"

namespace engine {
class Text;
}

namespace com::vemora::toolbox {

class CountDownTimer : public engine::Component {
 public:
  using DateTime = std::chrono::system_clock::time_point;
  using Callback = std::function<void(CountDownTimer*)>;

  void Awake() override;
  void OnDestroy() override;

  // Sets the window; the short format shows minutes and seconds only. Then Register().
  void Register(DateTime start, DateTime end, bool isLongFormat);
  // Binds the label of this object, empties it, calls OnInitCallback and joins the manager.
  // Does nothing without a TimerManager.
  void Register();
  // One step of the window [startTime, endTime]: opens it, shows the span, or closes it.
  void UpdateTimer(DateTime now);

  // A span in a format of "hh", "mm", "ss" (also "h", "m", "s", "d"), quoted literals ("':'")
  // and "\x" escapes; hours run 0..23, days are not part of "hh".
  static std::string FormatSpan(std::chrono::nanoseconds span, const std::string& format);

  DateTime startTime{};
  DateTime endTime{};
  bool isCountDown = true;
  std::string defaultFormat = "hh':'mm':'ss";
  Callback OnInitCallback;
  Callback OnBeginCallback;
  Callback OnEndCallback;
  engine::Text* timeText = nullptr;
  bool isRunning = false;

 private:
  void UpdateLabel(DateTime now);
  // The instant the window last closed.
  std::optional<DateTime> closedAt_;
};

}  // namespace com::vemora::toolbox
