#pragma once
// A JSON file as data: the one place where scene, template, controller and build-list text is
// parsed. Whatever the JSON library objects to (bad syntax, a number beyond double range, ...)
// and nesting deeper than kMaxDepth become a DataError naming the file, so no loader has to know
// the library's exceptions and no loader recurses without bound.
#include <memory>
#include <string>

#include "platform/core/DataNode.h"

namespace gw {

class JsonDocument {
 public:
  // Objects and lists inside each other, counting the outermost one. Our own files nest about
  // ten deep; the loaders build entities recursively, so a hostile file must stop well before
  // the stack does.
  static constexpr int kMaxDepth = 64;

  // Parses `text`; `label` names the file in errors, `rootPath` is the path of the root node in
  // them ("$" for scene files). Throws DataError.
  JsonDocument(const std::string& text, const std::string& label, std::string rootPath = "$");
  // Reads and parses a file; `label` defaults to the path.
  static JsonDocument FromFile(const std::string& path, const std::string& label = {}, std::string rootPath = "$");
  ~JsonDocument();
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;

  DataNode root() const { return root_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  DataNode root_;
};

}  // namespace gw
