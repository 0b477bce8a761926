// Reply records of the sign-in: the login reply, the user info and the stored contents. Members
// are the JSON member names.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "game/util/JsonFields.h"

// "/login": stored as it came; no member is read.
struct WXCallBack {
  std::string token, secret, refreshUid, s1, s2, s3, s4, s5, s6;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("token", self.token);
    field("secret", self.secret);
    field("refreshUid", self.refreshUid);
    field("s1", self.s1);
    field("s2", self.s2);
    field("s3", self.s3);
    field("s4", self.s4);
    field("s5", self.s5);
    field("s6", self.s6);
  }
};

// "/user/info".
struct UserInfoRecords {
  std::string nickname, headImgUrl, city, province, country, sex, invitationCode, referrer, openId;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("nickname", self.nickname);
    field("headImgUrl", self.headImgUrl);
    field("city", self.city);
    field("province", self.province);
    field("country", self.country);
    field("sex", self.sex);
    field("invitationCode", self.invitationCode);
    field("referrer", self.referrer);
    field("openId", self.openId);
  }
};

// "/user/content/info": the stored documents as JSON texts, "" when none.
struct UserContentInfoRecords {
  std::string content1, content2, content3, content4, content5, content6, content7, content8;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("content1", self.content1);
    field("content2", self.content2);
    field("content3", self.content3);
    field("content4", self.content4);
    field("content5", self.content5);
    field("content6", self.content6);
    field("content7", self.content7);
    field("content8", self.content8);
  }
};
