/*
 * Gives a name to the track folders of a KML document by scanning its tags as plain text rather
 * than parsing XML. NameKmlTracks first checks that the text ends in </kml>, then walks tags with
 * NextTag up to the first Folder whose first element is <name>Tracks</name>. It then walks on,
 * counting Folder depth, and for each folder directly inside records either a replacement of its
 * leading <name> element or an insertion after its opening tag. The edits are applied back to
 * front on a copy. XmlText escapes the name, using Utf8Length to keep only well-formed UTF-8
 * sequences.
 */
#include "naming/kml_track_name.h"

#include <vector>

namespace zq37 {

namespace {

// Matched byte for byte: "<name> Tracks </name>" is not found.
constexpr std::string_view kTracksFolder = "<name>Tracks</name>";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// Length of the UTF-8 sequence at `at`, or 0 when it is not one.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t n = 0;
  unsigned min = 0;
  if (lead < 0x80) return 1;
  // n is the sequence length and min the smallest code point it may carry, so an overlong form
  // such as C0 80 is refused below.
  if ((lead & 0xE0) == 0xC0) n = 2, min = 0x80;
  else if ((lead & 0xF0) == 0xE0) n = 3, min = 0x800;
  else if ((lead & 0xF8) == 0xF0) n = 4, min = 0x10000;
  else return 0;
  if (at + n > text.size()) return 0;
  // 0x7F >> n keeps the lead byte's payload bits: 5 for n=2, 4 for n=3, 3 for n=4.
  unsigned code = lead & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Surrogates and values past U+10FFFF are not valid UTF-8 either.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// One tag of the document: where it starts and ends, and what it is.
struct Tag {
  size_t begin = 0;
  size_t end = 0;  // one past '>'
  std::string_view name;
  bool closing = false;
  bool empty = false;  // <name/>
};

// The next element tag from `at`, passing over text, comments, CDATA,
// processing instructions and declarations; nullopt at the end or when the
// text breaks off inside a tag.
std::optional<Tag> NextTag(std::string_view text, size_t at) {
  for (;;) {
    const size_t open = text.find('<', at);
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view closer = ">";
    if (text.compare(open, 4, "<!--") == 0) closer = "-->";
    else if (text.compare(open, 9, "<![CDATA[") == 0) closer = "]]>";
    else if (text.compare(open, 2, "<?") == 0) closer = "?>";
    const size_t close = text.find(closer, open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const size_t end = close + closer.size();
    // Comments, CDATA, processing instructions and any other <! declaration are skipped whole;
    // only a tag ended by a plain > is returned.
    if (closer != ">" || text.compare(open, 2, "<!") == 0) {
      at = end;
      continue;
    }
    Tag tag;
    tag.begin = open;
    tag.end = end;
    size_t n = open + 1;
    if (n < close && text[n] == '/') {
      tag.closing = true;
      ++n;
    }
    size_t nameEnd = n;
    while (nameEnd < close && !IsBlank(text[nameEnd]) && text[nameEnd] != '/') ++nameEnd;
    tag.name = text.substr(n, nameEnd - n);
    // True for <Folder/>; close > open, so close - 1 is never before the '<'.
    tag.empty = text[close - 1] == '/';
    return tag;
  }
}

bool WholeDocument(std::string_view kml) {
  size_t last = kml.size();
  while (last > 0 && IsBlank(kml[last - 1])) --last;
  const std::string_view trimmed = kml.substr(0, last);
  // Only the end of the trimmed text must be </kml>; the opening <kml may be anywhere.
  return trimmed.size() >= 6 && trimmed.substr(trimmed.size() - 6) == "</kml>" &&
         kml.find("<kml") != std::string_view::npos;
}

}  // namespace

// Each of the five special characters becomes an entity, each control byte (tab and newline too)
// and each byte that starts no valid UTF-8 sequence becomes "?", and valid sequences are copied
// whole.
std::string XmlText(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const char c = name[i];
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += '?';
        } else if (const size_t n = Utf8Length(name, i); n == 0) {
          out += '?';
        } else {
          out.append(name.substr(i, n));
          // Skips the whole sequence; continue avoids the ++i below.
          i += n;
          continue;
        }
    }
    ++i;
  }
  return out;
}

KmlNaming NameKmlTracks(std::string_view kml, std::string_view name) {
  KmlNaming result;
  if (!WholeDocument(kml)) {
    result.error = "not a whole KML document";
    return result;
  }
  // Find the folder whose first element is <name>Tracks</name>.
  size_t at = 0;
  std::optional<Tag> tracks;
  while (const std::optional<Tag> tag = NextTag(kml, at)) {
    at = tag->end;
    if (tag->name == "Folder" && !tag->closing && !tag->empty &&
        kml.compare(SkipBlanks(kml, tag->end), kTracksFolder.size(), kTracksFolder) == 0) {
      tracks = tag;
      break;
    }
  }
  if (!tracks) {
    result.error = "no \"Tracks\" folder";
    return result;
  }
  // Each folder directly inside it is a track. Edits are collected first and
  // made from the back, so that the places found stay right.
  struct Edit {
    size_t at;
    size_t length;
    std::string text;
  };
  std::vector<Edit> edits;
  const std::string element = "<name>" + XmlText(name) + "</name>";
  int depth = 0;  // folders open inside "Tracks"
  bool closed = false;
  while (const std::optional<Tag> tag = NextTag(kml, at)) {
    at = tag->end;
    if (tag->name != "Folder" || tag->empty) continue;
    if (tag->closing) {
      // A closing Folder at depth 0 ends the Tracks folder itself.
      if (depth == 0) {
        closed = true;
        break;
      }
      --depth;
      continue;
    }
    // Only folders directly inside Tracks get a name; deeper ones only raise the depth.
    if (++depth != 1) continue;
    const size_t first = SkipBlanks(kml, tag->end);
    const std::optional<Tag> firstTag = NextTag(kml, first);
    // An existing name counts only if it is the very first element; otherwise the new element is
    // inserted right after the opening tag.
    if (firstTag && firstTag->begin == first && firstTag->name == "name" && !firstTag->closing) {
      const size_t valueEnd = kml.find("</name>", firstTag->end);
      // A <name> without </name> ends the scan with closed still false, so the document is
      // refused.
      if (valueEnd == std::string_view::npos) break;
      // 7 is the length of "</name>", so the whole old element is replaced.
      edits.push_back({first, valueEnd + 7 - first, element});
    } else {
      edits.push_back({tag->end, 0, element});
    }
  }
  if (!closed || depth != 0) {
    result.error = "the \"Tracks\" folder does not end";
    return result;
  }
  if (edits.empty()) {
    result.error = "no track in the \"Tracks\" folder";
    return result;
  }
  std::string text(kml);
  // Edits were collected in document order; applying the last first leaves the offsets of earlier
  // ones unchanged.
  for (auto e = edits.rbegin(); e != edits.rend(); ++e) text.replace(e->at, e->length, e->text);
  result.text = std::move(text);
  result.tracksNamed = static_cast<int>(edits.size());
  return result;
}

}  // namespace zq37
