/*
 * Copies a parsed server reply into plain string members, one RecordReader::Member call per
 * member, with the JSON key spelled exactly like the member. Each struct's Fields template in the
 * header lists the same keys, so a renamed or added member has to change in both lists. Every
 * target is a std::string, `sex` included.
 */
#include "game/server/UserRecords.h"

#include "game/server/RecordReader.h"

void WXCallBack::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "token", token);
  RecordReader::Member(j, "secret", secret);
  RecordReader::Member(j, "refreshUid", refreshUid);
  RecordReader::Member(j, "s1", s1);
  RecordReader::Member(j, "s2", s2);
  RecordReader::Member(j, "s3", s3);
  RecordReader::Member(j, "s4", s4);
  RecordReader::Member(j, "s5", s5);
  RecordReader::Member(j, "s6", s6);
}

void UserInfoRecords::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "nickname", nickname);
  RecordReader::Member(j, "headImgUrl", headImgUrl);
  RecordReader::Member(j, "city", city);
  RecordReader::Member(j, "province", province);
  RecordReader::Member(j, "country", country);
  RecordReader::Member(j, "sex", sex);
  RecordReader::Member(j, "invitationCode", invitationCode);
  RecordReader::Member(j, "referrer", referrer);
  RecordReader::Member(j, "openId", openId);
}

// The contents are kept as unparsed text; whoever needs a value inside one has to parse that
// string as JSON first.
void UserContentInfoRecords::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "content1", content1);
  RecordReader::Member(j, "content2", content2);
  RecordReader::Member(j, "content3", content3);
  RecordReader::Member(j, "content4", content4);
  RecordReader::Member(j, "content5", content5);
  RecordReader::Member(j, "content6", content6);
  RecordReader::Member(j, "content7", content7);
  RecordReader::Member(j, "content8", content8);
}
