// The packaged goal lists of the task panel: the "Task" resource (the five daily goals) and the
// "Achieve" resource (the five achievements, each a ladder of targets). Members are the JSON
// member names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/util/JsonFields.h"

// A daily goal: its number (what it measures), the title shown and the target.
struct TaskItem {
  int32_t index = 0;
  std::string title;
  int32_t completeNum = 0;
  int32_t state = 0;  // not used
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("index", self.index);
    field("title", self.title);
    field("completeNum", self.completeNum);
    field("state", self.state);
  }
};

// An achievement: its number, the title whose every "x" stands for the current target, and the
// ladder of targets.
struct AchieveItem {
  int32_t index = 0;
  std::string title;
  std::vector<int32_t> completeNum;
  int32_t state = 0;  // not used
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("index", self.index);
    field("title", self.title);
    field("completeNum", self.completeNum);
    field("state", self.state);
  }
};

// The "Task" resource.
struct TaskJsonList {
  std::vector<TaskItem> TaskJson;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("TaskJson", self.TaskJson);
  }
};

// The "Achieve" resource.
struct AchieveJsonList {
  std::vector<AchieveItem> AchieveJson;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("AchieveJson", self.AchieveJson);
  }
};
