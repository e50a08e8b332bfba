// The key-value matcher on Hyperscan: all key values compiled into one streaming database.
#include <hs/hs.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/cp1251.h"
#include "core/key_forms.h"
#include "core/key_matcher.h"

namespace quintrel {

namespace {

// A key value as a pattern of escaped bytes; without match case every letter that has a partner
// in the code page's case table becomes a class of the two.
std::string patternFor(const std::string& key, bool caseSensitive) {
  const auto& table = cp1251::caseTable();
  std::string pattern;
  char buf[32];
  for (const char c : key) {
    const auto b = static_cast<unsigned char>(c);
    int partner = -1;
    if (!caseSensitive) {
      for (int other = 0; other < 256; ++other)
        if (other != b && table[other] == table[b]) partner = other;
    }
    if (partner < 0) {
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(b));
      pattern += buf;
    } else {
      std::snprintf(buf, sizeof buf, "[\\x%02X\\x%02X]", static_cast<unsigned>(b), static_cast<unsigned>(partner));
      pattern += buf;
    }
  }
  return pattern;
}

void appendEscaped(std::string_view bytes, std::string& pattern) {
  char buf[8];
  for (const char c : bytes) {
    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    pattern += buf;
  }
}

// Where the two sequences of a character differ in one byte alone, that byte's place; else none.
std::optional<std::size_t> singleDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return std::nullopt;
  std::optional<std::size_t> where;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (where) return std::nullopt;
    where = i;
  }
  return where;
}

// A form as a pattern: a character of two sequences becomes a class where they differ in one
// byte, an alternation otherwise.
std::string patternFor(const KeyForm& form) {
  std::string pattern;
  for (const auto& alternatives : form.characters) {
    const std::string& a = alternatives[0];
    if (alternatives.size() == 1) {
      appendEscaped(a, pattern);
      continue;
    }
    const std::string& b = alternatives[1];
    if (const std::optional<std::size_t> where = singleDifference(a, b)) {
      appendEscaped(std::string_view(a).substr(0, *where), pattern);
      pattern += "[";
      appendEscaped(std::string_view(a).substr(*where, 1), pattern);
      appendEscaped(std::string_view(b).substr(*where, 1), pattern);
      pattern += "]";
      appendEscaped(std::string_view(a).substr(*where + 1), pattern);
    } else {
      pattern += "(?:";
      appendEscaped(a, pattern);
      pattern += "|";
      appendEscaped(b, pattern);
      pattern += ")";
    }
  }
  return pattern;
}

int stopOnMatch(unsigned, unsigned long long, unsigned long long, unsigned, void* context) {
  *static_cast<bool*>(context) = true;
  return 1;
}

class HyperscanKeyMatcher final : public KeyMatcher {
 public:
  HyperscanKeyMatcher(hs_database_t* database, hs_scratch_t* scratch) : database_(database), scratch_(scratch) {}
  ~HyperscanKeyMatcher() override {
    hs_free_scratch(scratch_);
    hs_free_database(database_);
  }
  std::unique_ptr<Stream> newStream() const override { return std::make_unique<HsStream>(*this); }

 private:
  class HsStream final : public Stream {
   public:
    explicit HsStream(const HyperscanKeyMatcher& m) : m_(m) {
      if (hs_clone_scratch(m.scratch_, &scratch_) != HS_SUCCESS) throw std::bad_alloc();
      if (hs_open_stream(m.database_, 0, &stream_) != HS_SUCCESS) {
        hs_free_scratch(scratch_);
        throw std::bad_alloc();
      }
    }
    ~HsStream() override {
      hs_close_stream(stream_, scratch_, nullptr, nullptr);
      hs_free_scratch(scratch_);
    }
    void reset(FileStart) override {
      found_ = false;
      hs_reset_stream(stream_, 0, scratch_, nullptr, nullptr);
    }
    bool feed(const char* data, std::size_t size) override {
      if (found_) return true;
      // A block larger than Hyperscan's 32-bit length is fed in parts.
      while (size > 0 && !found_) {
        const auto part = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        hs_scan_stream(stream_, data, part, 0, scratch_, stopOnMatch, &found_);
        data += part;
        size -= part;
      }
      return found_;
    }

   private:
    const HyperscanKeyMatcher& m_;
    hs_scratch_t* scratch_ = nullptr;
    hs_stream_t* stream_ = nullptr;
    bool found_ = false;
  };

  hs_database_t* database_;
  hs_scratch_t* scratch_;
};

// Compiles the patterns into one streaming database; nothing when Hyperscan cannot.
std::unique_ptr<KeyMatcher> compiled(const std::vector<std::string>& patterns) {
  std::vector<const char*> expressions;
  std::vector<unsigned> flags(patterns.size(), HS_FLAG_SINGLEMATCH);
  // One id per pattern: with a shared id Hyperscan's compiler merges the patterns' reports and
  // takes time that grows with the square of their number (seconds for a few thousand).
  std::vector<unsigned> ids(patterns.size());
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<unsigned>(i);
  for (const std::string& p : patterns) expressions.push_back(p.c_str());
  hs_database_t* database = nullptr;
  hs_compile_error_t* error = nullptr;
  if (hs_compile_multi(expressions.data(), flags.data(), ids.data(), static_cast<unsigned>(patterns.size()),
                       HS_MODE_STREAM, nullptr, &database, &error) != HS_SUCCESS) {
    hs_free_compile_error(error);
    return nullptr;
  }
  hs_scratch_t* scratch = nullptr;
  if (hs_alloc_scratch(database, &scratch) != HS_SUCCESS) {
    hs_free_database(database);
    return nullptr;
  }
  return std::make_unique<HyperscanKeyMatcher>(database, scratch);
}

}  // namespace

std::unique_ptr<KeyMatcher> makeKeyMatcher(const std::vector<std::string>& keys, bool caseSensitive) {
  std::vector<std::string> patterns;
  for (const std::string& key : keys)
    if (!key.empty()) patterns.push_back(patternFor(key, caseSensitive));
  // Without usable key values, or on a processor Hyperscan cannot serve, our own matcher answers.
  if (patterns.empty() || hs_valid_platform() != HS_SUCCESS) return makePortableKeyMatcher(keys, caseSensitive);

  std::unique_ptr<KeyMatcher> matcher = compiled(patterns);
  return matcher ? std::move(matcher) : makePortableKeyMatcher(keys, caseSensitive);
}

std::unique_ptr<KeyMatcher> makeUnicodeKeyMatcher(const std::vector<std::string>& keys,
                                                  const std::vector<std::string>& unicodeOnlyKeys, bool caseSensitive) {
  if (hs_valid_platform() != HS_SUCCESS) return makePortableUnicodeKeyMatcher(keys, unicodeOnlyKeys, caseSensitive);
  std::array<std::vector<KeyForm>, kStartGroups> groups = formsByStart(keyForms(keys, unicodeOnlyKeys, caseSensitive));
  std::array<std::unique_ptr<KeyMatcher>, kStartGroups> parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (groups[i].empty()) continue;
    std::vector<std::string> patterns;
    for (const KeyForm& form : groups[i]) patterns.push_back(patternFor(form));
    parts[i] = compiled(patterns);
    if (!parts[i]) parts[i] = makePortableFormMatcher(std::move(groups[i]));
  }
  return makeKeyMatcherByStart(std::move(parts));
}

}  // namespace quintrel
