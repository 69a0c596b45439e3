#pragma once
// The JSON side of the field tables: the codecs and the bodies of
// Fields<R>::Field, Range and Base. Only the files that define a Reflect()
// table or read and write JSON themselves include this; a component header
// needs engine/Reflect.h alone.
#include <cfloat>
#include <cmath>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Reflect.h"

namespace engine {

// ---- field table bodies ------------------------------------------------------

template <class R>
template <class M>
Fields<R>& Fields<R>::Field(const char* name, M R::*member) {
  list_.push_back(FieldInfo{
      name,
      [member](void* obj, const Json& j, ReadContext& ctx) { Codec<M>::Read(j, static_cast<R*>(obj)->*member, ctx); },
      [member](const void* obj, WriteContext& ctx) { return Codec<M>::Write(static_cast<const R*>(obj)->*member, ctx); },
      [member](const void* from, void* to, const RefMapper& map) {
        FieldCopy<M>::Copy(static_cast<const R*>(from)->*member, static_cast<R*>(to)->*member, map);
      },
      false, {}});
  return *this;
}

template <class R>
Fields<R>& Fields<R>::Range(double lo, double hi) {
  FieldInfo& f = list_.back();
  f.read = [read = std::move(f.read), lo, hi](void* obj, const Json& j, ReadContext& ctx) {
    auto check = [&](const Json& v) {
      if (v.is_number() && !(v.get<double>() >= lo && v.get<double>() <= hi))
        throw FieldError(Shorten(v) + " is outside the allowed range " + RangeText(lo, hi));
    };
    // A vector's own reader comes first: it names a component beyond
    // float range, or the wrong shape, better than a range would.
    if (j.is_array()) {
      read(obj, j, ctx);
      for (const Json& v : j) check(v);
      return;
    }
    check(j);
    read(obj, j, ctx);
  };
  return *this;
}

template <class R>
template <class B>
Fields<R>& Fields<R>::Base() {
  static_assert(std::is_base_of_v<B, R>);
  for (const FieldInfo& f : Fields<B>::Of().list()) {
    list_.push_back(FieldInfo{
        f.name,
        [read = f.read](void* obj, const Json& j, ReadContext& ctx) {
          read(static_cast<B*>(static_cast<R*>(obj)), j, ctx);
        },
        [write = f.write](const void* obj, WriteContext& ctx) {
          return write(static_cast<const B*>(static_cast<const R*>(obj)), ctx);
        },
        [copy = f.copy](const void* from, void* to, const RefMapper& map) {
          copy(static_cast<const B*>(static_cast<const R*>(from)), static_cast<B*>(static_cast<R*>(to)), map);
        },
        f.required, f.hint});
  }
  for (const MethodInfo& m : Fields<B>::Of().methods())
    methods_.push_back(MethodInfo{m.name, [inv = m.invoke](void* obj) { inv(static_cast<B*>(static_cast<R*>(obj))); }});
  return *this;
}

template <class R>
std::string Fields<R>::RangeText(double lo, double hi) {
  auto num = [](double x) {
    return x == std::floor(x) && std::fabs(x) < 1e15 ? std::to_string(static_cast<long long>(x)) : Json(x).dump();
  };
  return num(lo) + ".." + num(hi);
}

// ---- plain records ----------------------------------------------------------

// Record -> JSON object with one member per field, in declaration order.
template <class R>
Json ToJson(const R& record, WriteContext ctx = {}) {
  Json j = Json::object();
  for (const FieldInfo& f : Fields<R>::Of().list()) j[f.name] = f.write(&record, ctx);
  return j;
}

// The compact text form: no white space between tokens.
template <class R>
std::string ToJsonText(const R& record) {
  return ToJson(record).dump();
}

// Reads the members that are present; missing members keep the values the
// record already holds (its constructor values for a fresh record). Unknown
// members are ignored so older builds can read newer saves.
template <class R>
void FromJson(const Json& j, R& record, ReadContext ctx = {}) {
  if (!j.is_object()) throw FieldError("expected a JSON object");
  for (const FieldInfo& f : Fields<R>::Of().list()) {
    auto it = j.find(f.name);
    if (it == j.end()) continue;
    try {
      f.read(&record, *it, ctx);
    } catch (const FieldError& e) {
      throw FieldError("member \"" + f.name + "\": " + e.what());
    }
  }
}

// ---- codecs -----------------------------------------------------------------

namespace detail {
[[noreturn]] inline void Expected(const char* what, const Json& got) {
  throw FieldError(std::string("expected ") + what + ", got " + Shorten(got));
}
inline float ReadFloat(const Json& j) {
  if (!j.is_number()) Expected("a number", j);
  // Beyond float range the value would turn into infinity.
  if (std::fabs(j.get<double>()) > FLT_MAX) Expected("a number within float range", j);
  return j.get<float>();
}
}  // namespace detail

template <>
struct Codec<int> {
  static void Read(const Json& j, int& v, ReadContext&) {
    if (!j.is_number_integer()) detail::Expected("an integer", j);
    // Above the signed 64-bit range the number is held unsigned and would
    // read back wrapped (18446744073709551615 as -1).
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) detail::Expected("a 32-bit integer", j);
    const auto x = j.get<int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) detail::Expected("a 32-bit integer", j);
    v = static_cast<int>(x);
  }
  static Json Write(const int& v, WriteContext&) { return v; }
};
template <>
struct Codec<float> {
  static void Read(const Json& j, float& v, ReadContext&) { v = detail::ReadFloat(j); }
  static Json Write(const float& v, WriteContext&) { return v; }
};
template <>
struct Codec<bool> {
  static void Read(const Json& j, bool& v, ReadContext&) {
    if (!j.is_boolean()) detail::Expected("true or false", j);
    v = j.get<bool>();
  }
  static Json Write(const bool& v, WriteContext&) { return v; }
};
template <>
struct Codec<std::string> {
  static void Read(const Json& j, std::string& v, ReadContext&) {
    if (!j.is_string()) detail::Expected("a string", j);
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <int N, class V>
struct VecCodec {
  static void Read(const Json& j, V& v, ReadContext&) {
    if (!j.is_array() || j.size() != N) detail::Expected(N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]", j);
    for (int i = 0; i < N; ++i) v[i] = detail::ReadFloat(j[i]);
  }
  static Json Write(const V& v, WriteContext&) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};
template <>
struct Codec<Vector2> : VecCodec<2, Vector2> {};
template <>
struct Codec<Vector3> : VecCodec<3, Vector3> {};
template <>
struct Codec<Vector4> : VecCodec<4, Vector4> {};
template <>
struct Codec<Vector2Int> {
  static void Read(const Json& j, Vector2Int& v, ReadContext& ctx) {
    if (!j.is_array() || j.size() != 2) detail::Expected("[x, y] integers", j);
    Codec<int>::Read(j[0], v.x, ctx);
    Codec<int>::Read(j[1], v.y, ctx);
  }
  static Json Write(const Vector2Int& v, WriteContext&) { return Json::array({v.x, v.y}); }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
  static void Read(const Json& j, Color& c, ReadContext&);
  static Json Write(const Color& c, WriteContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& v, ReadContext&) {
    if (j.is_number_integer()) {
      // A named enumeration has no values past its names for the game to handle.
      if constexpr (HasEnumNames<E>::value) {
        const auto i = j.get<int64_t>();
        if (i < 0 || i >= static_cast<int64_t>(std::size(EnumNames<E>::names)))
          throw FieldError(Shorten(j) + " is outside the allowed range 0.." + std::to_string(std::size(EnumNames<E>::names) - 1) +
                           "; or name the value, one of " + AllNames());
      }
      v = static_cast<E>(j.get<int>());
      return;
    }
    if constexpr (HasEnumNames<E>::value) {
      if (j.is_string()) {
        int i = 0;
        for (const char* n : EnumNames<E>::names) {
          if (j.get<std::string>() == n) {
            v = static_cast<E>(i);
            return;
          }
          ++i;
        }
        throw FieldError("unknown value " + Shorten(j) + "; use one of " + AllNames());
      }
    }
    detail::Expected("an enumeration value", j);
  }
  static std::string AllNames() {
    std::string all;
    if constexpr (HasEnumNames<E>::value)
      for (const char* n : EnumNames<E>::names) all += std::string(all.empty() ? "" : ", ") + n;
    return all;
  }
  static Json Write(const E& v, WriteContext&) {
    if constexpr (HasEnumNames<E>::value) {
      const auto i = static_cast<size_t>(v);
      if (i < std::size(EnumNames<E>::names)) return EnumNames<E>::names[i];
    }
    return static_cast<int>(v);
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) detail::Expected("a list", j);
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::Read(j[i], out[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("entry " + std::to_string(i) + ": " + e.what());
      }
    }
    v = std::move(out);
  }
  static Json Write(const std::vector<T>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const T& x : v) a.push_back(Codec<T>::Write(x, ctx));
    return a;
  }
};

template <class R>
struct Codec<R, std::enable_if_t<HasReflect<R>::value && !std::is_base_of_v<Component, R>>> {
  static void Read(const Json& j, R& v, ReadContext& ctx) { FromJson(j, v, ctx); }
  static Json Write(const R& v, WriteContext& ctx) { return ToJson(v, ctx); }
};

// Object and component references are written "#id" in scene files; a
// component reference picks the first component of that type on the object.
namespace detail {
GameObject* ReadObjectRef(const Json& j, ReadContext& ctx);
Component* FirstComponentMatching(GameObject* go, bool (*match)(Component*));
Json WriteObjectRef(const GameObject* go, WriteContext& ctx);
const GameObject* OwnerOf(const Component* c);
}  // namespace detail

template <class T>
struct Codec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
    GameObject* go = detail::ReadObjectRef(j, ctx);
    if constexpr (std::is_same_v<T, GameObject>) {
      v = go;
    } else {
      if (!go) {
        v = nullptr;
        return;
      }
      T* c = dynamic_cast<T*>(
          detail::FirstComponentMatching(go, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }));
      if (!c) throw FieldError("object " + Shorten(j) + " has no " + detail::TypeNameOf(typeid(T)) + " component; add one or point the field at another object");
      v = c;
    }
  }
  static Json Write(const Ref<T>& v, WriteContext& ctx) {
    if constexpr (std::is_same_v<T, GameObject>) {
      return detail::WriteObjectRef(v.get(), ctx);
    } else {
      return detail::WriteObjectRef(v ? detail::OwnerOf(v.get()) : nullptr, ctx);
    }
  }
};

template <>
struct Codec<TemplateRef> {
  static void Read(const Json& j, TemplateRef& v, ReadContext& ctx);
  static Json Write(const TemplateRef& v, WriteContext& ctx);
};

}  // namespace engine
