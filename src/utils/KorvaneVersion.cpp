#include "utils/KorvaneVersion.h"

#include <limits>
#include <vector>

namespace korvane::utils {

namespace {

// An optional "+" or "-", then at least one ASCII digit, and nothing else; absent when the value
// does not fit in 32 bits.
std::optional<int32_t> parseInt(TextView text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size())
    return std::nullopt;
  // Accumulated as a negative value so that the most negative 32-bit value fits.
  int64_t value = 0;
  const int64_t limit = negative ? static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : -static_cast<int64_t>(std::numeric_limits<int32_t>::max());
  for (; i < text.size(); ++i) {
    if (!isAsciiDigit(text[i]))
      return std::nullopt;
    value = value * 10 - (text[i] - u'0');
    if (value < limit)
      return std::nullopt;
  }
  return static_cast<int32_t>(negative ? value : -value);
}

} // namespace

std::optional<KorvaneVersion> KorvaneVersion::parse(TextView text) {
  std::vector<TextView> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find(u'.', start);
    parts.push_back(text.substr(start, dot == TextView::npos ? TextView::npos : dot - start));
    if (dot == TextView::npos)
      break;
    start = dot + 1;
  }
  while (parts.size() > 1 && parts.back().empty())
    parts.pop_back();
  // The major part is read before the presence of the minor part is tested.
  const std::optional<int32_t> major = parseInt(parts[0]);
  if (!major || parts.size() < 2)
    return std::nullopt;
  const std::optional<int32_t> minor = parseInt(parts[1]);
  if (!minor)
    return std::nullopt;
  return KorvaneVersion(*major, *minor);
}

int KorvaneVersion::compare(const KorvaneVersion& other) const {
  if (major != other.major)
    return major < other.major ? -1 : 1;
  if (minor != other.minor)
    return minor < other.minor ? -1 : 1;
  return 0;
}

size_t KorvaneVersion::hash() const {
  return hashCombine(static_cast<size_t>(static_cast<uint32_t>(major)),
                     static_cast<size_t>(static_cast<uint32_t>(minor)));
}

Text KorvaneVersion::toString() const {
  return toText(major) + u"." + toText(minor);
}

} // namespace korvane::utils
