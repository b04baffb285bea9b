// Scripts of one shape each, grown by a count, for the benchmark that measures how time and memory
// scale with the size of a script and for the test that keeps the request arena's bytes per byte of
// script flat. Every shape is an ordinary script a host may write (or generate); the count is the
// number of elements, members, declarations or header lines.
#pragma once

#include <cstdint>
#include <string>

namespace korvane::test {

enum class ScriptShape : int64_t {
  NumberArray,       // [1,1,1,...]
  UnionChain,        // type U = {a0: String} | {a1: String} | ...
  IntersectionChain, // type I = {a0: String} & {a1: String} & ...
  Selections,        // type T = {f0: String, ...}, then type Xi = T.fi for every field
  HeaderVariables,   // var v0 = v1, var v1 = v2, ..., the last one reads the input
  TypedHeader,       // header lines over types: aliases, generics, typed functions and variables
  FullHeader,        // header lines over the whole language: functions, match, lambdas, calls
  BoundedGenerics,   // type G0<A <: G1, B <: G1> = {a: A, b: B}, ..., type Gn = {z: String}, type X = G0.a
  SelectionChain,    // type R = {a: R, b: String}, type X = R.a.a.a...
  SelectionChainOfNoReference, // type X = String.a.a.a... (nothing to select from at any step)
};

struct ShapedScript {
  std::string script;
  std::string inputs = "payload";
  std::string mappings = "zr::Core::upper -> toUpper";
};

namespace shapes {

// A deterministic stand-in for a random number below 100, varying with the line and the slot.
inline std::string draw(int64_t i, int slot) {
  return std::to_string((i * 37 + slot * 11 + 7) % 100);
}

// Line i of the typed header: ten kinds of line in turn; `last[k]` is the last line of kind k.
inline std::string typedLine(int64_t i, const int64_t* last) {
  const std::string n = std::to_string(i);
  const auto at = [last](int k) { return std::to_string(last[k]); };
  switch (i % 10) {
  case 0:
    return "type T" + n + " = {a: Number, b: String | Null, c?: Array<Number>} | Null";
  case 1:
    return "type G" + n + "<A, B <: Object> = {first: A, second: B, items: Array<A>, pair: Pair<A, B>}";
  case 2:
    return "fun f" + n + "(x: Number, y: {a: String, b: Array<Number>}): String = if (x > " + draw(i, 0) +
           ") upper(y.a) else lower(y.a) ++ \"-" + draw(i, 1) + "\"";
  case 3:
    return "fun g" + n +
           "<T>(x: T, ys: Array<T>, p: (T, Number) -> Boolean): Array<T> = ys filter ((e: T, n: Number) -> p(e, n + " +
           draw(i, 0) + "))";
  case 4:
    return "var v" + n + ": Number | String | Null = payload.n" + draw(i, 0) + " default " + draw(i, 1);
  case 5:
    return "var u" + n + ": T" + at(0) + " = {a: " + draw(i, 0) + ", b: \"s" + draw(i, 1) + "\", c: [1, 2]}";
  case 6:
    return "type S" + n + " = G" + at(1) +
           "<String, {k: Number, m: Array<String> | Null}> & {extra: Boolean}";
  case 7:
    return "var c" + n + ": String = f" + at(2) + "(v" + at(4) + " as Number, {a: \"x" + draw(i, 0) +
           "\", b: [1, " + draw(i, 1) + "]})";
  case 8:
    return "type R" + n + " = {a: {b: String, c: Number}, d: Array<String>}";
  default:
    return "type Q" + n + " = R" + at(8) + ".a.b";
  }
}

// Line i of the whole-language header: eight kinds of line in turn, the calls and arrays reading
// the last variable, string and function declared before them.
inline std::string fullLine(int64_t i, int64_t lastFun, int64_t lastVar, int64_t lastStr) {
  const std::string n = std::to_string(i);
  switch (i % 8) {
  case 0:
    return "var v" + n + " = (payload.n" + draw(i, 0) + " + " + draw(i, 1) + ") * 2 - payload.m" +
           draw(i, 2) + " / 4";
  case 1:
    return "var s" + n + " = \"item $(payload.name" + draw(i, 0) + ") has $(sizeOf(payload.list" +
           draw(i, 1) + ")) entries\"";
  case 2:
    return "fun f" + n + "(x: Number, y: String) = if (x > " + draw(i, 0) +
           ") upper(y) else lower(y) ++ \"-" + draw(i, 1) + "\"";
  case 3:
    return "var o" + n + " = {id: payload.id" + draw(i, 0) + ", name: trim(payload.n" + draw(i, 1) +
           "), tags: [1, 2, \"t" + draw(i, 2) + "\"], ok: payload.x" + draw(i, 3) + " != null}";
  case 4:
    return "var m" + n + " = payload.kind" + draw(i, 0) +
           " match { case \"a\" -> 1 case is String -> 2 else -> " + draw(i, 1) + " }";
  case 5:
    return "var l" + n + " = payload.items" + draw(i, 0) + " filter ((item, index) -> item.price > " +
           draw(i, 1) + ") map ((item, index) -> item.price * 2)";
  case 6:
    return "var c" + n + " = f" + std::to_string(lastFun) + "(v" + std::to_string(lastVar) + ", s" +
           std::to_string(lastStr) + ")";
  default:
    return "var a" + n + " = [v" + std::to_string(lastVar) + ", payload.q[" + draw(i, 0) + "], payload.r" +
           draw(i, 1) + ".s default \"none\"]";
  }
}

} // namespace shapes

// The script of `shape` at `count` (the typed and whole-language headers take at least 10 lines).
inline ShapedScript shapedScript(ScriptShape shape, int64_t count) {
  ShapedScript r;
  std::string& s = r.script;
  s = "%zr 2.0\n";
  switch (shape) {
  case ScriptShape::NumberArray:
    s += "---\n[";
    for (int64_t i = 0; i < count; ++i)
      s += i > 0 ? ",1" : "1";
    s += "]\n";
    break;
  case ScriptShape::UnionChain:
  case ScriptShape::IntersectionChain: {
    const char* op = shape == ScriptShape::UnionChain ? " | " : " & ";
    s += "type U = ";
    for (int64_t i = 0; i < count; ++i)
      s += (i > 0 ? op : "") + ("{a" + std::to_string(i) + ": String}");
    s += "\n---\npayload is U\n";
    break;
  }
  case ScriptShape::Selections:
    s += "type T = {";
    for (int64_t i = 0; i < count; ++i)
      s += (i > 0 ? ", f" : "f") + std::to_string(i) + ": String";
    s += "}\n";
    for (int64_t i = 0; i < count; ++i)
      s += "type X" + std::to_string(i) + " = T.f" + std::to_string(i) + "\n";
    s += "---\npayload\n";
    break;
  case ScriptShape::HeaderVariables:
    for (int64_t i = 0; i < count; ++i)
      s += "var v" + std::to_string(i) + " = v" + std::to_string(i + 1) + "\n";
    s += "var v" + std::to_string(count) + " = payload\n---\nv0\n";
    break;
  case ScriptShape::TypedHeader: {
    int64_t last[10] = {};
    for (int64_t i = 0; i < count; ++i) {
      s += shapes::typedLine(i, last) + "\n";
      last[i % 10] = i;
    }
    s += "---\n[v" + std::to_string(last[4]) + ", c" + std::to_string(last[7]) + ", u" +
         std::to_string(last[5]) + ".b]\n";
    r.inputs = "payload, attributes";
    r.mappings = "zr::Core::upper -> toUpper, zr::Core::lower -> toLower, zr::Core::trim -> trim";
    break;
  }
  case ScriptShape::BoundedGenerics:
    for (int64_t i = 0; i < count; ++i) {
      const std::string next = "G" + std::to_string(i + 1);
      s += "type G" + std::to_string(i) + "<A <: " + next + ", B <: " + next + "> = {a: A, b: B}\n";
    }
    s += "type G" + std::to_string(count) + " = {z: String}\ntype X = G0.a\n---\npayload\n";
    break;
  case ScriptShape::SelectionChain:
  case ScriptShape::SelectionChainOfNoReference:
    s += shape == ScriptShape::SelectionChain ? "type R = {a: R, b: String}\ntype X = R" : "type X = String";
    for (int64_t i = 0; i < count; ++i)
      s += ".a";
    s += "\n---\npayload\n";
    break;
  case ScriptShape::FullHeader: {
    int64_t lastFun = 2, lastVar = 0, lastStr = 1;
    for (int64_t i = 0; i < count; ++i) {
      s += shapes::fullLine(i, lastFun, lastVar, lastStr) + "\n";
      if (i % 8 == 0)
        lastVar = i;
      if (i % 8 == 1)
        lastStr = i;
      if (i % 8 == 2)
        lastFun = i;
    }
    s += "---\n[v" + std::to_string(lastVar) + ", s" + std::to_string(lastStr) + "]\n";
    r.inputs = "payload, attributes";
    r.mappings = "zr::Core::upper -> toUpper, zr::Core::lower -> toLower, zr::Core::trim -> trim";
    break;
  }
  }
  return r;
}

} // namespace korvane::test
