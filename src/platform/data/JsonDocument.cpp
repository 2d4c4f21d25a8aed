#include "platform/data/JsonDocument.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace gw {

namespace {
using Json = nlohmann::ordered_json;

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string Problem(const Json::exception& e) {
  std::string what = e.what();
  auto end = what.find("] ");
  return end == std::string::npos ? what : what.substr(end + 2);
}

// The first container nested deeper than the limit, or null. Walks with its own stack: this
// check is what keeps every recursive reader of the document within bounds.
const Json* TooDeep(const Json& root) {
  std::vector<std::pair<const Json*, int>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (!node->is_structured()) continue;
    if (depth > JsonDocument::kMaxDepth) return node;
    for (const Json& child : *node)
      if (child.is_structured()) stack.emplace_back(&child, depth + 1);
  }
  return nullptr;
}
}  // namespace

struct JsonDocument::Impl {
  Json json;
};

JsonDocument::JsonDocument(const std::string& text, const std::string& label, std::string rootPath)
    : impl_(std::make_unique<Impl>()) {
  try {
    impl_->json = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw DataError(label, "not valid JSON (" + Problem(e) + ")");
  } catch (const Json::exception& e) {
    // Numbers beyond double range (1e400) come out as out_of_range, not as parse errors.
    throw DataError(label, "not usable JSON (" + Problem(e) + ")");
  }
  root_ = DataNode(&impl_->json, std::move(rootPath));
  if (const Json* deep = TooDeep(impl_->json))
    throw DataError(label + ": " + root_.InDocument(deep).path(),
                    "nested deeper than " + std::to_string(kMaxDepth) + " levels of objects and lists");
}

JsonDocument JsonDocument::FromFile(const std::string& path, const std::string& label, std::string rootPath) {
  const std::string& name = label.empty() ? path : label;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(name, "cannot open the file");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw DataError(name, "cannot read the file");
  return JsonDocument(ss.str(), name, std::move(rootPath));
}

JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

}  // namespace gw
