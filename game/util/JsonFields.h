// The one way the game reads and writes its JSON records (server replies, the player's
// documents, the configuration document): a record lists its fields once, in a static member
//   template <class Self, class F> static void Fields(Self& self, F&& field) {
//     field("name", self.name); ...
//   }
// and nlohmann's serializer (the adl_serializer below) reads such a record leniently and writes
// it in the order of its list.
//
// Reading: a missing or null member keeps the field's value; a number may come as text, and
// text, a number or a switch stands for a text field; a member that cannot stand for its
// field's type (another kind, a fraction or a value out of range for a count, a number beyond
// the field's range) makes the whole record unreadable: JsonFields::Unreadable, whose message
// names the member and why ("ver: expected a whole number, found a fraction").
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace JsonFields {

struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A field whose member must be there: a record without it (or with null) is unreadable.
template <class T>
struct Required {
  T& value;
};
template <class T>
Required(T&) -> Required<T>;

// What a field list is handed: every field with its member name.
struct AnyField {
  template <class T>
  void operator()(const char*, T&&) const {}
};
template <class R>
concept Record = requires(R& record) {
  R::Fields(record, AnyField{});
};

// The basic values (JSON is nlohmann::json or nlohmann::ordered_json); throw Unreadable.
template <class Json>
void ReadValue(const Json& j, std::string& out);
template <class Json>
void ReadValue(const Json& j, int32_t& out);
template <class Json>
void ReadValue(const Json& j, int64_t& out);
template <class Json>
void ReadValue(const Json& j, float& out);
template <class Json>
void ReadValue(const Json& j, double& out);
template <class Json>
void ReadValue(const Json& j, bool& out);
// The "(found array)" tail of a message.
template <class Json>
std::string Found(const Json& j);

template <class Json, class T>
void ReadValue(const Json& j, std::vector<T>& out);
template <class Json, class T>
void ReadValue(const Json& j, nlohmann::ordered_map<std::string, T>& out);
template <class Json, Record R>
void ReadValue(const Json& j, R& out);

// Anything else the JSON library maps itself (a JSON value kept as it is, say).
template <class Json, class T>
void ReadValue(const Json& j, T& out) {
  try {
    j.get_to(out);
  } catch (const nlohmann::json::exception&) {
    throw Unreadable("expected another kind" + Found(j));
  }
}

template <class Json, class T>
void ReadValue(const Json& j, std::vector<T>& out) {
  if (!j.is_array()) throw Unreadable("expected a list" + Found(j));
  std::vector<T> items;
  items.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    T item{};
    try {
      ReadValue(j[i], item);
    } catch (const Unreadable& e) {
      throw Unreadable("element " + std::to_string(i) + ": " + e.what());
    }
    items.push_back(std::move(item));
  }
  out = std::move(items);
}

// Name -> value maps (a JSON object, read in its order).
template <class Json, class T>
void ReadValue(const Json& j, nlohmann::ordered_map<std::string, T>& out) {
  if (!j.is_object()) throw Unreadable("expected an object" + Found(j));
  nlohmann::ordered_map<std::string, T> entries;
  for (auto it = j.begin(); it != j.end(); ++it) {
    T value{};
    try {
      ReadValue(it.value(), value);
    } catch (const Unreadable& e) {
      throw Unreadable("\"" + it.key() + "\": " + e.what());
    }
    entries[it.key()] = std::move(value);
  }
  out = std::move(entries);
}

// One member of an object into its field: missing or null keeps the field.
template <class Json, class T>
void ReadMember(const Json& object, const char* name, T& out) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return;
  try {
    ReadValue(*it, out);
  } catch (const Unreadable& e) {
    throw Unreadable(std::string(name) + ": " + e.what());
  }
}

template <class Json, class T>
void ReadMember(const Json& object, const char* name, Required<T> field) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) throw Unreadable(std::string(name) + ": missing");
  ReadMember(object, name, field.value);
}

template <class Json, Record R>
void ReadValue(const Json& j, R& out) {
  if (!j.is_object()) throw Unreadable("expected an object" + Found(j));
  R::Fields(out, [&](const char* name, auto&& field) { ReadMember(j, name, field); });
}

// A single-precision value as the shortest number that reads back to it (0.1, not
// 0.100000001).
double ShortestNumber(float v);

// A field as it is written: floats in their shortest form, a required one as its value.
inline double Written(float v) {
  return ShortestNumber(v);
}
template <class T>
const T& Written(const T& v) {
  return v;
}
template <class T>
const T& Written(Required<T> field) {
  return field.value;
}

template <class Json, Record R>
void WriteValue(Json& j, const R& record) {
  j = Json::object();
  R::Fields(record, [&](const char* name, auto&& field) { j[name] = Written(field); });
}

}  // namespace JsonFields

// Every record with a field list is read and written by the one rule above.
template <JsonFields::Record R>
struct nlohmann::adl_serializer<R, void> {
  template <class Json>
  static void from_json(const Json& j, R& record) {
    JsonFields::ReadValue(j, record);
  }
  template <class Json>
  static void to_json(Json& j, const R& record) {
    JsonFields::WriteValue(j, record);
  }
};
