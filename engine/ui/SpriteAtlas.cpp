/*
 * Builds an atlas from a JSON manifest and PNG bytes, or returns null with a reason. Parse reads
 * the manifest's own fields, then has CheckPng walk the chunks and find the image size, then tests
 * each sprite's rectangle against that size, so the PNG check must come before the sprites. The
 * PNG bytes are moved into the atlas last, once the checks have passed.
 */
#include "engine/ui/SpriteAtlas.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

namespace engine::ui {

namespace {

// The table-driven CRC-32 that PNG uses. It returns the raw register; the caller does the final
// inversion.
uint32_t Crc32(const unsigned char* data, size_t n, uint32_t crc = 0xffffffffu) {
  // Built once, on the first call: each entry is the effect of shifting one byte value through the
  // register, bit by bit.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return crc;
}

// PNG stores numbers with the high byte first: 00 00 01 00 is 256. Each byte is widened before the
// shift, since a signed int could overflow at 24 bits.
uint32_t ReadBe32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Walks the chunks of a PNG up to IEND; reads the image size from IHDR.
bool CheckPng(const std::string& bytes, int& width, int& height, std::string& why) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // The length is tested first so that memcmp cannot read past a short input.
  if (n < 8 || std::memcmp(p, kSignature, 8) != 0) {
    why = "not a PNG (bad signature)";
    return false;
  }
  size_t at = 8;
  bool first = true;
  while (true) {
    // The smallest chunk is 12 bytes: length, type and CRC of 4 each. The position never passes n,
    // so the unsigned subtraction cannot wrap.
    if (n - at < 12) {
      why = "PNG is truncated at byte " + std::to_string(at) + " (no IEND chunk)";
      return false;
    }
    const uint32_t length = ReadBe32(p + at);
    // The length is compared with the room left instead of being added to the position first,
    // which could overflow. With n = 100 and at = 50, lengths up to 38 pass.
    if (length > 0x7fffffffu || length > n - at - 12) {
      why = "PNG is truncated: chunk at byte " + std::to_string(at) + " claims " +
            std::to_string(length) + " bytes";
      return false;
    }
    const unsigned char* type = p + at + 4;
    const std::string typeName(reinterpret_cast<const char*>(type), 4);
    const uint32_t stored = ReadBe32(p + at + 8 + length);
    // The CRC covers the type and the data but not the length field, hence length + 4.
    const uint32_t actual = Crc32(type, length + 4) ^ 0xffffffffu;
    if (stored != actual) {
      why = "PNG chunk " + typeName + " at byte " + std::to_string(at) + " has a bad CRC";
      return false;
    }
    if (first) {
      if (typeName != "IHDR" || length != 13) {
        why = "PNG does not start with an IHDR chunk";
        return false;
      }
      width = static_cast<int>(ReadBe32(p + at + 8));
      height = static_cast<int>(ReadBe32(p + at + 12));
      // A size above INT_MAX becomes negative in the cast and is refused here as well.
      if (width <= 0 || height <= 0) {
        why = "PNG has an empty image";
        return false;
      }
      first = false;
    }
    at += 12 + length;
    // Bytes after IEND are not looked at.
    if (typeName == "IEND") return true;
  }
}

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(const std::string& manifestJson,
                                                std::string pngBytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<SpriteAtlas> {
    if (error) *error = why;
    return nullptr;
  };
  // The false turns exceptions off: bad syntax gives a discarded value, tested on the next line.
  nlohmann::json doc = nlohmann::json::parse(manifestJson, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("atlas manifest is not a JSON object");
  auto atlas = std::make_shared<SpriteAtlas>();
  auto image = doc.find("image");
  if (image == doc.end() || !image->is_string() || image->get<std::string>().empty())
    return fail("atlas manifest has no \"image\" name");
  atlas->image = image->get<std::string>();
  // "ui.main.png" gives "ui.main"; without a dot, rfind returns npos and the whole name is kept.
  atlas->name = atlas->image.substr(0, atlas->image.rfind('.'));
  if (auto f = doc.find("filter"); f != doc.end()) {
    if (!f->is_string() || (*f != "bilinear" && *f != "point"))
      return fail("atlas filter must be \"bilinear\" or \"point\"");
    atlas->filter = f->get<std::string>();
  }
  std::string why;
  if (!CheckPng(pngBytes, atlas->width_, atlas->height_, why))
    return fail("atlas " + atlas->name + ": " + why);

  auto sprites = doc.find("sprites");
  if (sprites == doc.end() || !sprites->is_object())
    return fail("atlas manifest has no \"sprites\" object");
  for (auto item = sprites->begin(); item != sprites->end(); ++item) {
    const std::string spriteName = item.key();
    const nlohmann::json& s = item.value();
    auto bad = [&](const std::string& what) {
      return fail("sprite \"" + spriteName + "\" of atlas " + atlas->name + ": " + what);
    };
    if (!s.is_object()) return bad("not an object");
    Sprite sprite;
    sprite.name = spriteName;
    // Whole numbers of an int's range (a wider one would wrap), compared without overflow.
    auto whole = [](const nlohmann::json& v, int& out) {
      if (!v.is_number_integer()) return false;
      // Unsigned values are compared as uint64_t, because one above the int64_t range could pass
      // for a negative number if read as signed.
      if (v.is_number_unsigned() ? v.get<uint64_t>() > INT_MAX
                                 : v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX)
        return false;
      out = static_cast<int>(v.get<int64_t>());
      return true;
    };
    // Pairs each key with the field it fills. A missing key fails, and so does 3.0, which JSON
    // parsing stores as a floating-point number.
    for (auto [key, field] : {std::pair{"x", &sprite.x}, std::pair{"y", &sprite.y},
                              std::pair{"w", &sprite.w}, std::pair{"h", &sprite.h}}) {
      auto it = s.find(key);
      if (it == s.end() || !whole(*it, *field)) return bad(std::string("no whole \"") + key + "\"");
    }
    if (sprite.w <= 0 || sprite.h <= 0) return bad("empty rectangle");
    // The sums are made in 64 bits because x + w may overflow an int. In an image 256 wide, x 200
    // with w 56 just fits and w 57 does not.
    if (sprite.x < 0 || sprite.y < 0 || int64_t{sprite.x} + sprite.w > atlas->width_ ||
        int64_t{sprite.y} + sprite.h > atlas->height_)
      return bad("rectangle outside the image");
    if (auto b = s.find("border"); b != s.end()) {
      if (!b->is_array() || b->size() != 4) return bad("border must hold 4 numbers");
      for (size_t i = 0; i < 4; ++i) {
        if (!whole((*b)[i], sprite.border[i]) || sprite.border[i] < 0)
          return bad("border values must be whole and not negative");
      }
      // Opposite borders may meet but not overlap: 0 and 2 share the width, 1 and 3 the height.
      if (int64_t{sprite.border[0]} + sprite.border[2] > sprite.w ||
          int64_t{sprite.border[1]} + sprite.border[3] > sprite.h)
        return bad("borders larger than the sprite");
    }
    atlas->sprites_.emplace(spriteName, std::move(sprite));
  }
  atlas->png_ = std::move(pngBytes);
  return atlas;
}

// The pointer leads into the atlas's own map, so it must not outlive the atlas.
const Sprite* SpriteAtlas::Find(const std::string& spriteName) const {
  auto it = sprites_.find(spriteName);
  return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace engine::ui
