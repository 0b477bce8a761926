/*
 * Tests the object tree and what a frame does with it: component lifecycle, activity, world
 * positions, deferred destruction, end-of-frame calls and messages. Most changes are asked for
 * between steps and observed after app.Step, through a shared log that components append to, so
 * the tests check order as well as effect. AddComponent runs Awake at once, while Start waits for
 * a frame; this leaves room to set a component's fields in between. The last tests cover static
 * pointers cleared with the App and the seeded random generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/App.h"
#include "support/TempDir.h"

namespace {

using engine::App;

// Writes its lifecycle calls to a log it does not own. Set log before the next Step, as Start,
// Update and OnDestroy use the pointer unchecked.
struct Recorder : engine::Component {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void Start() override { log->push_back(tag + " start"); }
  void Update() override { log->push_back(tag + " update"); }
  void OnDestroy() override { log->push_back(tag + " destroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::vector<std::string> log;  // outlives the App, whose teardown still reports OnDestroy
  App app{{.persistentDir = dir.Path()}};
};

TEST_F(SceneTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  engine::Object* root = app.CreateObject("map1");
  for (int i = 0; i < 3; ++i) root->CreateChild("floor");
  // Going up by index works only because children stay in place until the frame ends; removal at
  // once would shift them and skip the second one.
  for (size_t i = 0; i < root->ChildCount(); ++i) app.Destroy(root->Child(i));
  // Within the frame the parent still reports its children.
  EXPECT_EQ(root->ChildCount(), 3u);
  EXPECT_TRUE(root->Child(0)->IsDestroyed());
  app.Step(0.016f);
  EXPECT_EQ(root->ChildCount(), 0u);
}

TEST_F(SceneTest, LifecycleRunsStartBeforeUpdateAndOnDestroyOnRemoval) {
  auto& r = app.CreateObject("a")->AddComponent<Recorder>();
  r.log = &log;
  r.tag = "a";
  app.Step(0.016f);
  app.Step(0.016f);
  app.Destroy(&r.GetObject());
  app.Step(0.016f);
  // There is no third update: an object destroyed before a frame is not updated in that frame,
  // only removed.
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a update", "a update", "a destroy"}));
}

TEST_F(SceneTest, InactiveObjectsAreNotUpdatedNorFound) {
  engine::Object* parent = app.CreateObject("parent");
  engine::Object* child = parent->CreateChild("child");
  auto& r = child->AddComponent<Recorder>();
  r.log = &log;
  r.tag = "c";
  parent->SetActive(false);
  app.Step(0.016f);
  // Not even Start has run, as it too waits until the object is active in the hierarchy.
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_EQ(app.Find("child"), nullptr);
  parent->SetActive(true);
  EXPECT_EQ(app.Find("child"), child);
}

TEST_F(SceneTest, WorldPositionFollowsParentPositionAndScale) {
  engine::Object* root = app.CreateObject("root");
  root->localPosition = {1, 0, 0};
  root->localScale = {2, 2, 2};
  engine::Object* child = root->CreateChild("child");
  child->localPosition = {0.5f, 0, -1};
  // The local position is scaled and then shifted by the parent: x is 1 + 2 * 0.5 = 2 and z is 0 +
  // 2 * -1 = -2.
  EXPECT_EQ(child->WorldPosition(), (engine::Vec3{2, 0, -2}));
  child->SetWorldPosition({3, 0, 0});
  // The inverse of the above: (3 - 1) / 2 = 1 on x.
  EXPECT_EQ(child->localPosition, (engine::Vec3{1, 0, 0}));
}

// A frame passes over objects with nothing to run; whatever brings work back is run again.
TEST_F(SceneTest, AQuietSubtreeRunsAgainWhenAComponentAChildOrAShownChildBringsWork) {
  engine::Object* panel = app.CreateObject("panel");
  // A plain Component overrides nothing, so these labels give a frame no work to do.
  for (int i = 0; i < 3; ++i) panel->CreateChild("label")->AddComponent<engine::Component>();
  engine::Object* hidden = panel->CreateChild("hidden");
  hidden->SetActive(false);
  // Set while the object is still hidden, because Start runs as soon as it is shown and stepped.
  hidden->AddComponent<Recorder>().log = &log;
  hidden->GetComponent<Recorder>()->tag = "hidden";
  app.StepSeconds(0.1f);  // quiet by now
  ASSERT_TRUE(log.empty());

  auto& added = panel->Child(1)->AddComponent<Recorder>();
  added.log = &log;
  added.tag = "added";
  app.Step(0.016f);
  auto& child = panel->Child(2)->CreateChild("new")->AddComponent<Recorder>();
  child.log = &log;
  child.tag = "child";
  app.Step(0.016f);
  hidden->SetActive(true);
  app.Step(0.016f);
  // Within a frame, the new Start comes before the updates. Updates follow the tree, not the order
  // of creation: hidden got its component first but is updated last, being the last child of the
  // panel.
  EXPECT_EQ(log,
            (std::vector<std::string>{"added start", "added update",  // frame 1
                                      "child start", "added update", "child update", "hidden start",
                                      "added update", "child update", "hidden update"}));
}

TEST_F(SceneTest, ObjectsDestroyedInsideADestroyedOneGoWithItOnce) {
  engine::Object* board = app.CreateObject("board");
  engine::Object* row = board->CreateChild("row");
  auto& cell = row->CreateChild("cell")->AddComponent<Recorder>();
  cell.log = &log;
  cell.tag = "cell";
  auto& other = app.CreateObject("other")->AddComponent<Recorder>();
  other.log = &log;
  other.tag = "other";
  // The cell is asked for by itself and is also inside the board destroyed below, with an
  // unrelated object in between; its OnDestroy must still run only once.
  app.Destroy(row->Child(0));
  app.Destroy(&other.GetObject());
  app.Destroy(board);
  app.Step(0.016f);
  // An object destroyed by the removal of the one it is in goes with it, once.
  struct Sweeper : engine::Component {
    engine::Object* inside = nullptr;
    // Runs while the box is being removed, so it asks to destroy a child that is already going
    // away with its parent.
    void OnDestroy() override { GetApp().Destroy(inside); }
  };
  engine::Object* box = app.CreateObject("box");
  auto& item = box->CreateChild("item")->AddComponent<Recorder>();
  item.log = &log;
  item.tag = "item";
  box->AddComponent<Sweeper>().inside = &item.GetObject();
  app.Destroy(box);
  app.Step(0.016f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "item destroy"), 1);
  EXPECT_EQ(app.Find("box"), nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "cell destroy"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "other destroy"), 1);
  EXPECT_EQ(app.Find("board"), nullptr);
  EXPECT_EQ(app.Find("other"), nullptr);
}

TEST_F(SceneTest, CallsAskedForTheEndOfTheFrameRunThereOnceOrAtOnceOutsideAFrame) {
  struct Saver : engine::Component {
    std::vector<std::string>* log = nullptr;
    bool asked = false;
    void Update() override {
      // std::exchange returns the old value, so only the first Update asks for the call.
      if (!std::exchange(asked, true))
        GetApp().AtEndOfFrame([this] {
          log->push_back("sent");
          // Asked for while the end-of-frame calls are running; it still runs in this same frame,
          // after the one that asked.
          GetApp().AtEndOfFrame([this] { log->push_back("after it"); });
        });
      log->push_back("update");
    }
  };
  auto& saver = app.CreateObject("saver")->AddComponent<Saver>();
  saver.log = &log;
  app.Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "sent", "after it"}));
  app.AtEndOfFrame([this] { log.push_back("outside"); });
  // No Step follows: outside a frame there is no end to wait for, so the call has run before
  // AtEndOfFrame returns.
  EXPECT_EQ(log.back(), "outside");
}

struct Listener : engine::Component {
  std::vector<std::string> got;
  void Awake() override {
    RegisterMessage("Callback", [this](const std::string& text) { got.push_back(text); });
  }
};

TEST_F(SceneTest, MessagesToNamedObjectsArriveAtTheNextFrameInOrder) {
  auto& l = app.CreateObject("AdsManager")->AddComponent<Listener>();
  app.SendMessage("AdsManager", "Callback", "INIT_SUCCEED");
  app.SendMessage("AdsManager", "Callback", "REWARD_COMPLETE");
  // No object has this name; the message is dropped and does not disturb the two before it.
  app.SendMessage("Nobody", "Callback", "lost");
  EXPECT_TRUE(l.got.empty());
  app.Step(0.016f);
  EXPECT_EQ(l.got, (std::vector<std::string>{"INIT_SUCCEED", "REWARD_COMPLETE"}));
}

struct Singleton : engine::Component {
  static Singleton* inst;
  void Awake() override {
    if (!inst) {
      inst = this;
      // Hands over the static pointer to be reset when the App is torn down; otherwise it would
      // still point to the destroyed component when the next App starts, and Awake would refuse
      // the new instance.
      GetApp().ClearOnTeardown(inst);
    }
  }
};
Singleton* Singleton::inst = nullptr;

TEST(AppTeardown, ClearsEveryRegisteredStaticInstance) {
  testing_support::TempDir dir;
  {
    App app({.persistentDir = dir.Path()});
    app.CreateObject("s")->AddComponent<Singleton>();
    // Holds without a Step, since Awake runs inside AddComponent.
    ASSERT_NE(Singleton::inst, nullptr);
  }
  EXPECT_EQ(Singleton::inst, nullptr);
  EXPECT_EQ(App::Current(), nullptr);
}

TEST(AppRandom, SameSeedSameSequenceAndRangesStayInBounds) {
  engine::Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    // The upper bound is excluded, so the results are 3 to 8. Both generators must be called
    // equally often to stay in step.
    int x = a.Range(3, 9);
    EXPECT_EQ(x, b.Range(3, 9));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 9);
  }
  // An empty range returns its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
