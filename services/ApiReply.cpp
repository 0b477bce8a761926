#include "services/ApiReply.h"

namespace services {

ApiReply ApiReply::Ok(nlohmann::json records) {
  ApiReply reply;
  reply.records = std::move(records);
  return reply;
}

ApiReply ApiReply::Error(int code, std::string msg, int httpStatus) {
  ApiReply reply;
  reply.httpStatus = httpStatus;
  reply.code = code;
  reply.msg = std::move(msg);
  return reply;
}

ApiReply ApiReply::File(std::string text) {
  ApiReply reply;
  reply.file = std::move(text);
  return reply;
}

std::string ApiReply::Body() const {
  if (file) return *file;
  nlohmann::json envelope = {{"code", code}, {"msg", msg}, {"records", records}};
  return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace services
