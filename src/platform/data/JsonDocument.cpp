#include "platform/data/JsonDocument.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace gw {

namespace {
using Json = nlohmann::ordered_json;

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string Problem(const std::exception& e) {
  std::string what = e.what();
  auto end = what.find("] ");
  return end == std::string::npos ? what : what.substr(end + 2);
}

// Builds the document through the library's own DOM builder while keeping track of where in the
// document the parser is. That gives a value problem such as a number beyond double range
// (1e400) a JSON path like every other loader error, and stops a file at its 65th level of
// nesting before anything below it is built, so no reader of the document, recursive or not,
// meets a deeper one.
class Reader {
 public:
  explicit Reader(Json& root) : dom_(root, false) {}

  bool null() { return Value() && dom_.null(); }
  bool boolean(bool v) { return Value() && dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return Value() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return Value() && dom_.number_float(v, s); }
  bool string(Json::string_t& v) { return Value() && dom_.string(v); }
  bool binary(Json::binary_t& v) { return Value() && dom_.binary(v); }
  bool start_object(std::size_t n) { return Value() && Open(false) && dom_.start_object(n); }
  bool key(Json::string_t& k) {
    frames_.back().key = k;
    return dom_.key(k);
  }
  bool end_object() {
    frames_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return Value() && Open(true) && dom_.start_array(n); }
  bool end_array() {
    frames_.pop_back();
    return dom_.end_array();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // Syntax errors carry their line and column; a value the library cannot hold carries
    // neither, so it gets the path of the value being read.
    syntax_ = dynamic_cast<const Json::parse_error*>(&e) != nullptr;
    problem_ = syntax_ ? "not valid JSON (" + Problem(e) + ")" : "a value the game cannot hold (" + Problem(e) + ")";
    path_ = Path(true);
    return false;
  }

  bool failed() const { return !problem_.empty(); }
  bool syntax() const { return syntax_; }
  const std::string& problem() const { return problem_; }
  const std::string& path() const { return path_; }

 private:
  struct Frame {
    bool array;
    std::size_t next = 0;   // index the array's next element will have
    std::string key = {};   // the object's member being read
  };

  bool Value() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
    return true;
  }
  bool Open(bool array) {
    if (frames_.size() + 1 > static_cast<std::size_t>(JsonDocument::kMaxDepth)) {
      problem_ = "nested deeper than " + std::to_string(JsonDocument::kMaxDepth) + " levels of objects and lists";
      path_ = Path(false);
      return false;
    }
    frames_.push_back({array});
    return true;
  }
  // The path of the value just started, or (`pending`) of the one about to be read.
  std::string Path(bool pending) const {
    std::string p = "$";
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      bool innermost = i + 1 == frames_.size();
      // Appended piece by piece: GCC 12 at -O3 takes "[" + std::to_string(...) for an overflow.
      if (f.array) {
        p += '[';
        p += std::to_string(f.next - (pending && innermost ? 0 : 1));
        p += ']';
      } else {
        p += '.';
        p += f.key;
      }
    }
    return p;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::vector<Frame> frames_;
  std::string problem_;
  std::string path_;
  bool syntax_ = false;
};

// "$" and the paths the reader reports start with the document's root path instead.
std::string Rooted(const std::string& rootPath, const std::string& path) { return rootPath + path.substr(1); }
}  // namespace

struct JsonDocument::Impl {
  Json json;
};

JsonDocument::JsonDocument(const std::string& text, const std::string& label, std::string rootPath)
    : impl_(std::make_unique<Impl>()) {
  Reader reader(impl_->json);
  try {
    Json::sax_parse(text, &reader);
  } catch (const std::exception& e) {
    // The reader turns the library's errors into its own; anything left is still this file's.
    throw DataError(label, "not valid JSON (" + Problem(e) + ")");
  }
  if (reader.failed()) {
    if (reader.syntax()) throw DataError(label, reader.problem());
    throw DataError(label + ": " + Rooted(rootPath, reader.path()), reader.problem());
  }
  root_ = DataNode(&impl_->json, std::move(rootPath));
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
