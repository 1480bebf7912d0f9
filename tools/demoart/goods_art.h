#pragma once
// The goods icons, item2: 16 x 16 each, eight a row. The item list's id n at (16 (n mod 8),
// 16 (n / 8)) in rows 0 to 3 (1 the Sea Herb, 2 a map, 3 the Rusty Key, 4 a coin, 5 a gem, 6 a
// letter, 7 a fish, 8 a lantern, 9 a rope, 10 a shell); the equip list's from row 4 (1 a sword,
// 2 boots, 3 the cap, 4 the satchel, 5 a shield); the artifact list's from row 6 (1 the Sun Shell,
// 2 the Moon Bell, 3 the Star Seed). Ids without goods yet show a plain tag.

#include "tools/demoart/picture.h"

namespace demoart {

bool drawGoods(const fs::path& out);

} // namespace demoart
