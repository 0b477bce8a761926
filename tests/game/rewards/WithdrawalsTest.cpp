// The withdrawal records on the shipped layout against a scripted game server: opening at page
// one with the busy overlay, the rows of a page, the page text and buttons, paging and closing.
#include <gtest/gtest.h>

#include "PurseWorld.h"
#include "engine/ui/Button.h"

namespace {

using purse_test::Json;
using purse_test::PurseWorld;

// Row 0 alone carries 0.3 and 提现成功, which lets a test tell the first row from the rest. Row k gets
// the time 10:0k, so the text stays a normal time for up to ten rows. The current, pages and total
// values are passed through as given and are not derived from rows.
Json Page(int rows, int current, int pages, int total) {
  Json records = Json::array();
  for (int k = 0; k < rows; ++k)
    records.push_back({{"bizDate", "2026-06-15"},
                       {"cashAmount", k == 0 ? 0.3 : 1.0},
                       {"transferStatusDesc", "已到账"},
                       {"remark", k == 0 ? "提现成功" : "审核中"},
                       {"dateTimes", "2026-06-15 10:0" + std::to_string(k) + ":00"}});
  return {
      {"records", records}, {"size", 5}, {"current", current}, {"pages", pages}, {"total", total}};
}

bool Enabled(PurseWorld& w, const std::string& button) {
  return w.Get<engine::ui::Button>(button)->interactable;
}

TEST(Withdrawals, OpeningAsksForPageOneAndShowsItsRows) {
  PurseWorld w;
  // The answer is scripted before the panel opens, because opening it is what sends the request.
  w.server->Answer("/account/withdraw/list", 6000, Page(2, 1, 1, 2));
  w.records->InitWithdrawalsUI();
  // These three checks run before Settle, while the reply is still outstanding; the overlay has to
  // be gone again once it has been handled.
  EXPECT_TRUE(w.Shown("loadUI"));
  EXPECT_TRUE(w.Registered("withdrawsUI"));
  EXPECT_TRUE(w.InPlaces("withdraw_record"));
  ASSERT_TRUE(w.Settle());
  EXPECT_FALSE(w.Shown("loadUI"));
  const auto asked = w.server->Requests("/account/withdraw/list");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].params.at("page"), "1");
  EXPECT_EQ(asked[0].params.at("size"), "5");
  EXPECT_EQ(w.Label("item0/stateText"), "状态:提现成功");
  EXPECT_EQ(w.Label("item0/timeText"), "2026-06-15 10:00:00");
  EXPECT_EQ(w.Label("item0/amountText"), "0.3元");
  EXPECT_EQ(w.Label("item1/stateText"), "状态:审核中");
  // The amount 1.0 is written without decimals, while 0.3 in the row above keeps its fraction.
  EXPECT_EQ(w.Label("item1/amountText"), "1元");
  for (const char* hidden : {"item2", "item3", "item4", "emptyText"})
    EXPECT_FALSE(w.Shown(hidden)) << hidden;
  EXPECT_EQ(w.Label("pageText"), "1/1");
  // The whole list of reports is compared, so a second report of the figure fails the test just as
  // a wrong value does.
  EXPECT_EQ(w.Reported("withdraw_totaltimes"), (std::vector<Json>{2}));

  w.Tap("withdrawsUI/closeBtn");
  EXPECT_FALSE(w.Shown("withdrawsUI"));
  EXPECT_FALSE(w.Registered("withdrawsUI"));
  EXPECT_FALSE(w.InPlaces("withdraw_record"));
}

TEST(Withdrawals, NoWithdrawalsShowZeroOfZeroWithBothButtonsOff) {
  PurseWorld w;
  // The reply says current 1 of 0 pages, and the panel has to write 0/0 rather than 1/0.
  w.server->Answer("/account/withdraw/list", 6000, Page(0, 1, 0, 0));
  w.records->InitWithdrawalsUI();
  ASSERT_TRUE(w.Settle());
  EXPECT_EQ(w.Label("pageText"), "0/0");
  EXPECT_FALSE(Enabled(w, "preBtn"));
  EXPECT_FALSE(Enabled(w, "nextBtn"));
  EXPECT_TRUE(w.Shown("emptyText"));
  EXPECT_FALSE(w.Shown("item0"));
  EXPECT_EQ(w.Reported("withdraw_totaltimes"), (std::vector<Json>{0}));
}

TEST(Withdrawals, PageButtonsFollowThePageAndEveryPressAsksAgain) {
  struct Step {
    const char* press;  // null: the opening
    int pageAsked;
    const char* text;
    bool pre, next;
  };
  // Three pages; the server's page follows the request, pressing beyond either end asks for
  // the same page again.
  const Step steps[] = {
      {nullptr, 1, "1/3", false, true},   {"nextBtn", 2, "2/3", true, true},
      {"nextBtn", 3, "3/3", true, false}, {"preBtn", 2, "2/3", true, true},
      {"preBtn", 1, "1/3", false, true},
  };
  PurseWorld w;
  // Counts the requests of the whole test, since the server's list keeps growing; it goes up by
  // exactly one per step.
  size_t asked = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.press ? s.press : "open");
    w.server->Answer("/account/withdraw/list", 6000,
                     Page(s.pageAsked == 3 ? 1 : 5, s.pageAsked, 3, 11));
    if (s.press)
      w.Tap(s.press);
    else
      w.records->InitWithdrawalsUI();
    ASSERT_TRUE(w.Settle());
    const auto requests = w.server->Requests("/account/withdraw/list");
    ASSERT_EQ(requests.size(), ++asked);
    EXPECT_EQ(requests.back().params.at("page"), std::to_string(s.pageAsked));
    EXPECT_EQ(w.Label("pageText"), s.text);
    EXPECT_EQ(Enabled(w, "preBtn"), s.pre);
    EXPECT_EQ(Enabled(w, "nextBtn"), s.next);
    // Eleven records at five a page fill the pages with 5, 5 and 1 rows, so the fifth row is
    // hidden on page 3 only.
    EXPECT_EQ(w.Shown("item4"), s.pageAsked != 3);
  }
  // A press the button does not take still asks for the page (here straight through the
  // handlers: the disabled button itself takes no tap).
  w.records->OnClickPre();
  ASSERT_TRUE(w.Settle());
  // The panel already stands at page 1, so going back asks for page 1 again and not for page 0.
  EXPECT_EQ(w.server->Requests("/account/withdraw/list").back().params.at("page"), "1");
  EXPECT_EQ(w.records->curPage, 1);
}

TEST(Withdrawals, AFailedPageLeavesThePanelAsItWas) {
  PurseWorld w;
  // Two pages are announced so that nextBtn is enabled and the tap below really sends a request.
  w.server->Answer("/account/withdraw/list", 6000, Page(5, 1, 2, 7));
  w.records->InitWithdrawalsUI();
  ASSERT_TRUE(w.Settle());
  w.server->Answer("/account/withdraw/list", 7000, nullptr);
  w.Tap("nextBtn");
  ASSERT_TRUE(w.Settle());
  EXPECT_FALSE(w.Shown("loadUI"));
  // The fifth row and the old page text together show that the failed reply neither cleared the
  // rows nor moved the page on.
  EXPECT_TRUE(w.Shown("item4"));
  EXPECT_EQ(w.Label("pageText"), "1/2");
}

}  // namespace
