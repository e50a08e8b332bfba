/*
 * Converts CR, LF and CR LF in streamed text to CR LF, and searches streamed blocks for keys
 * through three KeyMatcher kinds. Each matcher builds its tables once and hands out streams that
 * keep a reference to it, so a matcher must outlive its streams. A stream's feed returns true at
 * the first match; otherwise it keeps the last longest-key-minus-one bytes, so that a key split
 * across blocks is still found. The by-start matcher routes each file to one form matcher, chosen
 * when the stream is reset.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/cp1251.h"
#include "core/key_forms.h"
#include "core/key_matcher.h"

namespace quintrel {

// A CR is held back, even across calls, until the next byte shows whether an LF belongs to it.
// "a\r\nb" and "a\rb" both give "a\r\nb", but LF then CR gives two breaks.
void LineBreakNormalizer::feed(const char* data, std::size_t size, std::string& out) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    empty_ = false;
    if (pendingCr_) {
      pendingCr_ = false;
      out += "\r\n";
      endsWithBreak_ = true;
      if (c == '\n') continue;
    }
    if (c == '\r') {
      pendingCr_ = true;
    } else if (c == '\n') {
      out += "\r\n";
      endsWithBreak_ = true;
    } else {
      out += c;
      endsWithBreak_ = false;
    }
  }
}

void LineBreakNormalizer::finish(std::string& out) {
  // A held CR still needs its break, and any other non-empty text gets one if it lacks it: "ab"
  // becomes "ab\r\n", while empty input stays empty.
  if (pendingCr_ || (!empty_ && !endsWithBreak_)) out += "\r\n";
  reset();
}

void LineBreakNormalizer::reset() {
  pendingCr_ = false;
  empty_ = true;
  endsWithBreak_ = false;
}

// True when any key contains a CR or LF byte; false for an empty list.
bool keysNeedLineBreakNormalizing(const std::vector<std::string>& keys) {
  return std::any_of(keys.begin(), keys.end(),
                     [](const std::string& k) { return k.find_first_of("\r\n") != std::string::npos; });
}

namespace {

// Folds every byte through the case table (or keeps it), then looks for the keys: each key of one
// byte through a 256-entry table, longer keys through a bitmap of their first two bytes and a
// bucket of candidates per pair.
class PortableKeyMatcher final : public KeyMatcher {
 public:
  // Empty keys are skipped, so maxLength_ stays 0 when all are empty and feed then carries
  // nothing. A duplicate key sits twice in its bucket.
  PortableKeyMatcher(const std::vector<std::string>& keys, bool caseSensitive) : caseSensitive_(caseSensitive) {
    for (const std::string& key : keys) {
      if (key.empty()) continue;
      const std::string folded = fold(key);
      maxLength_ = std::max(maxLength_, folded.size());
      if (folded.size() == 1) {
        single_[static_cast<unsigned char>(folded[0])] = true;
        anySingle_ = true;
      } else {
        // For bytes 0x41 0x42 the pair is 16706, which is bit 2 of word 261.
        const unsigned pair = pairOf(folded.data());
        pairBits_[pair / 64] |= std::uint64_t{1} << (pair % 64);
        buckets_[pair].push_back(folded);
      }
    }
  }

  std::unique_ptr<Stream> newStream() const override { return std::make_unique<PortableStream>(*this); }

 private:
  class PortableStream final : public Stream {
   public:
    explicit PortableStream(const PortableKeyMatcher& m) : m_(m) {}
    void reset(FileStart) override { window_.clear(); }
    bool feed(const char* data, std::size_t size) override {
      // The carried bytes are already folded; new bytes go through the case table unless the
      // matcher is case sensitive.
      const std::size_t carried = window_.size();
      window_.resize(carried + size);
      const auto& table = cp1251::caseTable();
      for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        window_[carried + i] = static_cast<char>(m_.caseSensitive_ ? b : table[b]);
      }
      if (m_.search(window_)) return true;
      // Keep what a key that starts in this block could still need.
      const std::size_t keep = std::min(window_.size(), m_.maxLength_ > 0 ? m_.maxLength_ - 1 : 0);
      window_.erase(0, window_.size() - keep);
      return false;
    }

   private:
    const PortableKeyMatcher& m_;
    std::string window_;
  };

  static unsigned pairOf(const char* p) {
    return static_cast<unsigned>(static_cast<unsigned char>(p[0])) << 8 | static_cast<unsigned char>(p[1]);
  }

  std::string fold(std::string_view text) const {
    std::string out(text);
    if (!caseSensitive_)
      for (char& c : out) c = static_cast<char>(cp1251::foldByte(static_cast<unsigned char>(c)));
    return out;
  }

  // Single-byte keys are checked at every position, the last included; the loop stops before a
  // pair would run past the end.
  bool search(std::string_view text) const {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (anySingle_ && single_[static_cast<unsigned char>(text[i])]) return true;
      if (i + 1 >= n) break;
      const unsigned pair = pairOf(text.data() + i);
      // A clear bit means no key starts with this pair. A set bit means its bucket was filled, so
      // at() finds it.
      if (!(pairBits_[pair / 64] >> (pair % 64) & 1)) continue;
      for (const std::string& key : buckets_.at(pair))
        if (key.size() <= n - i && text.compare(i, key.size(), key) == 0) return true;
    }
    return false;
  }

  bool caseSensitive_;
  std::size_t maxLength_ = 0;
  bool anySingle_ = false;
  std::array<bool, 256> single_{};
  std::array<std::uint64_t, 65536 / 64> pairBits_{};
  std::unordered_map<unsigned, std::vector<std::string>> buckets_;
};

// Looks for byte forms whose characters may each have two byte sequences: at every position whose
// byte can start some form, the forms starting with it are tried, each character by whichever of
// its sequences is there (the sequences of one character never start one another).
class PortableFormMatcher final : public KeyMatcher {
 public:
  // A form's longest encoding is the sum of each character's longest alternative. The first byte
  // of each first-character alternative is read, so each form needs at least one character and
  // non-empty alternatives.
  explicit PortableFormMatcher(std::vector<KeyForm> forms) : forms_(std::move(forms)) {
    for (std::size_t i = 0; i < forms_.size(); ++i) {
      std::size_t longest = 0;
      for (const auto& alternatives : forms_[i].characters) {
        std::size_t size = 0;
        for (const std::string& a : alternatives) size = std::max(size, a.size());
        longest += size;
      }
      maxLength_ = std::max(maxLength_, longest);
      for (const std::string& a : forms_[i].characters.front()) {
        auto& starting = byFirstByte_[static_cast<unsigned char>(a[0])];
        // Forms are added in index order, so a duplicate can only be the last entry; two
        // alternatives with the same first byte list the form once.
        if (starting.empty() || starting.back() != i) starting.push_back(i);
      }
    }
  }

  std::unique_ptr<Stream> newStream() const override { return std::make_unique<FormStream>(*this); }

 private:
  class FormStream final : public Stream {
   public:
    explicit FormStream(const PortableFormMatcher& m) : m_(m) {}
    void reset(FileStart) override { window_.clear(); }
    // Bytes are kept as they come: any case variants are already among the forms' alternatives.
    bool feed(const char* data, std::size_t size) override {
      window_.append(data, size);
      if (m_.search(window_)) return true;
      const std::size_t keep = std::min(window_.size(), m_.maxLength_ > 0 ? m_.maxLength_ - 1 : 0);
      window_.erase(0, window_.size() - keep);
      return false;
    }

   private:
    const PortableFormMatcher& m_;
    std::string window_;
  };

  // Whether the form's bytes are at the start of text.
  static bool matchesAt(const KeyForm& form, std::string_view text) {
    std::size_t at = 0;
    for (const auto& alternatives : form.characters) {
      const auto present = std::find_if(alternatives.begin(), alternatives.end(), [&](const std::string& a) {
        // The size check comes first, so compare never runs past the text. Taking the first
        // alternative present is enough because no alternative starts another.
        return text.size() - at >= a.size() && text.compare(at, a.size(), a) == 0;
      });
      if (present == alternatives.end()) return false;
      at += present->size();
    }
    return true;
  }

  bool search(std::string_view text) const {
    for (std::size_t i = 0; i < text.size(); ++i)
      for (const std::size_t f : byFirstByte_[static_cast<unsigned char>(text[i])])
        if (matchesAt(forms_[f], text.substr(i))) return true;
    return false;
  }

  std::vector<KeyForm> forms_;
  std::size_t maxLength_ = 0;
  std::array<std::vector<std::size_t>, 256> byFirstByte_;
};

// One optional form matcher per start group; its stream owns a sub-stream for each present part
// and feeds only the one the last reset chose.
class ByStartKeyMatcher final : public KeyMatcher {
 public:
  explicit ByStartKeyMatcher(std::array<std::unique_ptr<KeyMatcher>, kStartGroups> parts) : parts_(std::move(parts)) {}
  std::unique_ptr<Stream> newStream() const override { return std::make_unique<ByStartStream>(*this); }

 private:
  class ByStartStream final : public Stream {
   public:
    explicit ByStartStream(const ByStartKeyMatcher& m) {
      for (std::size_t i = 0; i < streams_.size(); ++i)
        if (m.parts_[i]) streams_[i] = m.parts_[i]->newStream();
    }
    void reset(FileStart start) override {
      active_ = streams_[startGroup(start)].get();
      if (active_) active_->reset(start);
    }
    // Before any reset, or when the group has no part, no stream is active and nothing matches.
    bool feed(const char* data, std::size_t size) override { return active_ && active_->feed(data, size); }

   private:
    std::array<std::unique_ptr<Stream>, kStartGroups> streams_;
    Stream* active_ = nullptr;
  };

  std::array<std::unique_ptr<KeyMatcher>, kStartGroups> parts_;
};

}  // namespace

std::unique_ptr<KeyMatcher> makePortableFormMatcher(std::vector<KeyForm> forms) {
  return std::make_unique<PortableFormMatcher>(std::move(forms));
}

std::unique_ptr<KeyMatcher> makeKeyMatcherByStart(std::array<std::unique_ptr<KeyMatcher>, kStartGroups> parts) {
  return std::make_unique<ByStartKeyMatcher>(std::move(parts));
}

std::unique_ptr<KeyMatcher> makePortableUnicodeKeyMatcher(const std::vector<std::string>& keys,
                                                          const std::vector<std::string>& unicodeOnlyKeys,
                                                          bool caseSensitive) {
  // A start group without forms gets no matcher, so a file starting that way never matches.
  std::array<std::vector<KeyForm>, kStartGroups> groups = formsByStart(keyForms(keys, unicodeOnlyKeys, caseSensitive));
  std::array<std::unique_ptr<KeyMatcher>, kStartGroups> parts;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!groups[i].empty()) parts[i] = makePortableFormMatcher(std::move(groups[i]));
  return makeKeyMatcherByStart(std::move(parts));
}

std::unique_ptr<KeyMatcher> makePortableKeyMatcher(const std::vector<std::string>& keys, bool caseSensitive) {
  return std::make_unique<PortableKeyMatcher>(keys, caseSensitive);
}

}  // namespace quintrel
