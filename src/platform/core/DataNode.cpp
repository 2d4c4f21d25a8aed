/*
 * Reads values out of a parsed JSON document through untyped pointers, which the caller must keep
 * alive while nodes are in use. Get, operator[] and ForEachMember make child nodes that share the
 * root pointer and root path. The typed reads check the value's kind first and throw through Fail,
 * which is when the search for a path is made.
 */
#include "platform/core/DataNode.h"

#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace gw {
namespace {
using Json = nlohmann::ordered_json;
// The pointer must come from an ordered_json; the cast cannot check it, and null must be ruled out
// before.
const Json& J(const void* p) { return *static_cast<const Json*>(p); }

// Appends the path from `root` to `target` to `out`; false if `target` is not in the document.
// Iterative, so a document of any depth is searched without touching the stack.
bool AppendPath(const Json& root, const Json* target, std::string& out) {
  if (&root == target) return true;
  struct Frame {
    const Json* node;
    Json::const_iterator it;
    std::size_t index;
    std::size_t pathLength;
  };
  // One frame for each container open on the way down, with its next child and the length of its
  // own path.
  std::vector<Frame> stack;
  if (root.is_structured()) stack.push_back({&root, root.begin(), 0, out.size()});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.it == f.node->end()) {
      stack.pop_back();
      continue;
    }
    // Cuts off what the previous sibling added. In {"a":[1,2]}, looking for the 2 from "$": "$.a",
    // then "$.a[0]", cut back to "$.a", then "$.a[1]".
    out.resize(f.pathLength);
    // Appended piece by piece: GCC 12 at -O3 takes "[" + std::to_string(...) for an overflow.
    if (f.node->is_array()) {
      out += '[';
      out += std::to_string(f.index);
      out += ']';
    } else {
      out += '.';
      out += f.it.key();
    }
    const Json* child = &*f.it;
    // Advanced before the push below, which may move the stack's storage and leave `f` dangling.
    ++f.it;
    ++f.index;
    if (child == target) return true;
    if (child->is_structured() && !child->empty()) stack.push_back({child, child->begin(), 0, out.size()});
  }
  return false;
}
}  // namespace

DataNode::DataNode(const void* json, std::string path)
    : json_(json), root_(json), rootPath_(std::make_shared<const std::string>(std::move(path))) {}

std::string DataNode::path() const {
  if (!rootPath_) return {};
  std::string out = *rootPath_;
  // An absent member has no value to search for, so its owner is found and the key added:
  // "$.entities[2]" without a mass gives "$.entities[2].mass".
  const void* at = json_ ? json_ : owner_;
  if (root_ && at) AppendPath(J(root_), static_cast<const Json*>(at), out);
  if (!json_ && owner_) out += "." + missingKey_;
  return out;
}

// An absent value counts as null here, while the other kind tests are false for it.
bool DataNode::isNull() const { return !json_ || J(json_).is_null(); }
bool DataNode::isBool() const { return json_ && J(json_).is_boolean(); }
bool DataNode::isNumber() const { return json_ && J(json_).is_number(); }
bool DataNode::isInteger() const { return json_ && J(json_).is_number_integer(); }
bool DataNode::isString() const { return json_ && J(json_).is_string(); }
bool DataNode::isArray() const { return json_ && J(json_).is_array(); }
bool DataNode::isObject() const { return json_ && J(json_).is_object(); }
// The library counts a string or number as size 1 and null as 0, so this is an element count just
// for arrays and objects.
std::size_t DataNode::size() const { return json_ ? J(json_).size() : 0; }

std::string DataNode::TypeName() const {
  if (!json_) return "nothing";
  return J(json_).type_name();
}

bool DataNode::AsBool() const {
  // Fail does not return, so the read below never sees a null pointer or another kind.
  if (!isBool()) Fail("expected true or false, found " + TypeName());
  return J(json_).get<bool>();
}

int DataNode::AsInt() const {
  if (!isNumber()) Fail("expected a whole number, found " + TypeName());
  const Json& j = J(json_);
  constexpr auto kMin = std::numeric_limits<int>::min();
  constexpr auto kMax = std::numeric_limits<int>::max();
  // Each representation is range-checked in its own type before any conversion: a double such
  // as 1e300 or an unsigned beyond 2^63 has no value as a long long to compare.
  if (j.is_number_unsigned()) {
    // The parser stores whole numbers without a minus sign as unsigned: 3000000000 arrives here
    // and is refused, being above 2147483647.
    auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(kMax)) Fail(j.dump() + " is out of range for an integer");
    return static_cast<int>(v);
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(d >= static_cast<double>(kMin) && d <= static_cast<double>(kMax)))
      Fail(j.dump() + " is out of range for an integer");
    // 2.0 is accepted as 2; 2.5 is refused.
    if (d != std::trunc(d)) Fail("expected a whole number, found " + j.dump());
    return static_cast<int>(d);
  }
  auto v = j.get<std::int64_t>();
  if (v < kMin || v > kMax) Fail(j.dump() + " is out of range for an integer");
  return static_cast<int>(v);
}

double DataNode::AsDouble() const {
  if (!isNumber()) Fail("expected a number, found " + TypeName());
  return J(json_).get<double>();
}

float DataNode::AsFloat() const {
  double d = AsDouble();
  // Beyond float range the value would arrive as infinity, which no position or mass survives.
  if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    Fail(J(json_).dump() + " is out of range for a float");
  return static_cast<float>(d);
}

std::string DataNode::AsString() const {
  if (!isString()) Fail("expected a text, found " + TypeName());
  return J(json_).get<std::string>();
}

DataNode DataNode::operator[](std::size_t i) const {
  // The library's const index does no bounds check of its own. The error names the path of this
  // node, not of the entry asked for.
  if (!isArray() || i >= size()) Fail("no entry " + std::to_string(i));
  return DataNode(&J(json_)[i], *this);
}

DataNode DataNode::Get(std::string_view key) const {
  // Asking a non-object is no error, but the node returned belongs to no document and its path is
  // empty.
  if (!isObject()) return {};
  const Json& j = J(json_);
  auto it = j.find(std::string(key));
  if (it != j.end()) return DataNode(&*it, *this);
  DataNode missing(nullptr, *this);
  // Kept so that a later typed read of the missing node can name where the member should have
  // been.
  missing.owner_ = json_;
  missing.missingKey_ = key;
  return missing;
}

bool DataNode::Has(std::string_view key) const { return isObject() && J(json_).contains(std::string(key)); }

void DataNode::ForEachMember(const std::function<void(const std::string&, const DataNode&)>& fn) const {
  if (!isObject()) return;
  // The node is a temporary that lasts for the call, though a copy of it stays usable as long as
  // the document. An exception from `fn` ends the walk.
  for (auto it = J(json_).begin(); it != J(json_).end(); ++it) fn(it.key(), DataNode(&it.value(), *this));
}

}  // namespace gw
