// Reply records of the sign-in: the login reply, the user info and the stored contents. Members
// are the JSON member names.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// "/login": stored as it came; no member is read.
struct WXCallBack {
  std::string token, secret, refreshUid, s1, s2, s3, s4, s5, s6;
  void Read(const nlohmann::json& j);
};

// "/user/info".
struct UserInfoRecords {
  std::string nickname, headImgUrl, city, province, country, sex, invitationCode, referrer, openId;
  void Read(const nlohmann::json& j);
};

// "/user/content/info": the stored documents as JSON texts, "" when none.
struct UserContentInfoRecords {
  std::string content1, content2, content3, content4, content5, content6, content7, content8;
  void Read(const nlohmann::json& j);
};
