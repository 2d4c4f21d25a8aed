#pragma once
// Read-only view of one value of a scene or template file. It keeps the JSON library out of
// the headers that every component includes.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gw {

// Thrown while loading data; the loader turns it into one error naming file, JSON path and problem.
class DataError : public std::runtime_error {
 public:
  DataError(std::string path, std::string problem)
      : std::runtime_error(path + ": " + problem), path_(std::move(path)), problem_(std::move(problem)) {}
  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string path_;
  std::string problem_;
};

class DataNode {
 public:
  DataNode() = default;
  DataNode(const void* json, std::string path) : json_(json), path_(std::move(path)) {}

  bool valid() const { return json_ != nullptr; }
  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;
  bool isInteger() const;
  bool isString() const;
  bool isArray() const;
  bool isObject() const;
  std::size_t size() const;

  // Typed reads; each throws DataError naming this node's path on a type mismatch.
  bool AsBool() const;
  int AsInt() const;
  double AsDouble() const;
  float AsFloat() const { return static_cast<float>(AsDouble()); }
  std::string AsString() const;

  DataNode operator[](std::size_t i) const;  // array element
  DataNode Get(std::string_view key) const;  // object member, invalid if absent
  bool Has(std::string_view key) const;
  // Calls fn(key, node) for each member of an object, in file order.
  void ForEachMember(const std::function<void(const std::string&, const DataNode&)>& fn) const;

  const std::string& path() const { return path_; }
  [[noreturn]] void Fail(const std::string& problem) const { throw DataError(path_, problem); }
  const void* raw() const { return json_; }
  std::string TypeName() const;

 private:
  const void* json_ = nullptr;
  std::string path_;
};

}  // namespace gw
