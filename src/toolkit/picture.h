#pragma once

namespace toolkit {

// Pictures the program knows by name; the binding draws them.
enum class Picture { None, Disc, DiscMirrored };

} // namespace toolkit
