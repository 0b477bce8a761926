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
  // {"code":..,"msg":..,"records":..} as the JSON object of the three would print, without
  // copying the records into one.
  const auto text = [](const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  return "{\"code\":" + std::to_string(code) + ",\"msg\":" + text(msg) +
         ",\"records\":" + text(records) + "}";
}

}  // namespace services
