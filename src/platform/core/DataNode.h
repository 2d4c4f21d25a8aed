#pragma once
// Read-only view of one value of a scene or template file. It keeps the JSON library out of
// the headers that every component includes.
#include <cstddef>
#include <functional>
#include <memory>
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

// A node knows only its value and the document's root: its JSON path is worked out when an error
// needs it. Nodes are made for every value a loader touches, and a path string carried by each
// would cost memory with the square of the nesting depth.
class DataNode {
 public:
  DataNode() = default;
  // The root of a document; `path` names it at the start of every path below it ("$").
  DataNode(const void* json, std::string path);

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
  float AsFloat() const;
  std::string AsString() const;

  DataNode operator[](std::size_t i) const;  // array element
  DataNode Get(std::string_view key) const;  // object member, invalid if absent
  bool Has(std::string_view key) const;
  // Calls fn(key, node) for each member of an object, in file order.
  void ForEachMember(const std::function<void(const std::string&, const DataNode&)>& fn) const;

  // "$.entities[2].components[0].mass"; found by searching the document, so meant for errors.
  std::string path() const;
  [[noreturn]] void Fail(const std::string& problem) const { throw DataError(path(), problem); }
  const void* raw() const { return json_; }
  // Another value of this node's document, for code that walks the raw JSON and reports errors.
  DataNode InDocument(const void* json) const { return DataNode(json, *this); }
  std::string TypeName() const;

 private:
  DataNode(const void* json, const DataNode& parent) : json_(json), root_(parent.root_), rootPath_(parent.rootPath_) {}

  const void* json_ = nullptr;
  const void* root_ = nullptr;                   // the document's root, where a path search starts
  std::shared_ptr<const std::string> rootPath_;  // shared by every node of one document
  const void* owner_ = nullptr;                  // for an absent member: the object it is missing from
  std::string missingKey_;                       // and the key that was asked for
};

}  // namespace gw
