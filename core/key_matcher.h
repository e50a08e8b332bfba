#pragma once
// The key-value filter's search: is any of many key values in a byte stream, with or without the
// fixed case table of the code page. One pass over the bytes serves all key values.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/key_forms.h"
#include "core/text_encoding.h"

namespace quintrel {

class KeyMatcher {
 public:
  // One file's search, fed its bytes block by block in order; not shared between threads.
  class Stream {
   public:
    virtual ~Stream() = default;
    // Starts a new file. A matcher that looks for the Unicode forms looks only for the forms that
    // a file with this start can hold; the others ignore the start.
    virtual void reset(FileStart start) = 0;
    void reset() { reset(FileStart::Plain); }
    // Feeds the next block; true as soon as some key value has occurred in the bytes fed so far.
    virtual bool feed(const char* data, std::size_t size) = 0;
  };

  virtual ~KeyMatcher() = default;
  virtual std::unique_ptr<Stream> newStream() const = 0;
};

// The fastest matcher the system offers for these key values.
std::unique_ptr<KeyMatcher> makeKeyMatcher(const std::vector<std::string>& keys, bool caseSensitive);
// Our own matcher, available everywhere.
std::unique_ptr<KeyMatcher> makePortableKeyMatcher(const std::vector<std::string>& keys, bool caseSensitive);

// Matchers that also look for the key values in UTF-8 (keyForms), and so in UTF-16 text that is
// fed to them as UTF-8: keys in Windows-1251, unicodeOnlyKeys in UTF-8. All forms go into one
// matcher, so a file is still read in one pass: inside it, the forms that can occur in a file of
// each kind of start (formsByStart) are searched by a part of their own, which the file's start
// picks.
std::unique_ptr<KeyMatcher> makeUnicodeKeyMatcher(const std::vector<std::string>& keys,
                                                  const std::vector<std::string>& unicodeOnlyKeys, bool caseSensitive);
std::unique_ptr<KeyMatcher> makePortableUnicodeKeyMatcher(const std::vector<std::string>& keys,
                                                          const std::vector<std::string>& unicodeOnlyKeys,
                                                          bool caseSensitive);

// Our own search for byte forms.
std::unique_ptr<KeyMatcher> makePortableFormMatcher(std::vector<KeyForm> forms);
// One matcher of parts indexed by startGroup; a missing part finds nothing.
std::unique_ptr<KeyMatcher> makeKeyMatcherByStart(std::array<std::unique_ptr<KeyMatcher>, kStartGroups> parts);

// The text a key value is searched in is the file's lines, each followed by CR LF. For key values
// without CR or LF that is the same as searching the raw bytes; for others the bytes are first
// passed through this normaliser, which turns every line break (CR LF, lone CR, lone LF) into CR LF
// and ends a text that does not end with a break with one.
class LineBreakNormalizer {
 public:
  // Appends the normalised form of the block to out.
  void feed(const char* data, std::size_t size, std::string& out);
  // Appends what the end of the text adds.
  void finish(std::string& out);
  void reset();

 private:
  bool pendingCr_ = false;
  bool empty_ = true;
  bool endsWithBreak_ = false;
};

bool keysNeedLineBreakNormalizing(const std::vector<std::string>& keys);

}  // namespace quintrel
