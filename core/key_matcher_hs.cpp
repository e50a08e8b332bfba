// The key-value matcher on Hyperscan: all key values compiled into one streaming database.
#include <hs/hs.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/cp1251.h"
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
    void reset() override {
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

}  // namespace

std::unique_ptr<KeyMatcher> makeKeyMatcher(const std::vector<std::string>& keys, bool caseSensitive) {
  std::vector<std::string> patterns;
  for (const std::string& key : keys)
    if (!key.empty()) patterns.push_back(patternFor(key, caseSensitive));
  // Without usable key values, or on a processor Hyperscan cannot serve, our own matcher answers.
  if (patterns.empty() || hs_valid_platform() != HS_SUCCESS) return makePortableKeyMatcher(keys, caseSensitive);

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
    return makePortableKeyMatcher(keys, caseSensitive);
  }
  hs_scratch_t* scratch = nullptr;
  if (hs_alloc_scratch(database, &scratch) != HS_SUCCESS) {
    hs_free_database(database);
    return makePortableKeyMatcher(keys, caseSensitive);
  }
  return std::make_unique<HyperscanKeyMatcher>(database, scratch);
}

}  // namespace quintrel
