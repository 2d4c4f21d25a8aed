#include "platform/core/DataNode.h"

#include <nlohmann/json.hpp>

namespace gw {
namespace {
using Json = nlohmann::ordered_json;
const Json& J(const void* p) { return *static_cast<const Json*>(p); }
}  // namespace

bool DataNode::isNull() const { return !json_ || J(json_).is_null(); }
bool DataNode::isBool() const { return json_ && J(json_).is_boolean(); }
bool DataNode::isNumber() const { return json_ && J(json_).is_number(); }
bool DataNode::isInteger() const { return json_ && J(json_).is_number_integer(); }
bool DataNode::isString() const { return json_ && J(json_).is_string(); }
bool DataNode::isArray() const { return json_ && J(json_).is_array(); }
bool DataNode::isObject() const { return json_ && J(json_).is_object(); }
std::size_t DataNode::size() const { return json_ ? J(json_).size() : 0; }

std::string DataNode::TypeName() const {
  if (!json_) return "nothing";
  return J(json_).type_name();
}

bool DataNode::AsBool() const {
  if (!isBool()) Fail("expected true or false, found " + TypeName());
  return J(json_).get<bool>();
}

int DataNode::AsInt() const {
  if (!isNumber()) Fail("expected a whole number, found " + TypeName());
  const Json& j = J(json_);
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (d != static_cast<double>(static_cast<long long>(d))) Fail("expected a whole number, found " + j.dump());
    return static_cast<int>(d);
  }
  long long v = j.get<long long>();
  if (v < INT32_MIN || v > INT32_MAX) Fail("number out of range: " + j.dump());
  return static_cast<int>(v);
}

double DataNode::AsDouble() const {
  if (!isNumber()) Fail("expected a number, found " + TypeName());
  return J(json_).get<double>();
}

std::string DataNode::AsString() const {
  if (!isString()) Fail("expected a text, found " + TypeName());
  return J(json_).get<std::string>();
}

DataNode DataNode::operator[](std::size_t i) const {
  if (!isArray() || i >= size()) Fail("no entry " + std::to_string(i));
  return DataNode(&J(json_)[i], path_ + "[" + std::to_string(i) + "]");
}

DataNode DataNode::Get(std::string_view key) const {
  if (!isObject()) return {};
  const Json& j = J(json_);
  auto it = j.find(std::string(key));
  if (it == j.end()) return DataNode(nullptr, path_ + "." + std::string(key));
  return DataNode(&*it, path_ + "." + std::string(key));
}

bool DataNode::Has(std::string_view key) const { return isObject() && J(json_).contains(std::string(key)); }

void DataNode::ForEachMember(const std::function<void(const std::string&, const DataNode&)>& fn) const {
  if (!isObject()) return;
  for (auto it = J(json_).begin(); it != J(json_).end(); ++it) fn(it.key(), DataNode(&it.value(), path_ + "." + it.key()));
}

}  // namespace gw
