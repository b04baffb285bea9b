// The exported C entry points of the shared library live here; everything else is hidden.
namespace korvane::zrnative::lib {}
